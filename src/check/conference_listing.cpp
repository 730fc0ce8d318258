#include "check/conference_listing.h"

#include <algorithm>
#include <limits>

#include "conferences/record_layout.h"
#include "text/columns.h"

namespace quillset {

namespace {

constexpr std::size_t nameColumn = nameFieldSize + 1;
constexpr std::size_t tagColumn = tagFieldSize + 1;

std::uint16_t wordAt(const ConferenceRecord& record, std::size_t at) {
  return static_cast<std::uint16_t>(record.bytes[at] | (record.bytes[at + 1] << 8));
}

std::string textAt(const ConferenceRecord& record, std::size_t at, std::size_t length) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()) + at, length);
}

// The stored text and, where the length byte claims more than the field holds, a mark.
std::string markedCell(const std::string& stored, std::uint8_t length, std::size_t capacity,
                       std::size_t width, GlyphMode mode) {
  std::string cell = shownText(stored, mode);
  std::size_t cells = stored.size();
  if (length > capacity) {
    cell += '*';
    ++cells;
  }
  if (cells < width) cell.append(width - cells, ' ');
  return cell;
}

}  // namespace

ListedConference ListedConference::fromRecord(const ConferenceRecord& record, std::int32_t number) {
  ListedConference conference;
  conference.number = number;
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

std::string listingHeading(std::uint64_t length, ReportFormat format) {
  if (format == ReportFormat::tsv) {
    return "conference\tname\ttag\tsecurity\tsecurity_copy\tname_length\ttag_length\n";
  }
  std::string heading =
      "SFMCONF.DAT: " + std::to_string(length / recordSize) + " records of 128 bytes\n";
  if (length < recordSize) return heading;
  return heading + "\n  Conf  " + std::string("Name") + std::string(nameColumn - 4, ' ') + "Tag" +
         std::string(tagColumn - 3, ' ') + "Security  Copy  Name length  Tag length\n";
}

std::string listingRow(const ListedConference& conference, ReportFormat format, GlyphMode mode) {
  if (format == ReportFormat::tsv) {
    return std::to_string(conference.number) + "\t" + shownText(conference.name, mode) + "\t" +
           shownText(conference.tag, mode) + "\t" + std::to_string(conference.security) + "\t" +
           std::to_string(conference.securityCopy) + "\t" + std::to_string(conference.nameLength) +
           "\t" + std::to_string(conference.tagLength) + "\n";
  }
  return "  " + rightAligned(std::to_string(conference.number), 4) + "  " +
         markedCell(conference.name, conference.nameLength, nameCapacity, nameColumn, mode) +
         markedCell(conference.tag, conference.tagLength, tagCapacity, tagColumn, mode) +
         rightAligned(std::to_string(conference.security), 8) + "  " +
         rightAligned(std::to_string(conference.securityCopy), 4) + "  " +
         rightAligned(std::to_string(conference.nameLength), 11) + "  " +
         rightAligned(std::to_string(conference.tagLength), 10) + "\n";
}

std::string listingTail(std::uint64_t length) {
  std::uint64_t tail = length % recordSize;
  if (tail == 0) return {};
  return "a tail of " + std::to_string(tail) + " bytes after record " +
         std::to_string(length / recordSize) + " is not a whole record: the run refuses this file";
}

std::string listingOverflow(std::uint64_t length) {
  if (length / recordSize < std::uint64_t{std::numeric_limits<std::int32_t>::max()}) return {};
  return "more records than the run's counter can count (2147483646 at most): the run ends on "
         "the error screen with \"Overflow\"";
}

}  // namespace quillset
