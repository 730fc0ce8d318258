/*
 * Checks which line of a hub list is reported as the first to end in LF alone, and the message
 * built from that line's number. A table of byte strings drives the first test, with no value
 * expected where no such line exists, and the second test pins both wordings of the message.
 */
#include "conferences/hub_list_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace quillset {
namespace {

struct LoneLfCase {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> line;
};

void PrintTo(const LoneLfCase& c, std::ostream* out) {
  *out << c.name;
}

class FirstLoneLfLine : public ::testing::TestWithParam<LoneLfCase> {};

TEST_P(FirstLoneLfLine, NamesTheFirstLineThatEndsInLfAmongCrLfLines) {
  const std::optional<std::size_t> line = firstLoneLfLine(StringListBytes(GetParam().bytes));
  EXPECT_EQ(line, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLoneLfLine,
    ::testing::Values(LoneLfCase{"CrLfThroughout", "H\r\nT\r\n1,A,1,A\r\n", std::nullopt},
                      LoneLfCase{"LfThroughout", "H\nT\n1,A,1,A\n", std::nullopt},
                      LoneLfCase{"AppendedWithLf", "H\r\nT\r\n1,A,1,A\r\n1,B,2,B\n1,C,3,C\n", 4},
                      LoneLfCase{"LfFirstThenCrLf", "H\nT\r\n1,A,1,A\r\n", 1},
                      // A lone CR ends a line too, so the LF after it is counted on the next.
                      LoneLfCase{"AfterALoneCr", "H\rT\r\n1,A,1,A\n", 3},
                      LoneLfCase{"NoLineEndAtAll", "H", std::nullopt},
                      LoneLfCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoneLfLineText, SaysWhichLinesNeedCrLf) {
  // The last good line is the one before: 13 - 1 = 12.
  EXPECT_EQ(loneLfLineText(13),
            "line 13 ends in LF alone: the lines appended after line 12 need CR LF");
  EXPECT_EQ(loneLfLineText(1), "line 1 ends in LF alone: the list's lines need CR LF");
}

}  // namespace
}  // namespace quillset
