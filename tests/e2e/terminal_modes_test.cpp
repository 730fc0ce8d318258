// The terminal as the program leaves it and uses it: the modes set at start come back at
// every end, keys typed before a break are shown before it, and on a terminal wider than 80
// columns the cells right of the screen keep what the shell left there.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <regex>

#include "key_encoder.h"
#include "pipe_run.h"
#include "process_state.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Searched for as one unbroken string, so the program has to write the three sequences in this
// order with nothing between them: application cursor keys, application keypad, and xterm's mode
// 1036 for the Meta key. modesOff undoes the same three in the same order.
constexpr std::string_view modesOn = "\x1b[?1h\x1b=\x1b[?1036h";
constexpr std::string_view modesOff = "\x1b[?1l\x1b>\x1b[?1036l";

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Every setting of the modes is followed by their reset, and the last reset comes before
// the last cursor placement.
::testing::AssertionResult modesPutBack(const std::string& output) {
  // With the last setting before the last reset, no earlier setting can lack a reset after it. A
  // stop and continue writes set, reset, set, reset, and searching from the end compares the
  // second pair.
  auto on = output.rfind(modesOn);
  auto off = output.rfind(modesOff);
  if (on == std::string::npos) return ::testing::AssertionFailure() << "modes never set";
  if (off == std::string::npos || off < on)
    return ::testing::AssertionFailure() << "modes not put back after the last setting";
  static const std::regex placement("\x1b\\[[0-9]+;[0-9]+H");
  // The search begins at the reset, so a cursor placement written earlier does not count.
  if (!std::regex_search(output.begin() + static_cast<std::ptrdiff_t>(off), output.end(),
                         placement))
    return ::testing::AssertionFailure() << "no cursor placement after the modes";
  if (output.find("\x1b[?1036s") != std::string::npos ||
      output.find("\x1b[?1036r") != std::string::npos)
    return ::testing::AssertionFailure() << "xterm's save and restore pair used";
  return ::testing::AssertionSuccess();
}

struct EndCase {
  const char* name;
  std::function<void(TerminalSession&, KeyEncoder&)> end;
  bool asJob = false;  // under a job-control shell, where a stop takes effect
  friend std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }
};

// Keys pressed during the pause before the break's wait for any key are thrown away, so the
// key goes in once the program sits in that wait.
void pressAnyKeyWhenAsked(TerminalSession& session, KeyEncoder& keys) {
  ASSERT_TRUE(session.waitFor([&] {
    for (int row = 1; row <= session.rows(); ++row)
      if (session.rowText(row) == hitAnyKey) return true;
    return false;
  })) << session.describe();
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.press({keys.character('x')});
}

const EndCase endCases[] = {
    {"ErrorScreen",
     [](TerminalSession& session, KeyEncoder& keys) {
       session.press(keys.script({"NOSUCHHUB", "<Enter>"}));
     }},
    {"Break",
     [](TerminalSession& session, KeyEncoder& keys) {
       session.press({keys.character('c', VTERM_MOD_CTRL)});
       pressAnyKeyWhenAsked(session, keys);
     }},
    {"Terminated", [](TerminalSession& session, KeyEncoder&) { session.signal(SIGTERM); }},
    {"HungUp", [](TerminalSession& session, KeyEncoder&) { session.signal(SIGHUP); }},
    {"StoppedAndContinuedThenTerminated",
     [](TerminalSession& session, KeyEncoder&) {
       // Alt's mode, which the emulator does not report, is switched off whatever the shell
       // left in the other modes.
       std::size_t resets = count(session.output(), "\x1b[?1036l");
       std::size_t sets = count(session.output(), modesOn);
       session.signal(SIGTSTP);
       ASSERT_TRUE(session.waitFor([&] { return count(session.output(), "\x1b[?1036l") > resets; }))
           << "the stop gives the modes back";
       // The modes go back before the stop itself: a continue sent in between would be lost.
       ASSERT_TRUE(session.waitFor([&] { return stopped(session.programPid()); }))
           << "never stopped\n"
           << session.describe();
       session.signal(SIGCONT);
       ASSERT_TRUE(session.waitFor([&] { return count(session.output(), modesOn) > sets; }))
           << "back from the stop the modes are set again";
       session.signal(SIGTERM);
     },
     true},
};

class ModesAtEveryEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ModesAtEveryEnd, AreSetAtStartAndPutBack) {
  TemporaryBbs directory;
  TerminalOptions options;
  options.asJob = GetParam().asJob;
  TerminalSession session(directory, options);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  EXPECT_EQ(count(session.output(), modesOn), 1u);
  GetParam().end(session, keys);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(session.waitForExit().has_value()) << session.describe();
  EXPECT_TRUE(modesPutBack(session.output()));
  EXPECT_TRUE(leftTerminalSane(session));
}

INSTANTIATE_TEST_SUITE_P(Ends, ModesAtEveryEnd, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the shell left: cursor keys and keypad in application mode, a steady underline cursor.
const std::string shellModes = "\x1b[?1h\x1b=\x1b[4 q";
// Cursor keys, keypad, cursor visibility, cursor style; what the keys send tells too.
const std::string modeQuestions = "\x1b[?1$p\x1b[?66$p\x1b[?25$p\x1bP$q q\x1b\\";

std::string onlyReplies;

// The emulator's answers with nothing but the shell's text shown: the state to come back to.
std::string answersBeforeTheProgram(const TerminalOptions& options) {
  VTerm* terminal = vterm_new(options.rows, options.columns);
  vterm_set_utf8(terminal, 1);
  onlyReplies.clear();
  vterm_output_set_callback(
      terminal, [](const char* bytes, size_t length, void*) { onlyReplies.append(bytes, length); },
      nullptr);
  vterm_screen_reset(vterm_obtain_screen(terminal), 1);
  vterm_input_write(terminal, options.shellOutput.data(), options.shellOutput.size());
  onlyReplies.clear();
  vterm_keyboard_key(terminal, VTERM_KEY_KP_1, VTERM_MOD_NONE);
  bool applicationKeypad = onlyReplies != "1";
  onlyReplies.clear();
  vterm_input_write(terminal, modeQuestions.data(), modeQuestions.size());
  onlyReplies = withKeypadAnswer(onlyReplies, applicationKeypad);
  vterm_keyboard_key(terminal, VTERM_KEY_KP_1, VTERM_MOD_NONE);
  vterm_keyboard_key(terminal, VTERM_KEY_UP, VTERM_MOD_NONE);
  vterm_free(terminal);
  return onlyReplies;
}

class ModesAsFound : public ::testing::TestWithParam<EndCase> {};

TEST_P(ModesAsFound, AnswerTheSameAfterTheRunAsBefore) {
  TemporaryBbs directory;
  TerminalOptions options;
  options.shellOutput += shellModes;
  options.asJob = GetParam().asJob;
  const std::string before = answersBeforeTheProgram(options);
  ASSERT_NE(before.find("\x1b[?1;1$y"), std::string::npos) << "the shell's modes took";
  TerminalSession session(directory, options);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  // The answers about the modes come in after the first prompt; the end knows them once
  // the program has read them.
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  GetParam().end(session, keys);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(session.waitForExit().has_value()) << session.describe();
  std::string after = session.answerTo(modeQuestions);
  after += session.keyBytes(VTERM_KEY_KP_1);
  after += session.keyBytes(VTERM_KEY_UP);
  EXPECT_EQ(::testing::PrintToString(after), ::testing::PrintToString(before));
  EXPECT_TRUE(sameTerminalSettings(session.shellSettings(), session.terminalSettings()));
  // Nothing was cut, so the farewell needs no byte a terminal might draw.
  EXPECT_EQ(session.output().find('\x18'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ends, ModesAsFound, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeysBeforeABreak, AreShownBeforeItOnTheTerminal) {
  TemporaryBbs directory;
  TerminalSession session(directory);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.send("ab\x03");  // one burst, as typed ahead
  const int column = static_cast<int>(hubPrompt.size()) + 1;
  ASSERT_TRUE(session.waitForText(4, column, "ab" + breakText)) << session.describe();
}

TEST(KeysBeforeABreak, AreShownBeforeItFromAPipe) {
  TemporaryBbs directory;
  PipeResult result = runPiped(directory, "ab\x03");
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, hubPrompt + "ab" + breakText + "\n");
}

// The shell left the whole screen blue and its cursor on the bottom row, so the program's
// first lines scroll the print area.
TEST(WideTerminal, ScrollsLeaveTheCellsRightOfTheScreenAsTheShellLeftThem) {
  TemporaryBbs directory;
  TerminalOptions options;
  options.rows = 43;
  options.columns = 132;
  options.shellOutput = "\x1b[44m\x1b[2J\x1b[43;1H$ quillset\r\n";
  TerminalSession session(directory, options);
  KeyEncoder keys;
  auto rightSideIsTheShells = [&](int lastRow) {
    for (int row = 1; row <= lastRow; ++row) {
      for (int column = 81; column <= session.columns(); ++column) {
        CellLook look = session.cell(row, column);
        if (look.glyph != ' ' || look.defaultBackground || look.background != 1)
          return ::testing::AssertionFailure() << "cell " << row << "," << column << " changed\n"
                                               << session.describe();
      }
    }
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(session.waitFor([&] { return session.showsText(42, 1, hubPrompt); }))
      << session.describe();
  EXPECT_TRUE(rightSideIsTheShells(session.rows()));
  session.press({keys.character('c', VTERM_MOD_CTRL)});
  ASSERT_TRUE(session.waitForText(42, 1, hitAnyKey)) << session.describe();
  EXPECT_TRUE(session.showsText(41, 1, hubPrompt)) << "the break scrolled once more";
  EXPECT_TRUE(rightSideIsTheShells(session.rows()));
  session.signal(SIGTERM);
  ASSERT_TRUE(session.waitForExit().has_value());
  // The signal's line below the screen scrolls in rows of the terminal's own; the rows above
  // keep the shell's cells.
  const std::string said = "quillset: added no conferences; SFMCONF.DAT unchanged";
  ASSERT_TRUE(session.showsText(session.rows() - 1, 1, said)) << session.describe();
  EXPECT_TRUE(rightSideIsTheShells(session.rows() - 3));
}

}  // namespace
}  // namespace quillset::test
