// The harness checked against a plain shell, so that a failing scenario points at the
// program and not at the emulator glue.
#include <gtest/gtest.h>

#include "case_name.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Runs small shell commands in place of the program and checks what TerminalSession reports about
// them. shellRunning hands the command to /bin/sh -c and empties the runner; each test opens a
// session on a fresh directory, waits for text or for the exit, then reads back cells, a reply
// file or the state the terminal was left in. Output starts at row 4, column 1, so the screen
// checks look there.
TerminalOptions shellRunning(const std::string& command) {
  TerminalOptions options;
  options.program = "/bin/sh";
  options.runner.clear();
  options.arguments = {"-c", command};
  return options;
}

TEST(Harness, ReadsGlyphsColoursAndBlinkBackInPcTerms) {
  TemporaryBbs directory;
  // Blinking bright white on black, blue on red, light magenta, then the square.
  TerminalSession session(
      directory,
      shellRunning(R"(printf '\033[5;97;40mA\033[0;34;41mB\033[0;95mC\342\226\240\033[0m')"));
  ASSERT_TRUE(session.waitForExit());
  // Blink adds 16 to the foreground, so bright white 15 reads as 31.
  EXPECT_TRUE(shows(session, 4, 1, "A", {31, 0}));
  // PC numbering has blue 1 and red 4, the reverse of the 4 and 1 in the codes 34 and 41.
  EXPECT_TRUE(shows(session, 4, 2, "B", {1, 4}));
  EXPECT_TRUE(shows(session, 4, 3, "C\xFE", {13, 0}));
  EXPECT_FALSE(shows(session, 4, 2, "B", {4, 1}));
}

TEST(Harness, SeesEveryFrameEvenWhenSeveralArriveTogether) {
  TemporaryBbs directory;
  // Three frames in one write: the middle one is on the screen for no time at all.
  TerminalSession session(directory,
                          shellRunning(R"(printf '\033[?2026hA\033[?2026l\033[?2026h\rB\033[?2026l)"
                                       R"(\033[?2026h\rC\033[?2026l')"));
  // Each carriage return puts the next letter over the last, so B must be found in a frame that C
  // has already replaced.
  EXPECT_TRUE(session.waitForText(4, 1, "B")) << session.describe();
  ASSERT_TRUE(session.waitForExit());
  EXPECT_TRUE(session.showsText(4, 1, "C")) << session.describe();
}

TEST(Harness, AnswersTheCursorQueryWhereTheShellLeftTheCursor) {
  TemporaryBbs directory;
  // Raw mode lets dd read the reply without waiting for a line end; count=6 is its exact length:
  // ESC, [, 4, ;, 1 and R.
  TerminalSession session(directory,
                          shellRunning("stty raw -echo; printf '\\033[6n'; "
                                       "dd bs=1 count=6 2>/dev/null > reply; stty sane"));
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
  EXPECT_EQ(directory.read("reply"), "\x1b[4;1R");
}

struct SettingsCase {
  const char* command;
  bool sane;
  friend std::ostream& operator<<(std::ostream& out, const SettingsCase& c) {
    return out << c.command;
  }
};

class HarnessSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(HarnessSettings, NoticesATerminalLeftRaw) {
  TemporaryBbs directory;
  TerminalSession session(directory, shellRunning(GetParam().command));
  ASSERT_TRUE(session.waitForExit());
  auto sane = leftTerminalSane(session);
  EXPECT_EQ(static_cast<bool>(sane), GetParam().sane) << sane.message();
}

// Plain true is the control that changes nothing; the others leave behind raw mode, a hidden
// cursor, no wrapping, scroll margins or blink.
INSTANTIATE_TEST_SUITE_P(Commands, HarnessSettings,
                         ::testing::Values(SettingsCase{"true", true},
                                           SettingsCase{"stty raw -echo", false},
                                           SettingsCase{"printf '\\033[?25l'", false},
                                           SettingsCase{"printf '\\033[?7l'", false},
                                           SettingsCase{"printf '\\033[1;24r'", false},
                                           SettingsCase{"printf '\\033[5m'", false}),
                         [](const auto& info) { return caseName(info.param.command); });

}  // namespace
}  // namespace quillset::test
