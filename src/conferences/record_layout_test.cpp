/*
 * Checks the offsets, sizes and fills of the record layout by building whole records from them and
 * comparing each byte with a table written out by hand. laidOut uses the header's constants, and
 * the expected bytes use none of them, so a changed constant cannot move both sides together. One
 * case has room to spare in the name and tag fields, the other overfills both by one byte.
 */
#include "conferences/record_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace quillset {
namespace {

using Bytes = std::array<std::uint8_t, 128>;

// A record laid out by the header's names alone: a wrong offset, length, capacity or fill
// there moves or changes bytes here.
Bytes laidOut(std::uint8_t level, std::string_view name, std::string_view tag) {
  // Starts from zeros, which later steps leave alone where nothing is named, such as bytes 44, 45,
  // 110 and 111.
  Bytes bytes{};
  for (FixedByte fixed : fixedBytes) bytes[fixed.at] = fixed.value;
  std::fill_n(bytes.begin() + blankRunAt, blankRunSize, blankRunFill);
  // Only the low byte of each 16-bit level is written; the high bytes at 1 and 65 stay 0. Level
  // 200 gives 0xC8, 0x00 in both places.
  bytes[securityAt] = level;
  bytes[securityCopyAt] = level;

  // The fill covers the whole field, length byte included, so it has to come before the length and
  // the text or it would wipe them out.
  std::fill_n(bytes.begin() + nameFieldAt, nameFieldSize, nameFill);
  // The length byte holds what was kept, not what was given: a name of 40 letters is stored as 39,
  // 0x27. Without the cut its last letter would overwrite the '>' at byte 43.
  std::size_t nameKept = std::min(name.size(), nameCapacity);
  bytes[nameLengthAt] = static_cast<std::uint8_t>(nameKept);
  std::copy_n(name.begin(), nameKept, bytes.begin() + nameTextAt);

  std::fill_n(bytes.begin() + tagFieldAt, tagFieldSize, tagFill);
  // The same cut for the tag, 16 letters to 15 (0x0F). Here a longer copy would run past the end
  // of the record.
  std::size_t tagKept = std::min(tag.size(), tagCapacity);
  bytes[tagLengthAt] = static_cast<std::uint8_t>(tagKept);
  std::copy_n(tag.begin(), tagKept, bytes.begin() + tagTextAt);
  return bytes;
}

struct LayoutCase {
  const char* what;
  std::uint8_t level;
  std::string name;
  std::string tag;
  Bytes expected;  // written out byte by byte
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.what;
}

class RecordLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayout, PlacesEveryByteWhereTheRecordHasIt) {
  const LayoutCase& c = GetParam();
  Bytes bytes = laidOut(c.level, c.name, c.tag);
  // Compares byte by byte, so a failure lists each offset that differs and shows which field
  // moved.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    EXPECT_EQ(bytes[at], c.expected[at]) << "byte " << at;
  }
}

// In the first case the name ends at byte 15 and fill runs from 16 to 42; the tag ends at 119 with
// 8 blanks after it. In the second the final n and F are dropped, no fill is left, and m at byte
// 42 stands right before the '>'.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLayout,
    ::testing::Values(LayoutCase{"short name and tag",
                                 200,
                                 "General Chat",
                                 "GENERAL",
                                 {
                                     0xC8, 0x00, 0x01, 0x0C, 'G',  'e',  'n',  'e',   // 0-7
                                     'r',  'a',  'l',  ' ',  'C',  'h',  'a',  't',   // 8-15
                                     0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E,  // 16-23
                                     0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E,  // 24-31
                                     0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E,  // 32-39
                                     0x2E, 0x2E, 0x2E, 0x3E, 0x00, 0x00, 0x01, 0x01,  // 40-47
                                     0x3C, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00, 0x00,  // 48-55
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 56-63
                                     0xC8, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 64-71
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 72-79
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 80-87
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 88-95
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 96-103
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00,  // 104-111
                                     0x07, 'G',  'E',  'N',  'E',  'R',  'A',  'L',   // 112-119
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 120-127
                                 }},
                      LayoutCase{"name and tag one past what fits",
                                 7,
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn",
                                 "0123456789ABCDEF",
                                 {
                                     0x07, 0x00, 0x01, 0x27, 'A',  'B',  'C',  'D',   // 0-7
                                     'E',  'F',  'G',  'H',  'I',  'J',  'K',  'L',   // 8-15
                                     'M',  'N',  'O',  'P',  'Q',  'R',  'S',  'T',   // 16-23
                                     'U',  'V',  'W',  'X',  'Y',  'Z',  'a',  'b',   // 24-31
                                     'c',  'd',  'e',  'f',  'g',  'h',  'i',  'j',   // 32-39
                                     'k',  'l',  'm',  0x3E, 0x00, 0x00, 0x01, 0x01,  // 40-47
                                     0x3C, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00, 0x00,  // 48-55
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 56-63
                                     0x07, 0x00, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 64-71
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 72-79
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 80-87
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 88-95
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,  // 96-103
                                     0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00,  // 104-111
                                     0x0F, '0',  '1',  '2',  '3',  '4',  '5',  '6',   // 112-119
                                     '7',  '8',  '9',  'A',  'B',  'C',  'D',  'E',   // 120-127
                                 }}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, so blanks are
      // replaced: "short name and tag" becomes short_name_and_tag. A case text with other
      // punctuation would need more than this.
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
}  // namespace quillset
