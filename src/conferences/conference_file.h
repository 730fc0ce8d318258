#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace quillset {

inline constexpr std::size_t recordSize = 128;
inline constexpr std::size_t nameFieldSize = 40;
inline constexpr std::size_t tagFieldSize = 16;

// One 128-byte record of the BBS's message-conference file SFMCONF.DAT:
//   bytes 0-1 and 64-65  security level, unsigned 16-bit little-endian (high byte 0)
//   bytes 3-42           name field: length byte, the name, 0x2E fill (at most 39 characters)
//   bytes 112-127        tag field: length byte, the tag, blank fill (at most 15 characters)
// Every other byte of a record this program builds is a fixed constant.
struct ConferenceRecord {
  std::array<std::uint8_t, recordSize> bytes{};

  std::span<const std::uint8_t, nameFieldSize> nameField() const {
    return std::span<const std::uint8_t, nameFieldSize>(bytes.data() + 3, nameFieldSize);
  }
};

using NameField = std::array<std::uint8_t, nameFieldSize>;

class ConferenceFile;

// A record moves between memory and the file as seventeen consecutive pieces. Records are cut
// by the read layout until a record has been built in the run, by the written layout after.
class RecordPieces {
 public:
  enum class Layout { read, written };
  static constexpr int count = 17;

  RecordPieces();  // read layout, every piece 0x00
  RecordPieces(const RecordPieces&);
  RecordPieces& operator=(const RecordPieces&);
  RecordPieces(RecordPieces&& other) noexcept;
  RecordPieces& operator=(RecordPieces&& other) noexcept;

  Layout layout() const { return layout_; }
  // Piece 1-17 as it stands.
  std::string_view piece(int number) const {
    const auto& sizes = lengths(layout_);
    return std::string_view(
        reinterpret_cast<const char*>(record().bytes.data()) + offsets(layout_)[number - 1],
        sizes[number - 1]);
  }
  // The whole record the pieces hold.
  const ConferenceRecord& record() const {
    return inReadAhead_ == ownRecord ? record_ : readAhead_[inReadAhead_];
  }
  // The piece lengths of a layout, in piece order (they add up to 128).
  static const std::array<std::size_t, count>& lengths(Layout layout);
  // Where each piece starts in the record.
  static const std::array<std::size_t, count>& offsets(Layout layout);

  // Cuts `record` by the current layout into the pieces.
  void split(const ConferenceRecord& record) {
    record_ = record;
    inReadAhead_ = ownRecord;
  }
  // Takes over a built record's written pieces (and from now on the written layout).
  void adoptWritten(const ConferenceRecord& record);

 private:
  friend class ConferenceFile;
  static constexpr std::size_t ownRecord = SIZE_MAX;

  // The pieces lie side by side and cover the record's 128 bytes in either layout, so they are
  // kept as one record and cut by the layout's offsets when asked for. A record read from the
  // conference file stays where the file's read put it: the pieces keep the block of records
  // read ahead, so a scan step copies nothing, and no view outlives the memory it looks at.
  Layout layout_ = Layout::read;
  ConferenceRecord record_;
  std::vector<ConferenceRecord> readAhead_;
  std::size_t inReadAhead_ = ownRecord;  // the record held, or ownRecord for record_
  std::uint64_t readAheadTag_ = 0;       // which file's read the block holds (0: none)
};

// Name field for a name: throws RunFailure when the name is longer than 255 characters.
// Names of 40-255 characters keep their first 39, with length byte 39.
NameField buildNameField(std::string_view name);

// The written record. Throws RunFailure for a level outside 0-255 or a tag longer than 255
// characters (tags of 16-255 characters keep their first 15, with length byte 15).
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
  // sets the end state. The record is read into the pieces, which hold it afterwards: any
  // pieces may be given, and may outlive the file.
  const ConferenceRecord& readRecord(RecordPieces& pieces) {
    if (pieces.readAheadTag_ == readAheadTag_ && blockEnd_ - blockStart_ >= recordSize) {
      return nextInBlock(pieces);
    }
    return readRecordSlowly(pieces);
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

  const ConferenceRecord& nextInBlock(RecordPieces& pieces) {
    pieces.inReadAhead_ = blockStart_ / recordSize;
    blockStart_ += recordSize;
    position_ += recordSize;
    atEnd_ = false;
    return pieces.record();
  }
  const ConferenceRecord& readRecordSlowly(RecordPieces& pieces);
  // Reads the next block into the pieces' read-ahead block.
  void readBlock(RecordPieces& pieces);

  FileHandle file_;
  std::optional<BbsDirectory> directory_;
  std::string nameInDirectory_;
  // What was read ahead lies in the block of the pieces tagged with readAheadTag_; its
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
