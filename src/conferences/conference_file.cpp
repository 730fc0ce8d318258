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

// Tells apart every block read ahead by any file in the process.
std::uint64_t newReadAheadTag() {
  static std::atomic<std::uint64_t> last{0};
  // Incremented before it is returned, so no block gets tag 0, which marks pieces without a block.
  return ++last;
}

}  // namespace

RecordBuffer::RecordBuffer() = default;
RecordBuffer::RecordBuffer(const RecordBuffer&) = default;
RecordBuffer& RecordBuffer::operator=(const RecordBuffer&) = default;

// What was moved away no longer holds any file's read-ahead.
RecordBuffer::RecordBuffer(RecordBuffer&& other) noexcept
    : record_(other.record()),
      readAhead_(std::move(other.readAhead_)),
      readAheadTag_(std::exchange(other.readAheadTag_, 0)) {
  other.hold(record_);
}

RecordBuffer& RecordBuffer::operator=(RecordBuffer&& other) noexcept {
  if (this == &other) return *this;
  hold(other.record());
  readAhead_ = std::move(other.readAhead_);
  readAheadTag_ = std::exchange(other.readAheadTag_, 0);
  other.hold(record_);
  return *this;
}

NameField buildNameField(std::string_view name) {
  if (name.size() > maxFieldText) {
    throw RunFailure(failure::illegalFunctionCall, {Operation::buildingRecord},
                     "a conference name longer than 255 characters", Condition::valueOutOfRange);
  }
  // A length byte above the capacity would claim bytes the field does not have; keep what fits.
  std::size_t kept = std::min(name.size(), nameCapacity);
  NameField field;
  field.fill(nameFill);
  field[nameLengthAt - nameFieldAt] = static_cast<std::uint8_t>(kept);
  std::memcpy(field.data() + (nameTextAt - nameFieldAt), name.data(), kept);
  return field;
}

ConferenceRecord buildRecord(const NameField& name, std::int32_t securityLevel,
                             std::string_view tag) {
  if (securityLevel < 0 || securityLevel > 255) {
    throw RunFailure(failure::illegalFunctionCall, {Operation::buildingRecord},
                     "a security level outside 0-255", Condition::valueOutOfRange);
  }
  if (tag.size() > maxFieldText) {
    throw RunFailure(failure::illegalFunctionCall, {Operation::buildingRecord},
                     "a conference tag longer than 255 characters", Condition::valueOutOfRange);
  }
  ConferenceRecord record;
  auto& b = record.bytes;
  b.fill(0x00);
  for (FixedByte fixed : fixedBytes) b[fixed.at] = fixed.value;
  // The level's high byte stays 0x00.
  auto level = static_cast<std::uint8_t>(securityLevel);
  b[securityAt] = level;
  b[securityCopyAt] = level;
  std::copy(name.begin(), name.end(), b.begin() + nameFieldAt);
  std::fill_n(b.begin() + blankRunAt, blankRunSize, blankRunFill);
  std::size_t kept = std::min(tag.size(), tagCapacity);
  std::fill_n(b.begin() + tagFieldAt, tagFieldSize, tagFill);
  b[tagLengthAt] = static_cast<std::uint8_t>(kept);
  std::memcpy(b.data() + tagTextAt, tag.data(), kept);
  return record;
}

void refuseUnlessWholeRecords(const FileHandle& file) {
  std::uint64_t length = file.size();
  if (length % recordSize != 0) {
    throw RunFailure(failure::pathFileAccessError, {Operation::opening, file.name()},
                     "its length of " + std::to_string(length) +
                         " bytes is not a whole number of 128-byte records",
                     Condition::notWholeRecords);
  }
}

ConferenceFile::ConferenceFile(FileHandle file, bool forAppending)
    : file_(std::move(file)), readAheadTag_(newReadAheadTag()) {
  // Checks the member, because the parameter has already been moved from.
  if (forAppending) refuseUnlessWholeRecords(file_);
}

const ConferenceRecord& ConferenceFile::readRecordSlowly(RecordBuffer& buffer) {
  if (buffer.readAheadTag_ != readAheadTag_ && blockEnd_ > blockStart_) {
    // What was read ahead lies in another buffer: read it again.
    file_.seek(position_);
    blockStart_ = blockEnd_ = 0;
  }
  if (blockStart_ == blockEnd_) {
    readBlock(buffer);
    if (blockEnd_ >= recordSize) return nextInBlock(buffer);
  }
  // The record runs past the block, or the file ends within it.
  ConferenceRecord record;
  std::size_t obtained = 0;
  for (;;) {
    const auto* block = buffer.readAhead_.front().bytes.data();
    std::size_t take = std::min(recordSize - obtained, blockEnd_ - blockStart_);
    std::memcpy(record.bytes.data() + obtained, block + blockStart_, take);
    blockStart_ += take;
    obtained += take;
    if (obtained == recordSize || blockEnd_ == 0) break;
    readBlock(buffer);
    if (blockEnd_ == 0) break;
  }
  std::memset(record.bytes.data() + obtained, 0, recordSize - obtained);
  position_ += obtained;
  atEnd_ = obtained < recordSize;
  buffer.hold(record);
  return buffer.record();
}

void ConferenceFile::knownAs(const BbsDirectory& directory, std::string name) {
  directory_ = directory;
  nameInDirectory_ = std::move(name);
}

void ConferenceFile::confirmTrueEnd() const {
  const FailedStep place{Operation::writing, file_.name()};
  if (directory_ && directory_->identityOf(nameInDirectory_) != file_.identity()) {
    throw RunFailure(failure::pathFileAccessError, place,
                     "the file was removed or replaced by another program since it was read",
                     Condition::changedByAnotherProgram);
  }
  std::uint64_t length = file_.size();
  if (length != position_ || position_ % recordSize != 0) {
    throw RunFailure(failure::pathFileAccessError, place,
                     "another program changed its length from " + std::to_string(position_) +
                         " to " + std::to_string(length) + " bytes since it was read",
                     Condition::changedByAnotherProgram);
  }
}

void ConferenceFile::readBlock(RecordBuffer& buffer) {
  buffer.readAhead_.resize(recordsPerBlock);
  // Untagged during the read, so a read that fails leaves no block that seems to be this file's.
  buffer.readAheadTag_ = 0;
  blockStart_ = blockEnd_ = 0;
  blockEnd_ = file_.read(buffer.readAhead_.data(), recordsPerBlock * recordSize);
  readAheadTag_ = newReadAheadTag();
  buffer.readAheadTag_ = readAheadTag_;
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
    throw RunFailure(failure::pathFileAccessError, {Operation::writing, file_.name()},
                     "another program appended to it meanwhile: the record written landed at "
                     "byte " +
                         std::to_string(appended.firstAt) + ", not at byte " +
                         std::to_string(offered) + " as offered",
                     Condition::changedByAnotherProgram);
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
  // Only appended data needs flushing. If this throws, the file stays open and still marked as
  // appended.
  if (appended_) file_.sync();
  appended_ = false;
  file_.close();
}

ConferenceFile openConferenceFile(const BbsDirectory& directory, std::string_view name,
                                  bool forAppending) {
  ConferenceFile file(directory.openForUpdate(name), forAppending);
  // Lets every later append check that this name still leads to the same file.
  file.knownAs(directory, file.name());
  return file;
}

}  // namespace quillset
