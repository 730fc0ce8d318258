#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "terminal_session.h"

namespace quillset::test {

// A colour pair as the program sets it: foreground 0-31 (16-31 blinking), background 0-15.
struct Colours {
  int foreground;
  int background;
};

// `text` at row, column: every glyph; for every cell that is not a blank, the colours and
// the blink; for blanks the background only, since nothing else of a blank can be seen.
::testing::AssertionResult shows(const TerminalSession& session, int row, int column,
                                 std::string_view text, Colours colours);

// The whole row: `text` from column 1 and blanks after it.
::testing::AssertionResult showsRow(const TerminalSession& session, int row, std::string_view text,
                                    Colours colours);

// After the program has gone: the shell's terminal settings, a visible cursor of the usual
// shape, and output that follows lands in the terminal's own colours, wraps at the right
// margin and scrolls the whole screen.
::testing::AssertionResult leftTerminalSane(TerminalSession& session);

}  // namespace quillset::test
