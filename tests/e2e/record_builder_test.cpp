// The tests' record builder, which every test that writes a conference file relies on, held
// to a record written out byte by byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scenario_data.h"

namespace quillset::test {
namespace {

// "General Chat", tag "GENCHAT", security level 200, sixteen bytes a row.
const unsigned char generalChat[] = {
    0xC8, 0x00, 0x01, 0x0C, 'G',  'e',  'n',  'e',  'r',  'a',  'l',  ' ',  'C',  'h',  'a',  't',
    '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',
    '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '.',  '>',  0x00, 0x00, 0x01, 0x01,
    '<',  0x00, 0x00, 'c',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xC8, 0x00, ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
    ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
    ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  0x00, 0x00,
    0x07, 'G',  'E',  'N',  'C',  'H',  'A',  'T',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
};
static_assert(sizeof generalChat == 128);

TEST(RecordBuilder, LaysOutARecordByteForByte) {
  const std::string expected(reinterpret_cast<const char*>(generalChat), sizeof generalChat);
  EXPECT_EQ(conferenceRecord("General Chat", "GENCHAT", 200), expected);
}

// The fields at their edges: the length bytes and fills around full and over-long texts.
struct FieldCase {
  const char* name;
  std::string record;
  std::string nameField;  // bytes 3-42
  std::string tagField;   // bytes 112-127
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

class RecordFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RecordFields, HoldTheLengthTheTextAndTheFill) {
  const FieldCase& c = GetParam();
  ASSERT_EQ(c.record.size(), 128u);
  EXPECT_EQ(c.record.substr(3, 40), c.nameField);
  EXPECT_EQ(c.record.substr(112, 16), c.tagField);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, RecordFields,
    ::testing::Values(
        FieldCase{"FullFields", conferenceRecord(std::string(39, 'N'), std::string(15, 'T'), 0),
                  "\x27" + std::string(39, 'N'), "\x0F" + std::string(15, 'T')},
        FieldCase{"OverlongKeptToTheField",
                  conferenceRecord(std::string(45, 'N'), std::string(20, 'T'), 0),
                  "\x27" + std::string(39, 'N'), "\x0F" + std::string(15, 'T')},
        FieldCase{"ZeroFill", conferenceRecord("Main", "M", 200, '\0'),
                  std::string("\x04Main") + std::string(35, '\0'), "\x01M" + std::string(14, ' ')},
        FieldCase{"NameOnly", nameOnlyRecord("Main"),
                  std::string("\x04Main") + std::string(35, '.'), std::string(16, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
