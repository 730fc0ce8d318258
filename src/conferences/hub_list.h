#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace quillset {

// Bytes one at a time; -1 at the physical end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int nextByte() = 0;
};

class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int nextByte() override;

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

// Reads an open file in large blocks.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(FileHandle file);
  int nextByte() override;

 private:
  FileHandle file_;
  std::vector<unsigned char> block_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

struct HubHeader {
  std::string hostSystemName;
  std::string hostTag;

  bool operator==(const HubHeader&) const = default;
};

struct HubEntry {
  std::string securityChoice;
  std::string name;
  std::string hubConferenceId;
  std::string tag;

  bool operator==(const HubEntry&) const = default;
};

// A hub's conference list, read strictly forward with one byte of push-back. The data ends at
// the physical end or at the first byte 26. Reading past the end fails ("Input past end"), as
// does a line or item longer than 32,766 bytes.
class HubListFile {
 public:
  static constexpr std::size_t maxTextLength = 32766;

  HubListFile(std::unique_ptr<ByteSource> source, std::string name);

  std::string readWholeLine();
  std::string readItem();
  // True when no byte is left before the end of the data; reads nothing away.
  bool atEndOfData();
  const std::string& name() const { return name_; }
  // How many bytes of the data the reads so far have used up (a pushed-back byte is not).
  std::size_t bytesUsed() const { return used_; }
  void close() { source_.reset(); }

 private:
  int readByte();  // -1 at the end of the data
  void pushBack(int byte);

  std::unique_ptr<ByteSource> source_;
  std::string name_;
  int pushedBack_ = -1;
  bool ended_ = false;
  std::size_t used_ = 0;
};

HubHeader readHubHeader(HubListFile& file);
HubEntry readHubEntry(HubListFile& file);

// Opens a hub list file (or the work copy) of the directory for reading.
HubListFile openHubList(const BbsDirectory& directory, std::string_view name);

}  // namespace quillset
