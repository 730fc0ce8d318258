#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "check/report_text.h"
#include "conferences/conference_file.h"

namespace quillset {

// A record's fields that have a meaning, as the bytes hold them.
struct ListedConference {
  std::int32_t number = 0;
  std::string name;             // what the name field stores, at most 39 bytes
  std::uint8_t nameLength = 0;  // the length byte, which may claim more than is stored
  std::string tag;              // at most 15 bytes
  std::uint8_t tagLength = 0;
  std::uint16_t security = 0;      // bytes 0-1
  std::uint16_t securityCopy = 0;  // bytes 64-65

  static ListedConference fromRecord(const ConferenceRecord& record, std::int32_t number);
};

// The text form's columns, each as wide as its widest value or its header (a name or a tag
// with its mark), so the usual file fits an 80-column terminal and a long value stays under
// its header.
struct ListingColumns {
  std::size_t number = 4;  // "Conf"
  std::size_t name = 4;    // "Name"
  std::size_t tag = 3;     // "Tag"
  std::size_t copy = 4;    // "Copy"

  void fit(const ListedConference& conference);
};

std::string listingHeading(std::uint64_t length, ReportFormat format,
                           const ListingColumns& columns = {});
std::string listingRow(const ListedConference& conference, ReportFormat format, GlyphMode mode,
                       const ListingColumns& columns);
// Empty for a file of whole records.
std::string listingTail(std::uint64_t length);
// Empty for a file of fewer records than the run's 32-bit counter stops at: it ends one past
// the records it counts, so 2,147,483,647 records already overflow.
std::string listingOverflow(std::uint64_t length);

}  // namespace quillset
