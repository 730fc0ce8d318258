#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace quillset {

// What a rotation of the backups did beyond its copy, for the reports.
struct Rotation {
  // The first backup name that holds something other than a regular file or a symbolic link
  // (a directory may hold the sysop's own files): left where it is, and no generation moves
  // into it or past it.
  std::optional<std::string> leftInPlace;
  // Where the name `keep` (see below) ended up; empty when it was not given.
  std::string keptAt;
  bool movedUp = false;  // a generation moved to an older name
};

// Replaces `backup` with a copy of `source` and keeps the backup it replaces as the first of
// `older`, each older one moving up a place and the oldest dropped. A generation that holds the
// same bytes as `source` or as a newer generation is dropped instead of moved, so no two
// generations are left equal and older states are kept longer. The new copy is written and
// flushed to disk first; then the generations move up and the replaced backup becomes the
// first of them; last the copy is renamed over `backup` and the directory flushed. A failure at
// any point undoes the moves made so far and raises RunFailure, so every backup stays as it
// was. When `backup` is a separate file that already holds exactly what `source` holds, nothing
// is written and nothing moves; when it is `source` under another name, it is replaced by a
// copy and nothing moves. First the generations are put back in order (restoreGenerationOrder).
// `then`, when given, is committed once the backup is in place, as the last step of the same
// undo: when it cannot be, every backup is put back as it was. The generation named `keep` is
// never the one dropped for room (it may still move up a place).
Rotation replaceBackupKeepingOlder(const BbsDirectory& directory, std::string_view source,
                                   std::string_view backup, std::span<const std::string_view> older,
                                   StagedCopy* then = nullptr, std::string_view keep = {});

// Puts the generations (`backup` and `older`) back in order after a run killed during its moves,
// or links made by hand, examining each name itself, never what a link points to: a symbolic
// link at a backup name holds no state of its own and goes (the name, not the file it points
// to); a name that is the same file as `source` or a newer generation goes too, except `backup`
// itself, which a rotation replaces by a copy. The rest move down to close every gap, newest
// first, up to the first name that holds something else, which is left where it is. Raises
// RunFailure when a name cannot be removed or moved; returns what was left in place.
std::optional<std::string> restoreGenerationOrder(const BbsDirectory& directory,
                                                  std::string_view source, std::string_view backup,
                                                  std::span<const std::string_view> older);

// What putting a generation back as the conference file did.
struct PutBack {
  bool hadCurrent = false;       // there was a conference file, now the newest generation
  std::uint64_t keptLength = 0;  // its length when it became the newest generation
  // Bytes another program appended to it while the restore worked; they stay in the newest
  // generation, at its end.
  std::uint64_t appendedMeanwhile = 0;
  bool olderMovedUp = false;  // a generation moved to an older name
  // The first backup name that holds something other than a file or a link, left where it is
  // with the older names past it.
  std::optional<std::string> leftInPlace;
};

// Makes the generation `source` (one of `generations`, newest first) the file `current` and
// keeps the current one as the newest generation, the others following in order. The source is
// not kept beside it, and a generation equal to a newer one or to the source is dropped, so no
// two of them are left equal. Where the file system can swap two names at once the files
// themselves move, so the current file stays one file: a program that has it open and appends
// to it appends to the newest generation, and at no moment is any state under a name the next
// start removes. Elsewhere the source is copied and the current file kept by a copy, its
// length and identity checked before and after so that what was appended meanwhile is kept at
// the newest generation's end. The directory is flushed before it returns. A failure undoes
// the moves and raises RunFailure.
PutBack putGenerationBack(const BbsDirectory& directory, std::string_view current,
                          std::string_view source, std::span<const std::string_view> generations);

// True when both files hold the same bytes (lengths compared first). Raises RunFailure when
// either cannot be read.
bool sameContent(const BbsDirectory& directory, std::string_view first, std::string_view second);

}  // namespace quillset
