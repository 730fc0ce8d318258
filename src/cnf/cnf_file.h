#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conferences/hub_list.h"
#include "files/file_system.h"
#include "files/replacement_file.h"

namespace quillset {

// The mail program's configuration file (<hub>.cnf), opened for appending text: writing starts
// at the first byte 26 within the last 128 bytes of an older file, else at its end. Lines end
// in CR LF; no byte 26 is written. Buffered; close() writes everything out and flushes it to
// disk.
class CnfFile {
 public:
  // Lines are gathered up to this many bytes before they go to the file.
  static constexpr std::size_t bufferLimit = 64 * 1024;
  // How far back from the end an older file's end-of-file byte is looked for.
  static constexpr std::size_t endMarkWindow = 128;

  // Positions the file by the append rule (cutting off an end-of-file byte and what follows).
  CnfFile(FileHandle file);
  // A new configuration file, written whole before it takes the earlier one's place (commit).
  explicit CnfFile(ReplacementFile replacement);
  CnfFile(CnfFile&& other) noexcept;
  CnfFile& operator=(CnfFile&& other) noexcept;
  CnfFile(const CnfFile&) = delete;
  CnfFile& operator=(const CnfFile&) = delete;
  // Writes out what is still buffered, quietly; close() is the way that reports.
  ~CnfFile();

  // The text and CR LF. A full disk raises "Disk full"; the whole lines written before it stay.
  void writeLine(std::string_view text);
  // Writes out the buffer, flushes to disk and closes. Closing a closed file does nothing. A
  // new file not yet committed is dropped instead, every file left as it was.
  void close();
  // A new file: writes out the buffer, keeps the earlier file as "<hub>.cnf.bak" and puts the
  // new one in its place, flushed to disk. Raises RunFailure; the earlier file stays until the
  // new one is whole.
  void commit();
  const std::string& name() const { return name_; }
  // A new file that, once committed, keeps an earlier one as "<hub>.cnf.bak".
  bool keepsEarlier() const { return replacement_ && replacement_->hasEarlier(); }

 private:
  void flush();

  FileHandle file_;
  std::string name_;
  std::optional<ReplacementFile> replacement_;
  std::string buffer_;
  std::vector<std::size_t> lineEnds_;  // offsets in buffer_ just past each line's CR LF
  std::uint64_t written_ = 0;          // the file's length once the buffer has been written
};

// Opens (creating it empty) the file `name` of the directory for appending.
CnfFile openCnfFile(const BbsDirectory& directory, std::string_view name);

// Begins a new "<hub>.cnf" beside the earlier one, which stays as it is until the new one is
// committed, then opens the hub list under its own name.
void openCnfFiles(const BbsDirectory& directory, std::string_view cnfHubName,
                  std::optional<CnfFile>& cnfFile, std::optional<HubListFile>& hubList);

}  // namespace quillset
