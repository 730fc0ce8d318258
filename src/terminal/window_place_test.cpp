/*
 * Checks where the window's top row lands for a given cursor row and after a resize. Each table
 * row becomes a test named from its inputs, and the PrintTo functions word a case for the failure
 * message.
 */
#include "terminal/window_place.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillset {
namespace {

struct WindowCase {
  int terminalRows;
  int cursorRow;
  int top;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const WindowCase& c, std::ostream* out) {
  *out << c.terminalRows << " rows, cursor on row " << c.cursorRow << ": window from row " << c.top;
}

class WindowMapping : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowMapping, TopFollowsTheShellsCursor) {
  EXPECT_EQ(windowTopFor(GetParam().terminalRows, GetParam().cursorRow), GetParam().top);
}

// The cases sit on both sides of each limit: 24 and 25 rows always give 1, while 26 rows allow a
// top of 2 at most, so cursor row 3 still gives 2.
INSTANTIATE_TEST_SUITE_P(Terminals, WindowMapping,
                         ::testing::Values(WindowCase{25, 1, 1}, WindowCase{25, 12, 1},
                                           WindowCase{25, 25, 1}, WindowCase{24, 24, 1},
                                           WindowCase{24, 3, 1}, WindowCase{26, 2, 2},
                                           WindowCase{26, 3, 2}, WindowCase{40, 1, 1},
                                           WindowCase{40, 16, 16}, WindowCase{40, 17, 16},
                                           WindowCase{40, 40, 16}, WindowCase{60, 30, 30},
                                           WindowCase{60, 99, 36}),
                         [](const auto& info) {
                           // Test names must be unique within the suite, so two cases may not
                           // share both terminal height and cursor row.
                           return "rows" + std::to_string(info.param.terminalRows) + "_cursorRow" +
                                  std::to_string(info.param.cursorRow);
                         });

struct ResizeCase {
  int top;
  int terminalRows;
  int newTop;
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
  *out << "window from row " << c.top << " in " << c.terminalRows << " rows: from row " << c.newTop;
}

class WindowResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResize, KeepsItsPlaceUnlessTheTerminalGotTooShort) {
  EXPECT_EQ(windowTopAfterResize(GetParam().top, GetParam().terminalRows), GetParam().newTop);
}

// Tops are kept while 25 rows still fit below them: 16 stays in 40 rows, but 30 rows bring it to
// 30 - 25 + 1 = 6. A taller terminal does not move the window either.
INSTANTIATE_TEST_SUITE_P(Terminals, WindowResize,
                         ::testing::Values(ResizeCase{16, 40, 16}, ResizeCase{16, 60, 16},
                                           ResizeCase{16, 30, 6}, ResizeCase{16, 25, 1},
                                           ResizeCase{16, 24, 1}, ResizeCase{1, 20, 1},
                                           ResizeCase{5, 29, 5}),
                         [](const auto& info) {
                           // The expected top is left out of the name, so the top and the height
                           // together must differ from case to case.
                           return "top" + std::to_string(info.param.top) + "_rows" +
                                  std::to_string(info.param.terminalRows);
                         });

}  // namespace
}  // namespace quillset
