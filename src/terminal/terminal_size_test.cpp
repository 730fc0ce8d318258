/*
 * Runs both window functions over tables of cases, each giving a terminal height, a cursor row or
 * former top, and the top row expected.
 */
#include "terminal/terminal_size.h"

#include <gtest/gtest.h>

namespace quillset {
namespace {

struct WindowCase {
  int terminalRows;
  int cursorRow;
  int top;
};

class WindowMapping : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowMapping, TopFollowsTheShellsCursor) {
  EXPECT_EQ(windowTopFor(GetParam().terminalRows, GetParam().cursorRow), GetParam().top);
}

// With a 25-row screen, 40 terminal rows leave 40 - 25 + 1 = 16 as the lowest top, so cursor rows
// 17 and 40 both give 16. Cursor row 99 in 60 rows is first clamped to 60, and the top then to 36.
INSTANTIATE_TEST_SUITE_P(Terminals, WindowMapping,
                         ::testing::Values(WindowCase{25, 1, 1}, WindowCase{25, 12, 1},
                                           WindowCase{25, 25, 1}, WindowCase{24, 24, 1},
                                           WindowCase{24, 3, 1}, WindowCase{26, 2, 2},
                                           WindowCase{26, 3, 2}, WindowCase{40, 1, 1},
                                           WindowCase{40, 16, 16}, WindowCase{40, 17, 16},
                                           WindowCase{40, 40, 16}, WindowCase{60, 30, 30},
                                           WindowCase{60, 99, 36}));

struct ResizeCase {
  int top;
  int terminalRows;
  int newTop;
};

class WindowResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResize, KeepsItsPlaceUnlessTheTerminalGotTooShort) {
  EXPECT_EQ(windowTopAfterResize(GetParam().top, GetParam().terminalRows), GetParam().newTop);
}

// From top 16, a terminal of 30 rows allows no top below row 6, so the window moves up. At 29 rows
// the limit is 5, and a top of 5 just stays.
INSTANTIATE_TEST_SUITE_P(Terminals, WindowResize,
                         ::testing::Values(ResizeCase{16, 40, 16}, ResizeCase{16, 60, 16},
                                           ResizeCase{16, 30, 6}, ResizeCase{16, 25, 1},
                                           ResizeCase{16, 24, 1}, ResizeCase{1, 20, 1},
                                           ResizeCase{5, 29, 5}));

}  // namespace
}  // namespace quillset
