// Where the program starts on the terminal, how its 25 rows sit on terminals of other sizes,
// and the refusal of a terminal too small for it.
#include <gtest/gtest.h>

#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

std::string shellLines(int count, int width = 0) {
  std::string text;
  for (int line = 1; line <= count; ++line) {
    std::string row = "shell line " + std::to_string(line);
    if (width > 0) {
      row.resize(static_cast<std::size_t>(width - 1), '.');
      row += '|';
    }
    text += row + "\r\n";
  }
  return text;
}

// Searches everything the program sent for the three private modes that switch to the alternate
// screen. The raw output is used because a switch that was undone again would leave no trace in
// the cells.
bool usesAlternateScreen(const std::string& output) {
  for (const char* mode : {"\x1b[?1049h", "\x1b[?1047h", "\x1b[?47h"})
    if (output.find(mode) != std::string::npos) return true;
  return false;
}

struct StartCase {
  const char* name;
  std::string shellOutput;
  // Both positions count from 1 and hold after any scrolling the program's start causes.
  int promptRow;
  int promptColumn;
  // The shell's text above the prompt and left of it, once the program has started.
  std::vector<std::string> rowsAbove;
  std::string leftOfPrompt;
  // Lets a failing parameterized test print the case's name instead of the struct's raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }
};

class StartPosition : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartPosition, FirstPromptGoesWhereTheShellLeftTheCursor) {
  TemporaryBbs directory;
  TerminalOptions options;
  options.shellOutput = GetParam().shellOutput;
  TerminalSession session(directory, options);
  const int row = GetParam().promptRow;
  const int column = GetParam().promptColumn;

  ASSERT_TRUE(session.waitForText(row, column, hubPrompt)) << session.describe();
  EXPECT_TRUE(shows(session, row, column, hubPrompt, {7, 0}));
  // One expected row for each row above the prompt, or the loop below would index past the end of
  // the vector; the fatal assertion stops the test first.
  ASSERT_EQ(GetParam().rowsAbove.size(), static_cast<std::size_t>(row - 1));
  for (int above = 1; above < row; ++above)
    EXPECT_EQ(session.rowText(above), GetParam().rowsAbove[static_cast<std::size_t>(above - 1)]);
  // With the prompt in column 3 this reads the two cells of "$ "; with the prompt in column 1 it
  // reads no cells and expects an empty string.
  EXPECT_EQ(session.text(row, 1, column - 1), GetParam().leftOfPrompt);
  // The line editor waits: its cursor stands after the prompt.
  ASSERT_TRUE(session.waitFor([&] {
    return session.cursorVisible() && session.cursorRow() == row &&
           session.cursorColumn() == column + static_cast<int>(hubPrompt.size());
  })) << session.describe();
  EXPECT_FALSE(usesAlternateScreen(session.output()));
}

// Both ends are included, and the text matches what shellLines writes without a width:
// shellRows(2, 24) gives the 23 rows that stand above a prompt on row 24.
std::vector<std::string> shellRows(int first, int last) {
  std::vector<std::string> rows;
  for (int line = first; line <= last; ++line) rows.push_back("shell line " + std::to_string(line));
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Shells, StartPosition,
    ::testing::Values(StartCase{"BelowTheShellsLines", shellLines(3), 4, 1, shellRows(1, 3), ""},
                      StartCase{"AfterAShellPromptOnTheSameRow", shellLines(2) + "$ ", 3, 3,
                                shellRows(1, 2), "$ "},
                      // From row 25 the print area scrolls once; the shell's text moves too.
                      StartCase{"OnTheBottomRow", shellLines(24), 24, 1, shellRows(2, 24), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CursorQuery, WithoutAnAnswerTheBottomRowIsAssumed) {
  TemporaryBbs directory;
  directory.write("HUB", hubList("HUB", "Hub", {{"1", "Only", "1", "ONLY"}}));
  TerminalOptions options;
  // The emulator keeps silent when asked for the cursor's place. The same default shell text gives
  // a prompt on row 4 when queries are answered, so finding it on row 24 shows the fallback at
  // work.
  options.answersQueries = false;
  TerminalSession session(directory, options);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(24, 1, hubPrompt)) << session.describe();
  // The offer must still come up on row 1: the assumed start row affects the first prompt, not
  // where the later screen is drawn.
  session.press(keys.script({"HUB", "<Enter>"}));
  EXPECT_TRUE(session.waitForText(1, 1, offer("Only", 1))) << session.describe();
}

TEST(Cursor, ShowsTheEditorsModeAndHidesWhileWaitingForAKey) {
  TemporaryBbs directory;
  directory.write("HUB", hubList("HUB", "Hub", {{"1", "Only", "1", "ONLY"}}));
  TerminalSession session(directory);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  ASSERT_TRUE(session.waitFor([&] {
    return session.cursorVisible() && session.cursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  })) << "overwrite mode: underline";
  session.press(keys.script({"<Ins>"}));
  // The shape is polled, since the emulator sees the change only after the program has read the
  // key and replied.
  ASSERT_TRUE(session.waitFor([&] {
    return session.cursorVisible() && session.cursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK;
  })) << "insert mode: block";
  session.press(keys.script({"HUB", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(1, 1, offer("Only", 1))) << session.describe();
  // The offer's text can arrive before the sequence that hides the cursor, so this waits as well.
  EXPECT_TRUE(session.waitFor([&] { return !session.cursorVisible(); }))
      << "hidden while the y/n key is awaited";
}

struct SizeCase {
  const char* name;
  int rows;
  int columns;
  int shellLineCount;
  int windowTop;  // the terminal row that shows the program's row 1
  friend std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.name; }
};

class TerminalSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TerminalSize, ErrorScreenLandsInTheWindow) {
  const SizeCase& size = GetParam();
  TemporaryBbs directory;
  TerminalOptions options;
  options.rows = size.rows;
  options.columns = size.columns;
  // Lines as wide as the terminal put text in every cell of the shell's rows, so both a missed
  // clear inside the window and a stray write outside it show up.
  options.shellOutput = shellLines(size.shellLineCount, size.columns);
  TerminalSession session(directory, options);
  KeyEncoder keys;
  const int top = size.windowTop;

  ASSERT_TRUE(session.waitForText(size.shellLineCount + 1, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"NOSUCHHUB", "<Enter>"}));
  // The screen is read only after the exit, when the farewell is complete. An unknown hub still
  // ends with status 0.
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();

  const auto& rows = errorScreen();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string row = rows[i];
    // Padding to 80 makes the blanks count too: dots left over from a shell line would fail the
    // comparison.
    row.resize(80, ' ');
    EXPECT_EQ(session.text(top + static_cast<int>(i), 1, 80), row) << session.describe();
  }
  // Rows above the window and columns right of it keep the shell's text.
  for (int row = 1; row < top; ++row)
    EXPECT_TRUE(session.showsText(row, 1, "shell line " + std::to_string(row))) << row;
  if (size.columns > 80) {
    // Only the case with 30 shell lines has any inside the window, on rows 16 to 30; with 3 lines
    // and the window at row 4 the loop does not run.
    for (int row = top; row <= size.shellLineCount; ++row)
      EXPECT_TRUE(session.showsText(row, size.columns, "|")) << row;
  }
  // Under the screen the cause and what the run did, in the shell's scrollback, and the cursor
  // after them.
  EXPECT_TRUE(session.showsText(top + 10, 1, unknownHubCause[0])) << session.describe();
  EXPECT_TRUE(session.showsText(top + 11, 1, unknownHubCause[1])) << session.describe();
  EXPECT_TRUE(session.showsText(top + 12, 1, unknownHubSummary[0])) << session.describe();
  EXPECT_TRUE(session.showsText(top + 13, 1, unknownHubSummary[1])) << session.describe();
  // The window's 25th row is top + 24. On 24 rows the terminal ends first, so the range is 15 to
  // 24; with the window at row 16 it is 30 to 40.
  for (int row = top + 14; row <= std::min(size.rows, top + 24); ++row)
    EXPECT_EQ(session.text(row, 1, 80), std::string(80, ' ')) << "cleared row " << row;
  EXPECT_EQ(session.cursorRow(), top + 14);
  EXPECT_EQ(session.cursorColumn(), 1);
  EXPECT_TRUE(leftTerminalSane(session));
}

// On 40 rows, 3 shell lines put the prompt on row 4, where 25 rows still fit, so the window starts
// there. After 30 lines the prompt is on row 31, too low, and the window starts at 40 - 25 + 1 =
// 16.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TerminalSize,
    ::testing::Values(SizeCase{"Rows24", 24, 80, 3, 1}, SizeCase{"Rows25", 25, 80, 3, 1},
                      SizeCase{"Wide120By40CursorNearTheTop", 40, 120, 3, 4},
                      // Fewer than 25 rows below the cursor: the window is the bottom 25.
                      SizeCase{"Wide120By40CursorNearTheBottom", 40, 120, 30, 16}),
    [](const auto& info) { return std::string(info.param.name); });

struct SmallCase {
  const char* name;
  int rows;
  int columns;
  friend std::ostream& operator<<(std::ostream& out, const SmallCase& c) { return out << c.name; }
};

class TooSmall : public ::testing::TestWithParam<SmallCase> {};

TEST_P(TooSmall, RefusedBeforeAnythingIsTouched) {
  TemporaryBbs directory;
  const std::string oldCopy = hubList("OLD", "Old", {{"1", "Stale", "1", "OLD"}});
  // Written before the start, so that the comparison after the exit can tell an untouched file
  // from a rewritten one.
  directory.write("TOLVANE.ADD", oldCopy);
  TerminalOptions options;
  options.rows = GetParam().rows;
  options.columns = GetParam().columns;
  TerminalSession session(directory, options);

  ASSERT_EQ(session.waitForExit(), exitedWith(1)) << session.describe();
  // The whole set is compared, so any further file would fail the test; the lock file is the one
  // addition a refused run leaves.
  EXPECT_EQ(directory.names(), (std::set<std::string>{".quillset.lock", "TOLVANE.ADD"}));
  EXPECT_EQ(directory.read("TOLVANE.ADD"), oldCopy);
  EXPECT_NE(session.rowText(4), "") << "a message says why";
  EXPECT_TRUE(session.showsText(3, 1, "quillset")) << "the shell's text stays";
  EXPECT_TRUE(leftTerminalSane(session));
}

// The first two cases miss one limit by one and meet the other, so each limit is tested alone; the
// Rows24 case above shows that 24 by 80 itself is accepted.
INSTANTIATE_TEST_SUITE_P(Sizes, TooSmall,
                         ::testing::Values(SmallCase{"Columns79", 25, 79},
                                           SmallCase{"Rows23", 23, 80},
                                           SmallCase{"Columns40Rows12", 12, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
