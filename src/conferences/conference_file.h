#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conferences/record_layout.h"
#include "files/file_system.h"

namespace quillset {

// One 128-byte record of the BBS's message-conference file SFMCONF.DAT, laid out as
// record_layout.h names it.
struct ConferenceRecord {
  std::array<std::uint8_t, recordSize> bytes{};

  std::span<const std::uint8_t, nameFieldSize> nameField() const {
    return std::span<const std::uint8_t, nameFieldSize>(bytes.data() + nameFieldAt, nameFieldSize);
  }
};

using NameField = std::array<std::uint8_t, nameFieldSize>;

class ConferenceFile;

// The record read last and the block of records the file read ahead with it. A record read
// from the conference file stays where the file's read put it, so a scan step copies nothing,
// and no view outlives the memory it looks at; a record that runs past the block, or that the
// file cuts short, is put together in the buffer's own record.
class RecordBuffer {
 public:
  RecordBuffer();  // holds a record of 0x00 bytes
  RecordBuffer(const RecordBuffer&);
  RecordBuffer& operator=(const RecordBuffer&);
  RecordBuffer(RecordBuffer&& other) noexcept;
  RecordBuffer& operator=(RecordBuffer&& other) noexcept;

  const ConferenceRecord& record() const {
    return inReadAhead_ == ownRecord ? record_ : readAhead_[inReadAhead_];
  }

 private:
  friend class ConferenceFile;
  static constexpr std::size_t ownRecord = SIZE_MAX;

  void hold(const ConferenceRecord& record) {
    record_ = record;
    inReadAhead_ = ownRecord;
  }

  ConferenceRecord record_;
  std::vector<ConferenceRecord> readAhead_;
  std::size_t inReadAhead_ = ownRecord;  // the record held, or ownRecord for record_
  std::uint64_t readAheadTag_ = 0;       // which file's read the block holds (0: none)
};

// Name field for a name: throws RunFailure when the name is longer than 255 characters.
// Names longer than the field's capacity keep what fits, with that length byte.
NameField buildNameField(std::string_view name);

// The written record. Throws RunFailure for a level outside 0-255 or a tag longer than 255
// characters (longer tags than the field's capacity keep what fits, with that length byte).
ConferenceRecord buildRecord(const NameField& name, std::int32_t securityLevel,
                             std::string_view tag);

// The open SFMCONF.DAT: read record by record from byte 0 (in whole blocks, sliced in
// memory), appended at the end.
class ConferenceFile {
 public:
  // Read a block at a time, of whole records, so a block never ends inside a record of a
  // well-formed file. A quarter of a MiB: fewer reads than smaller blocks, and still at home in
  // the processor's second-level cache.
  static constexpr std::size_t recordsPerBlock = 2048;

  // Refuses (RunFailure) a file whose length is not a multiple of 128 when `forAppending`.
  ConferenceFile(FileHandle file, bool forAppending);

  // The next record from the current position: a short read fills the rest with 0x00 and
  // sets the end state. The record is read into the buffer, which holds it afterwards: any
  // buffer may be given, and may outlive the file.
  const ConferenceRecord& readRecord(RecordBuffer& buffer) {
    if (buffer.readAheadTag_ == readAheadTag_ && blockEnd_ - blockStart_ >= recordSize) {
      return nextInBlock(buffer);
    }
    return readRecordSlowly(buffer);
  }
  // True exactly when the latest readRecord obtained fewer than 128 bytes.
  bool atEnd() const { return atEnd_; }
  // Appends the record at the file's end in one write, never over bytes another program
  // appended. Nothing is written (RunFailure) unless the current position is still the file's
  // end, on a record boundary, and the file is still the one its name resolves to. A record
  // that lands anywhere but the current position (another program appended after that check)
  // stays where it landed and raises RunFailure saying where. A short write is undone by
  // truncating the file back while the fragment is still its end, then raises RunFailure.
  void appendRecord(const ConferenceRecord& record);
  std::uint64_t position() const { return position_; }
  // The file's name as spelled in its directory.
  const std::string& name() const { return file_.name(); }
  // Flushes to disk (when records were appended) and closes.
  void close();
  // The name under which the file is found in `directory`, for the check before each append.
  void knownAs(const BbsDirectory& directory, std::string name);

 private:
  void confirmTrueEnd() const;
  void takeBackFragment(const FileHandle::Appended& appended);

  const ConferenceRecord& nextInBlock(RecordBuffer& buffer) {
    buffer.inReadAhead_ = blockStart_ / recordSize;
    blockStart_ += recordSize;
    position_ += recordSize;
    atEnd_ = false;
    return buffer.record();
  }
  const ConferenceRecord& readRecordSlowly(RecordBuffer& buffer);
  // Reads the next block into the buffer's read-ahead block.
  void readBlock(RecordBuffer& buffer);

  FileHandle file_;
  std::optional<BbsDirectory> directory_;
  std::string nameInDirectory_;
  // What was read ahead lies in the block of the buffer tagged with readAheadTag_; its
  // bytes from blockStart_ to blockEnd_ follow position_.
  std::uint64_t readAheadTag_ = 0;
  std::size_t blockStart_ = 0;
  std::size_t blockEnd_ = 0;
  std::uint64_t position_ = 0;
  bool atEnd_ = false;
  bool appended_ = false;
};

// Raises RunFailure when the file's length is not a whole number of records: appending after a
// partial record would shift every later record off its boundary.
void refuseUnlessWholeRecords(const FileHandle& file);

// Opens SFMCONF.DAT (under any letter case) for reading and writing, creating it empty.
ConferenceFile openConferenceFile(const BbsDirectory& directory, std::string_view name,
                                  bool forAppending);

}  // namespace quillset
