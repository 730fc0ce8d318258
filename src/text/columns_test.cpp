/*
 * Checks both alignments of the same text and width together, so that they agree on when to pad
 * and when to leave the text alone.
 */
#include "text/columns.h"

#include <gtest/gtest.h>

#include <string>

namespace quillset {
namespace {

struct ColumnCase {
  const char* name;
  std::string text;
  std::size_t width;
  std::string right;
  std::string left;
};

void PrintTo(const ColumnCase& c, std::ostream* out) {
  *out << c.name;
}

class Columns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(Columns, PadToTheWidthAndNeverCut) {
  EXPECT_EQ(rightAligned(GetParam().text, GetParam().width), GetParam().right);
  EXPECT_EQ(leftAligned(GetParam().text, GetParam().width), GetParam().left);
}

// "12" in a width of 4 gets two blanks, on the left or the right. At or beyond the full width both
// results equal the text, and an empty text becomes blanks alone.
INSTANTIATE_TEST_SUITE_P(Cases, Columns,
                         ::testing::Values(ColumnCase{"Shorter", "12", 4, "  12", "12  "},
                                           ColumnCase{"Exact", "Conf", 4, "Conf", "Conf"},
                                           ColumnCase{"LongerStaysWhole", "12345", 4, "12345",
                                                      "12345"},
                                           ColumnCase{"Empty", "", 3, "   ", "   "},
                                           ColumnCase{"NoWidth", "x", 0, "x", "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
