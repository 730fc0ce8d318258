#include "conferences/conference_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

#include "failure/run_failure.h"

namespace quillset {

namespace {

constexpr std::size_t maxFieldText = 255;
constexpr std::size_t nameCapacity = nameFieldSize - 1;
constexpr std::size_t tagCapacity = tagFieldSize - 1;

// Tells apart every block read ahead by any file in the process.
std::uint64_t newReadAheadTag() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

using Lengths = std::array<std::size_t, RecordPieces::count>;

constexpr Lengths readLengths = {2, 1, 40, 1, 1, 1, 1, 2, 1, 2, 1, 10, 2, 46, 1, 1, 15};
constexpr Lengths writtenLengths = {2, 1, 40, 1, 1, 1, 1, 1, 1, 1, 14, 0, 2, 44, 1, 1, 16};

constexpr auto sum(const Lengths& lengths) {
  std::size_t total = 0;
  for (std::size_t length : lengths) total += length;
  return total;
}
static_assert(sum(readLengths) == recordSize && sum(writtenLengths) == recordSize);

constexpr const char* buildingPlace = "building a conference record";

constexpr Lengths offsetsOf(const Lengths& lengths) {
  Lengths offsets{};
  for (std::size_t i = 1; i < lengths.size(); ++i) offsets[i] = offsets[i - 1] + lengths[i - 1];
  return offsets;
}

constexpr Lengths readOffsets = offsetsOf(readLengths);
constexpr Lengths writtenOffsets = offsetsOf(writtenLengths);

}  // namespace

RecordPieces::RecordPieces() = default;
RecordPieces::RecordPieces(const RecordPieces&) = default;
RecordPieces& RecordPieces::operator=(const RecordPieces&) = default;

// What was moved away no longer holds any file's read-ahead.
RecordPieces::RecordPieces(RecordPieces&& other) noexcept
    : layout_(other.layout_),
      record_(other.record()),
      readAhead_(std::move(other.readAhead_)),
      readAheadTag_(std::exchange(other.readAheadTag_, 0)) {
  other.split(record_);
}

RecordPieces& RecordPieces::operator=(RecordPieces&& other) noexcept {
  if (this == &other) return *this;
  layout_ = other.layout_;
  split(other.record());
  readAhead_ = std::move(other.readAhead_);
  readAheadTag_ = std::exchange(other.readAheadTag_, 0);
  other.split(record_);
  return *this;
}

const std::array<std::size_t, RecordPieces::count>& RecordPieces::lengths(Layout layout) {
  return layout == Layout::read ? readLengths : writtenLengths;
}

const std::array<std::size_t, RecordPieces::count>& RecordPieces::offsets(Layout layout) {
  return layout == Layout::read ? readOffsets : writtenOffsets;
}

void RecordPieces::adoptWritten(const ConferenceRecord& record) {
  layout_ = Layout::written;
  split(record);
}

NameField buildNameField(std::string_view name) {
  if (name.size() > maxFieldText) {
    throw RunFailure(failure::illegalFunctionCall, buildingPlace,
                     "a conference name longer than 255 characters");
  }
  // A length byte above 39 would claim bytes the field does not have; keep what fits.
  std::size_t kept = std::min(name.size(), nameCapacity);
  NameField field;
  field.fill(0x2E);
  field[0] = static_cast<std::uint8_t>(kept);
  std::memcpy(field.data() + 1, name.data(), kept);
  return field;
}

ConferenceRecord buildRecord(const NameField& name, std::int32_t securityLevel,
                             std::string_view tag) {
  if (securityLevel < 0 || securityLevel > 255) {
    throw RunFailure(failure::illegalFunctionCall, buildingPlace, "a security level outside 0-255");
  }
  if (tag.size() > maxFieldText) {
    throw RunFailure(failure::illegalFunctionCall, buildingPlace,
                     "a conference tag longer than 255 characters");
  }
  ConferenceRecord record;
  auto& b = record.bytes;
  b.fill(0x00);
  auto level = static_cast<std::uint8_t>(securityLevel);
  b[0] = level;
  b[2] = 0x01;
  std::copy(name.begin(), name.end(), b.begin() + 3);
  b[43] = '>';
  b[46] = 0x01;
  b[47] = 0x01;
  b[48] = '<';
  b[51] = 'c';
  b[64] = level;
  std::fill(b.begin() + 66, b.begin() + 110, 0x20);
  std::size_t kept = std::min(tag.size(), tagCapacity);
  b[112] = static_cast<std::uint8_t>(kept);
  std::fill(b.begin() + 113, b.end(), 0x20);
  std::memcpy(b.data() + 113, tag.data(), kept);
  return record;
}

void refuseUnlessWholeRecords(const FileHandle& file) {
  std::uint64_t length = file.size();
  if (length % recordSize != 0) {
    throw RunFailure(failure::pathFileAccessError, "opening " + file.name(),
                     "its length of " + std::to_string(length) +
                         " bytes is not a whole number of 128-byte records");
  }
}

ConferenceFile::ConferenceFile(FileHandle file, bool forAppending)
    : file_(std::move(file)), readAheadTag_(newReadAheadTag()) {
  if (forAppending) refuseUnlessWholeRecords(file_);
}

const ConferenceRecord& ConferenceFile::readRecordSlowly(RecordPieces& pieces) {
  if (pieces.readAheadTag_ != readAheadTag_ && blockEnd_ > blockStart_) {
    // What was read ahead lies in other pieces: read it again.
    file_.seek(position_);
    blockStart_ = blockEnd_ = 0;
  }
  if (blockStart_ == blockEnd_) {
    readBlock(pieces);
    if (blockEnd_ >= recordSize) return nextInBlock(pieces);
  }
  // The record runs past the block, or the file ends within it.
  ConferenceRecord record;
  std::size_t obtained = 0;
  for (;;) {
    const auto* block = pieces.readAhead_.front().bytes.data();
    std::size_t take = std::min(recordSize - obtained, blockEnd_ - blockStart_);
    std::memcpy(record.bytes.data() + obtained, block + blockStart_, take);
    blockStart_ += take;
    obtained += take;
    if (obtained == recordSize || blockEnd_ == 0) break;
    readBlock(pieces);
    if (blockEnd_ == 0) break;
  }
  std::memset(record.bytes.data() + obtained, 0, recordSize - obtained);
  position_ += obtained;
  atEnd_ = obtained < recordSize;
  pieces.split(record);
  return pieces.record();
}

void ConferenceFile::knownAs(const BbsDirectory& directory, std::string name) {
  directory_ = directory;
  nameInDirectory_ = std::move(name);
}

void ConferenceFile::confirmTrueEnd() const {
  const std::string place = "writing " + file_.name();
  if (directory_ && directory_->identityOf(nameInDirectory_) != file_.identity()) {
    throw RunFailure(failure::pathFileAccessError, place,
                     "the file was removed or replaced by another program since it was read");
  }
  std::uint64_t length = file_.size();
  if (length != position_ || position_ % recordSize != 0) {
    throw RunFailure(failure::pathFileAccessError, place,
                     "another program changed its length from " + std::to_string(position_) +
                         " to " + std::to_string(length) + " bytes since it was read");
  }
}

void ConferenceFile::readBlock(RecordPieces& pieces) {
  pieces.readAhead_.resize(recordsPerBlock);
  // Untagged during the read, so a read that fails leaves no block that seems to be this file's.
  pieces.readAheadTag_ = 0;
  blockStart_ = blockEnd_ = 0;
  blockEnd_ = file_.read(pieces.readAhead_.data(), recordsPerBlock * recordSize);
  readAheadTag_ = newReadAheadTag();
  pieces.readAheadTag_ = readAheadTag_;
}

void ConferenceFile::appendRecord(const ConferenceRecord& record) {
  confirmTrueEnd();
  // Whatever was read ahead lies beyond the current position and is no longer what follows.
  blockStart_ = blockEnd_ = 0;
  FileHandle::Appended appended;
  try {
    file_.appendAll(record.bytes.data(), recordSize, appended);
  } catch (const RunFailure&) {
    takeBackFragment(appended);
    throw;
  }
  appended_ = true;
  std::uint64_t offered = position_;
  position_ = appended.end;
  atEnd_ = false;
  if (appended.firstAt != offered || appended.end != offered + recordSize) {
    // Another program appended between the check and the write. Its bytes and this record are
    // both whole where they landed; removing either could take someone's data, so the sysop is
    // told where this one went instead.
    throw RunFailure(failure::pathFileAccessError, "writing " + file_.name(),
                     "another program appended to it meanwhile: the record written landed at "
                     "byte " +
                         std::to_string(appended.firstAt) + ", not at byte " +
                         std::to_string(offered) + " as offered");
  }
}

void ConferenceFile::takeBackFragment(const FileHandle::Appended& appended) {
  // A torn record would shift every record after it; the fragment goes only while it is still
  // in one piece at the file's end, so nothing another program wrote is cut off with it.
  if (appended.written == 0 || appended.end - appended.written != appended.firstAt) return;
  try {
    if (file_.size() == appended.end) file_.truncate(appended.firstAt);
    file_.seek(position_);
  } catch (const RunFailure&) {
    // The write's failure is the one to report.
  }
}

void ConferenceFile::close() {
  if (!file_.isOpen()) return;
  if (appended_) file_.sync();
  appended_ = false;
  file_.close();
}

ConferenceFile openConferenceFile(const BbsDirectory& directory, std::string_view name,
                                  bool forAppending) {
  ConferenceFile file(directory.openForUpdate(name), forAppending);
  file.knownAs(directory, file.name());
  return file;
}

}  // namespace quillset
