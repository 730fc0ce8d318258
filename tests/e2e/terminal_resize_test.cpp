// Resizes and a continue before the screen is first cleared, while the program's first lines
// stand among the shell's: the prompt and its echo are painted again where the terminal moved
// them, once; a window too small for the screen gets a notice until the size comes back, and
// the keys typed meanwhile count.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "key_encoder.h"
#include "scenario_data.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

const std::string sizeNotice = "QuillSet needs at least 80 columns and 24 rows";
// As a row's text reads, without its trailing blanks.
const std::string promptStart = hubPrompt.substr(0, hubPrompt.size() - 1);

// The shell's history fills the window and more, so a taller window shows older lines.
std::string history() {
  std::string text;
  for (int line = 1; line <= 40; ++line) text += "shell line " + std::to_string(line) + "\r\n";
  return text;
}

std::vector<int> rowsShowing(const TerminalSession& session, const std::string& text) {
  std::vector<int> rows;
  for (int row = 1; row <= session.rows(); ++row)
    if (session.rowText(row).find(text) != std::string::npos) rows.push_back(row);
  return rows;
}

// One prompt with `echo`, on the cursor's row, right under the shell's last line; no notice.
::testing::AssertionResult promptOnceUnderTheShell(const TerminalSession& session,
                                                   const std::string& echo,
                                                   const std::string& lastShellLine) {
  std::vector<int> prompts = rowsShowing(session, promptStart);
  if (prompts.size() != 1)
    return ::testing::AssertionFailure() << prompts.size() << " prompts\n" << session.describe();
  int row = prompts[0];
  if (session.rowText(row) != (echo.empty() ? promptStart : hubPrompt + echo))
    return ::testing::AssertionFailure() << "row " << row << " shows the wrong echo\n"
                                         << session.describe();
  if (session.cursorRow() != row)
    return ::testing::AssertionFailure() << "the cursor is elsewhere\n" << session.describe();
  if (row < 2 || session.rowText(row - 1) != lastShellLine)
    return ::testing::AssertionFailure() << "the shell's lines moved\n" << session.describe();
  if (!rowsShowing(session, sizeNotice).empty())
    return ::testing::AssertionFailure() << "the notice stayed\n" << session.describe();
  return ::testing::AssertionSuccess();
}

struct Size {
  int rows;
  int columns;
};

struct ResizeCase {
  const char* name;
  std::vector<Size> sizes;  // one after the other, the last one large enough
  bool tooSmallOnTheWay;
  friend void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }
};

class InlineResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(InlineResize, RepaintsThePromptOnceWhereTheTerminalMovedIt) {
  const ResizeCase& c = GetParam();
  TemporaryBbs directory;
  TerminalOptions options;
  options.shellOutput = history();
  TerminalSession session(directory, options);
  auto promptShown = [&] { return !rowsShowing(session, promptStart).empty(); };
  ASSERT_TRUE(session.waitFor(promptShown)) << session.describe();
  session.send("RIV");
  ASSERT_TRUE(session.waitFor([&] { return !rowsShowing(session, "RIV").empty(); }))
      << session.describe();
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();

  std::string typed = "RIV";
  for (const Size& size : c.sizes) {
    session.resize(size.rows, size.columns);
    bool small = size.rows < 24 || size.columns < 80;
    if (small) {
      ASSERT_TRUE(session.waitFor([&] { return !rowsShowing(session, sizeNotice).empty(); }))
          << session.describe();
      // Typed while the notice shows: kept for when the window is large enough again.
      session.send("U");
      typed += "U";
      ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
    } else {
      ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
      ASSERT_TRUE(session.waitFor([&] {
        return promptOnceUnderTheShell(session, typed, "shell line 40");
      })) << session.describe();
    }
  }
  EXPECT_TRUE(promptOnceUnderTheShell(session, typed, "shell line 40"));
  EXPECT_EQ(c.tooSmallOnTheWay, typed.size() > 3);
  session.signal(SIGTERM);
  EXPECT_TRUE(session.waitForExit().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, InlineResize,
    ::testing::Values(ResizeCase{"Grow", {{35, 80}}, false},
                      ResizeCase{"GrowWider", {{40, 120}}, false},
                      ResizeCase{"GrowThenBack", {{35, 80}, {25, 80}}, false},
                      ResizeCase{"ShrinkBelowAndReturn", {{20, 70}, {25, 80}}, true},
                      ResizeCase{"GrowShrinkBelowAndReturn", {{35, 80}, {18, 60}, {25, 80}}, true},
                      ResizeCase{
                          "TooNarrowThenTooShortThenBack", {{25, 60}, {20, 80}, {30, 90}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Back from a stop the shell has printed its lines: the prompt goes under them, and the line
// from before the stop stays above them as the shell's history. The window's last row stays
// on the terminal: the prompt's line is the one above it.
TEST(InlineContinue, PaintsThePromptWhereTheShellLeftTheCursor) {
  TemporaryBbs directory;
  TerminalOptions options;
  options.shellOutput = history();
  TerminalSession session(directory, options);
  ASSERT_TRUE(session.waitFor([&] { return !rowsShowing(session, promptStart).empty(); }))
      << session.describe();
  session.send("OAK");
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.shellWrites("\r\n[1]+  Stopped                 quillset\r\n$ fg\r\n");
  session.signal(SIGCONT);
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  auto underTheShell = [&] {
    int row = session.cursorRow();
    return row == session.rows() - 1 && session.rowText(row) == hubPrompt + "OAK" &&
           session.rowText(row - 1) == "$ fg" &&
           session.rowText(row - 2) == "[1]+  Stopped                 quillset" &&
           rowsShowing(session, promptStart).size() == 2;
  };
  ASSERT_TRUE(session.waitFor(underTheShell)) << session.describe();
  session.signal(SIGTERM);
  EXPECT_TRUE(session.waitForExit().has_value());
}

}  // namespace
}  // namespace quillset::test
