#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"

namespace quillset {

// A new version of a file of the directory, written whole under a temporary name beside the
// file before it takes the file's place, so that a run ending early (a break, an error, a
// signal) never leaves the file half written or gone: until install() the file and its kept
// copy are as they were. A file that is a symbolic link is written through it: the temporary
// lies beside the file the link leads to and replaces that one, so the link stays. Dropped
// without install(), the temporary is removed.
class ReplacementFile {
 public:
  // Opens a temporary for the file `name` resolves to (or `name` as spelled when nothing does),
  // with the earlier file's owner and mode where this process may set them.
  static ReplacementFile begin(const BbsDirectory& directory, std::string_view name);

  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // The temporary, for writing; its failures name the file it stands in for.
  FileHandle& file() { return file_; }
  // The new file's name: as the program spells it where the earlier file, spelled otherwise,
  // moves to its kept name; else the earlier file's spelling.
  const std::string& name() const { return name_; }
  // The earlier file as the directory spells it, which its kept name follows.
  const std::string& earlierName() const { return earlierName_; }
  // An earlier file is there, which install() keeps.
  bool hasEarlier() const { return earlier_; }

  // Flushes and closes the temporary; keeps the earlier file, if there is one, as `keptAs` (a
  // name of the directory, replacing what is there), renames the temporary over the file and
  // flushes the directories concerned. Raises RunFailure; until the last rename the file is as
  // it was.
  void install(std::string_view keptAs);
  // Closes and removes the temporary, leaving every file as it was. Never raises.
  void discard() noexcept;

 private:
  ReplacementFile(const BbsDirectory& directory, std::string name, std::string earlierName,
                  std::string target, std::string temporary, FileHandle file, bool earlier);

  BbsDirectory directory_;  // a copy: the file may outlive the caller's
  std::string name_;
  std::string earlierName_;
  std::string target_;     // the path the new file takes: the name's, or where its link leads
  std::string temporary_;  // the temporary's path; empty once installed or discarded
  FileHandle file_;
  bool earlier_;  // an earlier file is there to keep
};

}  // namespace quillset
