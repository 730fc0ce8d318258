/*
 * Turns the bytes of a hub's list into lines and comma-separated items. A ByteSource hands over
 * bytes one at a time; HubListFile adds one byte of push-back, an end of data that stays reached,
 * and a count of the bytes used. readWholeLine and readItem are built on that and differ in how
 * they treat line feeds. The reads share one forward position, so the order of the calls decides
 * which field a piece of text lands in.
 */
#include "conferences/hub_list.h"

#include <utility>

#include "failure/run_failure.h"

namespace quillset {

namespace {

constexpr int endOfData = -1;
constexpr int cr = 13;
constexpr int lf = 10;
constexpr int blank = 32;
constexpr int tab = 9;
constexpr int quote = 34;
constexpr int comma = 44;
constexpr int ctrlZ = 26;
constexpr std::size_t sourceBlockSize = 64 * 1024;

[[noreturn]] void failCutShort(const std::string& fileName) {
  throw RunFailure(failure::inputPastEnd, {Operation::reading, fileName}, {}, Condition::cutShort);
}

// Appends one byte, refusing to grow past the longest text the program can hold: a huge
// one-line file then fails after 32 KiB instead of filling memory.
void append(std::string& text, int byte, const std::string& fileName) {
  // Tested before the byte goes in: 32,766 bytes fit, the next one fails.
  if (text.size() >= HubListFile::maxTextLength) {
    throw RunFailure(failure::stringTooLong, {Operation::reading, fileName},
                     "a line or item longer than 32,766 bytes", Condition::lineTooLong);
  }
  text.push_back(static_cast<char>(byte));
}

}  // namespace

int StringByteSource::nextByte() {
  if (next_ >= bytes_.size()) return endOfData;
  // Without the cast a 0xFF byte would come out as -1 where char is signed, and pass for the end.
  return static_cast<unsigned char>(bytes_[next_++]);
}

FileByteSource::FileByteSource(FileHandle file) : file_(std::move(file)), block_(sourceBlockSize) {}

int FileByteSource::nextByte() {
  // Both start at 0, so the first call loads a block.
  if (next_ == end_) {
    next_ = 0;
    end_ = file_.read(block_.data(), block_.size());
    if (end_ == 0) return endOfData;
  }
  return block_[next_++];
}

HubListFile::HubListFile(std::unique_ptr<ByteSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)) {}

int HubListFile::readByte() {
  // A byte pushed back was taken off the count, so it is counted again here.
  if (pushedBack_ != endOfData) {
    int byte = pushedBack_;
    pushedBack_ = endOfData;
    ++used_;
    return byte;
  }
  if (ended_) return endOfData;
  if (!source_) {
    throw RunFailure(failure::pathFileAccessError, {Operation::reading, name_},
                     "the file is not open", Condition::notOpen);
  }
  int byte = source_->nextByte();
  // Byte 26 ends the data for good; nothing after it is ever looked at.
  if (byte == endOfData || byte == ctrlZ) {
    ended_ = true;
    return endOfData;
  }
  ++used_;
  return byte;
}

void HubListFile::pushBack(int byte) {
  // Lets callers hand back whatever they looked ahead at; once the end is reached, readByte keeps
  // returning it anyway.
  if (byte == endOfData) return;
  pushedBack_ = byte;
  --used_;
}

std::string HubListFile::readWholeLine() {
  int byte = readByte();
  if (byte == endOfData) failCutShort(name_);
  std::string line;
  while (byte != endOfData) {
    if (byte == cr) {
      int next = readByte();
      // A lone CR ends the line too; the byte after it opens the next one.
      if (next != lf) pushBack(next);
      break;
    }
    if (byte == lf) {
      // A run of LFs, and a CR right after it, belong to the line instead of ending it.
      append(line, byte, name_);
      byte = readByte();
      while (byte == lf) {
        append(line, byte, name_);
        byte = readByte();
      }
      if (byte == cr) {
        append(line, byte, name_);
        byte = readByte();
      }
      // `byte` already holds the next byte, so the read at the foot of the loop must be skipped.
      // "A\nB\r\n" gives "A\nB".
      continue;
    }
    if (byte != 0) append(line, byte, name_);
    byte = readByte();
  }
  return line;
}

std::string HubListFile::readItem() {
  int byte = readByte();
  while (byte == blank) byte = readByte();
  if (byte == endOfData) failCutShort(name_);

  std::string item;
  // Between quotation marks, commas and line ends are text and blanks are kept.
  if (byte == quote) {
    for (byte = readByte(); byte != endOfData && byte != quote; byte = readByte()) {
      if (byte != 0) append(item, byte, name_);
    }
    if (byte == quote) {
      byte = readByte();
      while (byte == blank) byte = readByte();
      if (byte == cr) {
        int next = readByte();
        if (next != lf) pushBack(next);
      } else if (byte != comma) {
        // Text right after the closing mark starts the next item: `"A" B` gives A, then B.
        pushBack(byte);
      }
    }
    return item;
  }

  while (byte != endOfData && byte != comma) {
    if (byte == cr) {
      int next = readByte();
      if (next != lf) pushBack(next);
      break;
    }
    if (byte == lf) {
      // Line feeds vanish from an unquoted item, along with a CR right after them: "A\nB," gives
      // "AB".
      byte = readByte();
      while (byte == lf) byte = readByte();
      if (byte == cr) byte = readByte();
      continue;
    }
    if (byte != 0) append(item, byte, name_);
    byte = readByte();
  }

  // Tabs are trimmed only in front, blanks at both ends.
  std::size_t start = 0;
  while (start < item.size() && (item[start] == blank || item[start] == tab)) ++start;
  if (start < item.size() && item[start] == quote) {
    // Only a tab before the quotation mark gets here: the quoted form inside unquoted text.
    std::size_t close = item.find(static_cast<char>(quote), start + 1);
    if (close == std::string::npos) close = item.size();
    return item.substr(start + 1, close - start - 1);
  }
  std::size_t end = item.size();
  while (end > start && item[end - 1] == blank) --end;
  return item.substr(start, end - start);
}

bool HubListFile::atEndOfData() {
  int byte = readByte();
  if (byte == endOfData) return true;
  pushBack(byte);
  return false;
}

HubHeader readHubHeader(HubListFile& file) {
  HubHeader header;
  header.hostSystemName = file.readWholeLine();
  header.hostTag = file.readWholeLine();
  return header;
}

HubEntry readHubEntry(HubListFile& file) {
  HubEntry entry;
  entry.securityChoice = file.readItem();
  entry.name = file.readItem();
  entry.hubConferenceId = file.readItem();
  entry.tag = file.readItem();
  return entry;
}

HubListFile openHubList(const BbsDirectory& directory, std::string_view name) {
  return HubListFile(std::make_unique<FileByteSource>(directory.openForReading(name)),
                     std::string(name));
}

}  // namespace quillset
