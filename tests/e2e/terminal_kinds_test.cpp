// The terminals a sysop reaches the BBS machine with, each as it parses the start-up's
// questions; the window kept inside the terminal and the terminal's rows kept in order
// whatever it does on a resize.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// As a row's text reads, without its trailing blanks.
const std::string promptRow = hubPrompt.substr(0, hubPrompt.size() - 1);

struct KindCase {
  const char* name;
  TerminalKind kind;
  bool styleAsked;  // the device control string is sent
  bool modesAsked;
  friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }
};

class TerminalKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(TerminalKinds, TheFirstPromptRowReadsThePromptAlone) {
  const KindCase& c = GetParam();
  TemporaryBbs directory;
  TerminalOptions options;
  options.kind = c.kind;
  TerminalSession session(directory, options);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  EXPECT_EQ(session.rowText(4), promptRow) << session.describe();
  for (int row = 5; row <= session.rows(); ++row)
    EXPECT_EQ(session.rowText(row), "") << "row " << row << "\n" << session.describe();
  EXPECT_EQ(session.output().find("\x1bP") != std::string::npos, c.styleAsked);
  EXPECT_EQ(session.output().find("$p") != std::string::npos, c.modesAsked);
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value()) << session.describe();
  EXPECT_TRUE(sameTerminalSettings(session.shellSettings(), session.terminalSettings()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, TerminalKinds,
                         ::testing::Values(KindCase{"Vt420", TerminalKind::vt420, true, true},
                                           KindCase{"PuTTY", TerminalKind::putty, false, false},
                                           KindCase{"Vt102", TerminalKind::vt102, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string numberedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "line " + std::to_string(line) + "\r\n";
  return text;
}

// What the terminal holds, scrollback and screen, of the shell's numbered lines.
std::vector<std::string> shellLinesKept(const TerminalSession& session) {
  std::vector<std::string> kept;
  std::vector<std::string> rows = session.scrollbackText();
  for (int row = 1; row <= session.rows(); ++row) rows.push_back(session.rowText(row));
  for (const std::string& row : rows)
    if (row.starts_with("line ")) kept.push_back(row);
  return kept;
}

// Started on the bottom row, the program's first scroll moves the shell's lines up into the
// scrollback, as the shell's own output does, rather than deleting one of them.
TEST(FirstScroll, KeepsEveryLineOfTheShell) {
  TemporaryBbs directory;
  TerminalOptions options;
  options.rows = 40;
  options.shellOutput = numberedLines(60);
  TerminalSession session(directory, options);
  ASSERT_TRUE(session.waitFor([&] { return session.showsText(39, 1, hubPrompt); }))
      << session.describe();
  std::vector<std::string> expected;
  for (int line = 1; line <= 60; ++line) expected.push_back("line " + std::to_string(line));
  EXPECT_EQ(shellLinesKept(session), expected) << session.describe();
  EXPECT_EQ(session.rowText(40), "") << "the status row under the prompt";
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value());
}

bool showsAnywhere(const TerminalSession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row)
    if (session.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

// A terminal that shrinks moves its text up; one that then grows without bringing the rows
// back (st, kitty) leaves the cursor high: the window still starts on the first row, so the
// screens after the first clear are wholly in view.
TEST(WindowInsideTheTerminal, AfterAShrinkAndAGrowThatBringsNothingBack) {
  TemporaryBbs directory;
  directory.write("RIVULET", rivuletList);
  TerminalOptions options;
  options.shellOutput = numberedLines(30);
  TerminalSession session(directory, options);
  ASSERT_TRUE(session.waitFor([&] { return showsAnywhere(session, promptRow); }))
      << session.describe();
  session.send("RIV");
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.resize(20, 60);
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.resize(25, 80, false);
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  ASSERT_TRUE(session.waitFor([&] { return showsAnywhere(session, hubPrompt + "RIV"); }))
      << session.describe();
  EXPECT_EQ(session.rowText(session.cursorRow()), hubPrompt + "RIV") << session.describe();
  session.send("ULET\r");
  ASSERT_TRUE(session.waitFor([&] { return showsAnywhere(session, "? (y/n)"); }))
      << session.describe();
  EXPECT_TRUE(showsAnywhere(session, offer("General Chat", 1).substr(0, 30))) << session.describe();
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value());
}

// Once the screen was cleared, a terminal that grows (a multiplexer, or one that brings the
// shell's rows back from its scrollback) shows nothing but the window's rows.
TEST(WindowInsideTheTerminal, AGrownTerminalShowsNothingOutsideTheWindow) {
  TemporaryBbs directory;
  directory.write("RIVULET", rivuletList);
  TerminalOptions options;
  options.shellOutput = numberedLines(40);
  TerminalSession session(directory, options);
  ASSERT_TRUE(session.waitFor([&] { return showsAnywhere(session, promptRow); }))
      << session.describe();
  session.send("RIVULET\r");
  ASSERT_TRUE(session.waitFor([&] { return showsAnywhere(session, "? (y/n)"); }))
      << session.describe();
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.resize(35, 100);
  // What a multiplexer leaves there: its re-wrapped copies of earlier rows.
  session.shellWrites("\x1b[30;1Hline 12 again\x1b[5;90Hline 5 again");
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  auto outsideIsEmpty = [&] {
    for (int row = 1; row <= session.rows(); ++row) {
      std::string text = session.rowText(row);
      if (row > 25 ? !text.empty() : text.size() > 80) return false;
    }
    return true;
  };
  EXPECT_TRUE(session.waitFor(outsideIsEmpty)) << session.describe();
  EXPECT_TRUE(showsAnywhere(session, "? (y/n)")) << session.describe();
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value());
}

}  // namespace
}  // namespace quillset::test
