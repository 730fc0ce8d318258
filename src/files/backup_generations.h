#pragma once

#include <span>
#include <string_view>

#include "files/file_system.h"

namespace quillset {

// Replaces `backup` with a copy of `source` and keeps the backup it replaces as the first of
// `older`, each older one moving up a place and the last one dropped. The new copy is written
// and flushed to disk first; then the generations move up and the replaced backup becomes the
// first of them; last the copy is renamed over `backup`. A failure at any point undoes the
// moves made so far and raises RunFailure, so every backup stays as it was. When `backup` is a
// separate file that already holds exactly what `source` holds, nothing is written and nothing
// moves; when it is `source` under another name, it is replaced by a copy and nothing moves.
// First the generations are put back in order (restoreGenerationOrder).
// `then`, when given, is committed once the backup is in place, as the last step of the same
// undo: when it cannot be, every backup is put back as it was (so a restore can replace
// `source` itself only with its old state kept).
void replaceBackupKeepingOlder(const BbsDirectory& directory, std::string_view source,
                               std::string_view backup, std::span<const std::string_view> older,
                               StagedCopy* then = nullptr);

// Puts `older` back in order after a run killed during its moves, or links made by hand: a
// name that is `source` or `backup` or a newer generation under another name is removed (the
// name, not the file), then the rest move down to close every gap, newest first. Raises
// RunFailure when a name cannot be removed or moved.
void restoreGenerationOrder(const BbsDirectory& directory, std::string_view source,
                            std::string_view backup, std::span<const std::string_view> older);

// True when both files hold the same bytes (lengths compared first). Raises RunFailure when
// either cannot be read.
bool sameContent(const BbsDirectory& directory, std::string_view first, std::string_view second);

}  // namespace quillset
