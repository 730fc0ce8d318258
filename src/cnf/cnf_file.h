#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quillset {

// The mail program's configuration file (file 3), opened for appending text: writing starts
// at the first byte 26 within the last 128 bytes of an older file, else at its end. Lines end
// in CR LF; no byte 26 is written. Buffered; close() writes everything out and flushes it to
// disk.
class CnfFile {
 public:
  CnfFile(FileHandle file);

  void writeLine(std::string_view text);
  void close();
  const std::string& name() const { return file_.name(); }

 private:
  FileHandle file_;
  std::string buffer_;
};

// Opens (creating it empty) the file `name` of the directory for appending.
CnfFile openCnfFile(const BbsDirectory& directory, std::string_view name);

}  // namespace quillset
