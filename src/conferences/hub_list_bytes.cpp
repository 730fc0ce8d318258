/*
 * Opens a hub list afresh at an offset, and walks it from the start to count lines or tell which
 * line ends it uses. The scans keep nothing between calls: each holds a few local flags while walk
 * feeds it bytes, and returns false to stop early.
 */
#include "conferences/hub_list_bytes.h"

#include <algorithm>
#include <utility>

namespace quillset {

std::unique_ptr<ByteSource> StringListBytes::from(std::size_t offset) const {
  // substr throws for a start past the end, so the offset is clamped; a larger one gives an empty
  // source.
  return std::make_unique<StringByteSource>(
      std::string(bytes_.substr(std::min(offset, bytes_.size()))));
}

FileListBytes::FileListBytes(const BbsDirectory& directory, std::string name)
    : directory_(directory), name_(std::move(name)) {}

std::unique_ptr<ByteSource> FileListBytes::from(std::size_t offset) const {
  FileHandle file = directory_.openForReading(name_);
  file.seek(offset);
  return std::make_unique<FileByteSource>(std::move(file));
}

std::size_t lineAt(const ListBytes& bytes, std::size_t offset) {
  std::size_t line = 1;
  bool afterCr = false;
  walk(bytes, 0, [&](std::size_t at, char c) {
    if (at >= offset) return false;
    if (c == '\r' || (c == '\n' && !afterCr)) ++line;
    afterCr = c == '\r';
    return true;
  });
  return line;
}

std::optional<std::size_t> firstLoneLfLine(const ListBytes& bytes) {
  std::size_t line = 1;
  bool afterCr = false;
  bool crLfSeen = false;
  std::optional<std::size_t> loneLf;
  walk(bytes, 0, [&](std::size_t, char c) {
    if (c == '\n' && afterCr) crLfSeen = true;
    // Taken before the count goes up, so it is the line this LF ends: 2 for "A\r\nB\nC".
    if (c == '\n' && !afterCr && !loneLf) loneLf = line;
    if (c == '\r' || (c == '\n' && !afterCr)) ++line;
    afterCr = c == '\r';
    return !(crLfSeen && loneLf);
  });
  return crLfSeen ? loneLf : std::nullopt;
}

std::string loneLfLineText(std::size_t line) {
  const std::string ends = "line " + std::to_string(line) + " ends in LF alone: ";
  if (line == 1) return ends + "the list's lines need CR LF";
  return ends + "the lines appended after line " + std::to_string(line - 1) + " need CR LF";
}

bool lfLineEndsOnly(const ListBytes& bytes, std::size_t upTo) {
  bool lf = false;
  bool cr = false;
  walk(bytes, 0, [&](std::size_t at, char c) {
    if (at >= upTo) return false;
    lf = lf || c == '\n';
    cr = cr || c == '\r';
    return !cr;
  });
  return lf && !cr;
}

}  // namespace quillset
