#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "conferences/hub_list.h"
#include "files/file_system.h"

namespace quillset {

// A hub list's bytes, read forward from any offset as often as describing a place in it needs:
// never held whole, so memory does not grow with the list.
class ListBytes {
 public:
  virtual ~ListBytes() = default;
  // The bytes from `offset` to the physical end.
  virtual std::unique_ptr<ByteSource> from(std::size_t offset) const = 0;
};

class StringListBytes : public ListBytes {
 public:
  explicit StringListBytes(std::string_view bytes) : bytes_(bytes) {}
  std::unique_ptr<ByteSource> from(std::size_t offset) const override;

 private:
  std::string_view bytes_;
};

// A file of the directory, opened anew for each reading; RunFailure when it cannot be read.
class FileListBytes : public ListBytes {
 public:
  FileListBytes(const BbsDirectory& directory, std::string name);
  std::unique_ptr<ByteSource> from(std::size_t offset) const override;

 private:
  const BbsDirectory& directory_;
  std::string name_;
};

// Gives `visit` each byte from `offset` on, with its offset, until it returns false or the
// bytes end.
template <typename Visit>
void walk(const ListBytes& bytes, std::size_t offset, Visit visit) {
  std::unique_ptr<ByteSource> source = bytes.from(offset);
  for (std::size_t at = offset;; ++at) {
    int byte = source->nextByte();
    if (byte < 0 || !visit(at, static_cast<char>(byte))) return;
  }
}

// The line an editor shows the byte at `offset` on, from 1: CR LF, a lone CR and a lone LF
// each end a line.
std::size_t lineAt(const ListBytes& bytes, std::size_t offset);

// The bytes before `upTo` hold a line feed and no carriage return: the lines end in LF only.
bool lfLineEndsOnly(const ListBytes& bytes, std::size_t upTo);

// In a list whose lines end in CR LF, the first line (counted as lineAt counts) that ends in
// LF alone, as lines appended by a Linux tool do; nullopt when there is none, or when no line
// ends in CR LF (the list is LF-only throughout, which is told of otherwise).
std::optional<std::size_t> firstLoneLfLine(const ListBytes& bytes);

// What the sysop is told of that line: "line 13 ends in LF alone: the lines appended after
// line 12 need CR LF".
std::string loneLfLineText(std::size_t line);

}  // namespace quillset
