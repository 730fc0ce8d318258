// The error screen on a real terminal: rows, colours, the bell, where the shell goes on.
#include <gtest/gtest.h>

#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// The parameter is the TERM value the program is started with; rows and colours must come out the
// same for each.
class ErrorScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(ErrorScreen, RowsColoursAndBellOnTheTerminal) {
  TemporaryBbs directory;
  directory.write("TOLVANE.ADD", hubList("OLD", "Old", {{"1", "Stale", "1", "OLD"}}));
  TerminalOptions options;
  options.term = GetParam();
  TerminalSession session(directory, options);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"NOSUCHHUB", "<Enter>"}));
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();

  const auto& rows = errorScreen();
  const Colours title{31, 0};  // blinking bright white
  const Colours white{15, 0};
  const Colours causes{13, 0};   // light magenta
  const Colours contact{10, 0};  // light green
  const Colours rowColours[] = {title,  white,  white,  white,  causes,
                                causes, causes, causes, causes, contact};
  for (int row = 1; row <= 10; ++row)
    EXPECT_TRUE(
        showsRow(session, row, rows[static_cast<std::size_t>(row - 1)], rowColours[row - 1]));
  // Under the screen the cause and what the run did, in the terminal's own colours once it is
  // given back, then the cursor for the shell. The clear took the colour current at the
  // failure: the prompt's 7 on 0.
  EXPECT_TRUE(session.showsText(11, 1, unknownHubCause[0])) << session.describe();
  EXPECT_TRUE(session.showsText(12, 1, unknownHubCause[1])) << session.describe();
  EXPECT_TRUE(session.showsText(13, 1, unknownHubSummary[0])) << session.describe();
  EXPECT_TRUE(session.showsText(14, 1, unknownHubSummary[1])) << session.describe();
  for (int row = 15; row <= 25; ++row) EXPECT_TRUE(showsRow(session, row, "", {7, 0}));
  EXPECT_GE(session.bells(), 1);
  EXPECT_EQ(session.cursorRow(), 15);
  EXPECT_EQ(session.cursorColumn(), 1);
  EXPECT_FALSE(directory.exists("TOLVANE.ADD"));
  EXPECT_EQ(directory.read("SFMCONF.DAT"), "");
  EXPECT_TRUE(leftTerminalSane(session));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ErrorScreen,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color",
                                           "tmux-256color", "rxvt-unicode-256color"),
                         [](const auto& info) {
                           // Googletest does not accept a dash in a test name, so "xterm-256color"
                           // becomes "xterm_256color".
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace quillset::test
