/*
 * Checks the list texts at their edges: no items, exactly as many as may be shown, one more than
 * that, and none shown at all.
 */
#include "text/capped_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillset {
namespace {

struct CappedCase {
  const char* name;
  std::vector<std::int32_t> numbers;
  std::size_t mostShown;
  std::string text;
};

// Prints the case's name in a failure message instead of the bytes of the struct.
void PrintTo(const CappedCase& c, std::ostream* out) {
  *out << c.name;
}

class CappedNumberList : public ::testing::TestWithParam<CappedCase> {};

TEST_P(CappedNumberList, ShowsTheFirstFewAndCountsTheRest) {
  EXPECT_EQ(cappedNumberList(GetParam().numbers, GetParam().mostShown), GetParam().text);
}

// The rest is counted from the full list: 15 numbers with 3 shown leave 12. With a limit of 0 the
// text is the count alone and keeps its leading blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, CappedNumberList,
    ::testing::Values(CappedCase{"None", {}, 3, ""}, CappedCase{"One", {2}, 3, "#2"},
                      CappedCase{"AsManyAsShown", {2, 4, 7}, 3, "#2, #4, #7"},
                      CappedCase{"OneMore", {2, 4, 7, 9}, 3, "#2, #4, #7 and 1 more"},
                      CappedCase{"ManyMore",
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                                 3,
                                 "#1, #2, #3 and 12 more"},
                      CappedCase{"NoneShown", {5, 6}, 0, " and 2 more"}),
    [](const auto& info) { return std::string(info.param.name); });

// Items holding commas of their own go through unchanged. The limit of 4 equals the number of
// items, so no count follows.
TEST(CappedList, JoinsItemsAsGiven) {
  const std::vector<std::string> items = {"Music (#11)", "Chat (#2, #4)", "Retro (#9)",
                                          "Games (#12)"};
  EXPECT_EQ(cappedList(items, 3), "Music (#11), Chat (#2, #4), Retro (#9) and 1 more");
  EXPECT_EQ(cappedList(items, 4), "Music (#11), Chat (#2, #4), Retro (#9), Games (#12)");
  EXPECT_EQ(andMore(4, 4), "");
}

// Goes from no items to three, since the comma first appears at three.
TEST(SpokenList, JoinsTheLastWithAnd) {
  EXPECT_EQ(spokenList({}), "");
  EXPECT_EQ(spokenList({"2"}), "2");
  EXPECT_EQ(spokenList({"2", "11"}), "2 and 11");
  EXPECT_EQ(spokenList({"2", "5", "11"}), "2, 5 and 11");
}

}  // namespace
}  // namespace quillset
