#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/run_failure.h"

namespace quillset {

// Which file a name or a descriptor stands for.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Raises the RunFailure for the system error `error` at `step`, with the standard message it
// stands for.
[[noreturn]] void raiseFileFailure(int error, FailedStep step);

// An open file. Every failure is raised as RunFailure naming the file; the destructor closes
// quietly, close() reports.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(int descriptor, std::string name);
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  bool isOpen() const { return descriptor_ >= 0; }
  const std::string& name() const { return name_; }
  int descriptor() const { return descriptor_; }

  // Reads from the current position as many bytes as the file still holds, up to `size`.
  std::size_t read(void* buffer, std::size_t size);
  // Writes everything at the current position; a short write raises "Disk full" after the
  // bytes that did fit were written (callers that must not leave them undo with truncate).
  void writeAll(const void* data, std::size_t size);
  // What an append has done so far: where its first byte landed and how many bytes it wrote.
  struct Appended {
    std::uint64_t firstAt = 0;
    std::uint64_t end = 0;  // the file position after the last byte written
    std::size_t written = 0;
  };
  // Writes everything at the file's end as the system finds it at each write (O_APPEND), so
  // that no byte another program appended meanwhile is overwritten. `appended` tells, also
  // when RunFailure is raised, what did land.
  void appendAll(const void* data, std::size_t size, Appended& appended);
  std::uint64_t position() const;
  void seek(std::uint64_t position);
  std::uint64_t size() const;
  FileIdentity identity() const;
  void truncate(std::uint64_t size);
  // Flushes the file's data to the disk.
  void sync();
  // Closes and reports a failure of the close itself.
  void close();

 private:
  int descriptor_ = -1;
  std::string name_;
};

class BbsDirectory;

// A copy written and flushed to disk under a temporary name of the directory, waiting to be
// renamed over its target. Dropped without commit(), the temporary is removed.
class StagedCopy {
 public:
  StagedCopy(const BbsDirectory& directory, std::string temporary, std::string target,
             FailedStep step);
  StagedCopy(StagedCopy&& other) noexcept;
  StagedCopy& operator=(StagedCopy&&) = delete;
  StagedCopy(const StagedCopy&) = delete;
  StagedCopy& operator=(const StagedCopy&) = delete;
  ~StagedCopy();

  // Renames the copy over the target; raises RunFailure (and removes the copy) when it cannot.
  void commit();

 private:
  const BbsDirectory* directory_;
  std::string temporary_;
  std::string target_;
  FailedStep step_;
};

// The BBS's home directory. Names are matched without regard to letter case: a name resolves
// to the entry that matches it exactly, else to one that matches ignoring case (the first in
// byte order). Only where nothing resolves is a file created under the name as spelled.
// Where the directory cannot be listed, a name without an entry of its exact spelling cannot
// be resolved at all: that raises RunFailure, since "no such file" would be a guess.
class BbsDirectory {
 public:
  explicit BbsDirectory(std::string path = ".");

  // A name that is empty or holds '/' or a NUL byte names no file.
  static bool namesAFile(std::string_view name);

  // The entry's name as spelled on disk; nullopt when nothing matches or the name names no
  // file.
  std::optional<std::string> resolve(std::string_view name) const;
  // Every entry of the directory, whatever its kind, in byte order ("." and ".." aside).
  // Raises RunFailure when the directory cannot be listed.
  std::vector<std::string> entryNames() const;
  // Every entry that matches the name ignoring case, whatever its kind, in byte order; empty
  // when the name names no file.
  std::vector<std::string> spellingsOf(std::string_view name) const;
  bool exists(std::string_view name) const { return resolve(name).has_value(); }
  // The file the name resolves to now; nullopt when there is none.
  std::optional<FileIdentity> identityOf(std::string_view name) const;

  // What the entry a name resolves to is in itself: a symbolic link is not followed.
  struct EntryFacts {
    std::string entry;         // the name as spelled on disk
    std::string linkTarget;    // what a symbolic link points to; empty for any other entry
    bool regularFile = false;  // the entry itself, not what a link points to
    std::uint64_t hardLinks = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
    FileIdentity identity;
  };
  // nullopt when nothing resolves.
  std::optional<EntryFacts> factsOf(std::string_view name) const;

  enum class EntryKind { none, regularFile, directory, other };
  // What the name resolves to (a symbolic link counts as what it points to).
  EntryKind kindOf(std::string_view name) const;
  // Whether the entry the name resolves to is itself a directory (a symbolic link to one is
  // not): such an entry cannot be removed as a file.
  bool isDirectoryEntry(std::string_view name) const;
  // Whether this process may write the file the name resolves to, or with an empty name the
  // directory itself; nullopt when it may, else the system's reason.
  std::optional<std::string> whyNotWritable(std::string_view name = {}) const;
  // Whether this process may read the file the name resolves to; nullopt when it may, else
  // the system's reason.
  std::optional<std::string> whyNotReadable(std::string_view name) const;
  // A regular file the file system keeps from being replaced, removed or rewritten whatever
  // its permissions say: "it is marked immutable" or "it is marked append-only". nullopt for
  // any other file, and where the file system does not tell.
  std::optional<std::string> whyUnchangeable(std::string_view name) const;

  // Missing: "File not found". A directory or an unreadable file: "Path/File access error".
  FileHandle openForReading(std::string_view name) const;
  // Read and write at byte positions; a missing file is created empty.
  FileHandle openForUpdate(std::string_view name) const;

  // Deletes the file the name resolves to. Returns true when no such file is left afterwards.
  bool removeFile(std::string_view name) const;

  // Copies `from` byte for byte to `to` through a temporary file in this directory, flushed to
  // disk and renamed over the file `to` resolves to. A new copy gets the source's permission
  // bits; a replaced one keeps its owner and mode where it can, less any permission bit the
  // source lacks, so a copy never lets anyone read what the source kept from them.
  // On failure the temporary is removed, `to` is as it was, and RunFailure is raised.
  void copyFile(std::string_view from, std::string_view to) const;
  // The same copy up to the rename, which is left to the caller.
  StagedCopy stageCopy(std::string_view from, std::string_view to) const;

  // Gives the file `entry` the owner and mode of the file `replaced`, less any permission bit
  // `entry` lacks (its owner only where the process may set it): for a file about to take
  // `replaced`'s place under its name.
  void giveOwnerAndMode(std::string_view replaced, std::string_view entry) const;

  // A name for a temporary of this program for `target` (removed at the next start when a
  // killed run leaves it).
  static std::string temporaryNameFor(std::string_view target);
  // The target a temporary of this program stands for; any other name as it is.
  static std::string_view targetOfTemporary(std::string_view name);

  // Flushes the directory's own entries to disk, so that the renames and links made in it so far
  // survive a power loss; raises RunFailure for the step `place` when it cannot.
  void syncEntries(const FailedStep& place) const;

  // Removes temporaries that a killed run left behind.
  void removeStaleTemporaries() const;

  const std::string& path() const { return path_; }
  // The path of an entry of this directory, for opening it.
  std::string pathOf(std::string_view entry) const;

 private:
  std::string path_;
};

// Why `path` is no directory to work in (the system's reason, or "not a directory"); nullopt
// when it is one.
std::optional<std::string> whyNoDirectory(const std::string& path);

// The first `limit` bytes of the file at `path` (any path, not a name of the BBS's directory),
// read once; RunFailure when it cannot be read.
std::string readFileAt(const std::string& path, std::size_t limit);

}  // namespace quillset
