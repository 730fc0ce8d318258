/*
 * Turns raw conference records into a listing, either as aligned text or as tab-separated rows.
 * ListedConference::fromRecord decodes a record, and listingRow prints the result under the line
 * that listingHeading made. For the text form, ListingColumns::fit has to see each conference
 * before the heading is written, because the heading and the rows must share the same final
 * widths; the tsv form ignores them. listingTail and listingOverflow look at the file's length
 * alone and return a message, or an empty string when there is nothing to report.
 */
#include "check/conference_listing.h"

#include <algorithm>
#include <limits>

#include "conferences/record_layout.h"
#include "text/columns.h"

namespace quillset {

namespace {

constexpr std::size_t columnGap = 2;
// These three widths are fixed because a 16-bit value has at most five digits and a length byte
// three, so the header is always the wider. "Copy" is shorter than five digits, which is why fit()
// measures that column.
constexpr std::size_t securityColumn = 8;    // "Security"
constexpr std::size_t nameLengthColumn = 8;  // "Name len"
constexpr std::size_t tagLengthColumn = 7;   // "Tag len"
const std::string gap(columnGap, ' ');

// The low byte comes first: 0x34 followed by 0x12 gives 0x1234. The caller keeps at + 1 inside the
// record.
std::uint16_t wordAt(const ConferenceRecord& record, std::size_t at) {
  return static_cast<std::uint16_t>(record.bytes[at] | (record.bytes[at + 1] << 8));
}

// Copies exactly length bytes, zero bytes included, and checks no bound, so callers limit the
// length to the field first.
std::string textAt(const ConferenceRecord& record, std::size_t at, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()) + at, length);
}

// Must count as markedCell does, or the columns drift. A name whose length byte says 60 stores 39
// bytes and takes 40 cells with its mark.
std::size_t markedWidth(const std::string& stored, std::uint8_t length, std::size_t capacity) {
  return stored.size() + (length > capacity ? 1 : 0);
}

// The stored text and, where the length byte claims more than the field holds, a mark.
std::string markedCell(const std::string& stored, std::uint8_t length, std::size_t capacity,
                       std::size_t width, GlyphMode mode) {
  std::string cell = shownText(stored, mode);
  // Counts stored bytes rather than the size of the shown text, where one character may take
  // several bytes in UTF-8 yet fill one cell.
  std::size_t cells = stored.size();
  if (length > capacity) {
    cell += '*';
    ++cells;
  }
  // The comparison also guards the unsigned subtraction, which would wrap to a huge count if the
  // cell were wider than the column.
  if (cells < width) cell.append(width - cells, ' ');
  return cell;
}

}  // namespace

ListedConference ListedConference::fromRecord(const ConferenceRecord& record, std::int32_t number) {
  ListedConference conference;
  conference.number = number;
  // Kept as read, even when it exceeds the field. A byte of 200 gives a 39-byte name and a
  // nameLength of 200, and that difference is what later earns the mark.
  conference.nameLength = record.bytes[nameLengthAt];
  conference.name =
      textAt(record, nameTextAt, std::min<std::size_t>(conference.nameLength, nameCapacity));
  conference.tagLength = record.bytes[tagLengthAt];
  conference.tag =
      textAt(record, tagTextAt, std::min<std::size_t>(conference.tagLength, tagCapacity));
  conference.security = wordAt(record, securityAt);
  conference.securityCopy = wordAt(record, securityCopyAt);
  return conference;
}

// Widths only grow, so conferences can come in any order and the header widths remain the minimum.
void ListingColumns::fit(const ListedConference& conference) {
  number = std::max(number, std::to_string(conference.number).size());
  name = std::max(name, markedWidth(conference.name, conference.nameLength, nameCapacity));
  tag = std::max(tag, markedWidth(conference.tag, conference.tagLength, tagCapacity));
  copy = std::max(copy, std::to_string(conference.securityCopy).size());
}

std::string listingHeading(std::uint64_t length, ReportFormat format,
                           const ListingColumns& columns) {
  if (format == ReportFormat::tsv) {
    return "conference\tname\ttag\tsecurity\tsecurity_copy\tname_length\ttag_length\n";
  }
  // The division drops a partial record: 1000 bytes count as 7 records, and listingTail reports
  // the other 104.
  std::string heading =
      "SFMCONF.DAT: " + std::to_string(length / recordSize) + " records of 128 bytes\n";
  // Without a whole record there are no rows, so the column headers are left out.
  if (length < recordSize) return heading;
  return heading + "\n" + gap + rightAligned("Conf", columns.number) + gap +
         leftAligned("Name", columns.name) + gap + leftAligned("Tag", columns.tag) + gap +
         "Security" + gap + rightAligned("Copy", columns.copy) + gap + "Name len" + gap +
         "Tag len\n";
}

std::string listingRow(const ListedConference& conference, ReportFormat format, GlyphMode mode,
                       const ListingColumns& columns) {
  // Carries no mark for an overlong length byte; a reader can tell from the two length columns.
  // The field order has to match the tsv header in listingHeading.
  if (format == ReportFormat::tsv) {
    return std::to_string(conference.number) + "\t" + shownText(conference.name, mode) + "\t" +
           shownText(conference.tag, mode) + "\t" + std::to_string(conference.security) + "\t" +
           std::to_string(conference.securityCopy) + "\t" + std::to_string(conference.nameLength) +
           "\t" + std::to_string(conference.tagLength) + "\n";
  }
  return gap + rightAligned(std::to_string(conference.number), columns.number) + gap +
         markedCell(conference.name, conference.nameLength, nameCapacity, columns.name, mode) +
         gap + markedCell(conference.tag, conference.tagLength, tagCapacity, columns.tag, mode) +
         gap + rightAligned(std::to_string(conference.security), securityColumn) + gap +
         rightAligned(std::to_string(conference.securityCopy), columns.copy) + gap +
         rightAligned(std::to_string(conference.nameLength), nameLengthColumn) + gap +
         rightAligned(std::to_string(conference.tagLength), tagLengthColumn) + "\n";
}

std::string listingTail(std::uint64_t length) {
  std::uint64_t tail = length % recordSize;
  if (tail == 0) return {};
  return "a tail of " + std::to_string(tail) + " bytes after record " +
         std::to_string(length / recordSize) + " is not a whole record: the run refuses this file";
}

// The limit is reached at 2147483647 * 128 = 274877906816 bytes, so the length has to be 64 bits
// wide. One record fewer still returns an empty string.
std::string listingOverflow(std::uint64_t length) {
  if (length / recordSize < std::uint64_t{std::numeric_limits<std::int32_t>::max()}) return {};
  return "more records than the run's counter can count (2147483646 at most): the run ends on "
         "the error screen with \"Overflow\"";
}

}  // namespace quillset
