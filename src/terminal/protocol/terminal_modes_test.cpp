/*
 * Checks the strings terminal_modes builds: which questions go to which class of terminal, and
 * what modesOff sends for given answers. The functions are pure, so the tests compare their output
 * alone.
 */
#include "terminal/protocol/terminal_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace quillset {
namespace {

// `modes` and `style` tell whether each group of questions is expected for the class.
struct LaterCase {
  const char* name;
  int deviceClass;
  bool modes;
  bool style;
};

std::ostream& operator<<(std::ostream& out, const LaterCase& c) {
  return out << c.name;
}

class LaterQueries : public ::testing::TestWithParam<LaterCase> {};

// A VT102 (PuTTY, st, the Linux virtual terminal, pyte) draws a device control string as text
// and some draw the mode questions' final bytes; a VT100 (rxvt-unicode) answers the modes.
TEST_P(LaterQueries, AskOnlyWhatTheClassOfTerminalParses) {
  const LaterCase& c = GetParam();
  std::string asked = laterQueries(c.deviceClass);
  EXPECT_EQ(asked.find("$p") != std::string::npos, c.modes);
  EXPECT_EQ(asksModes(c.deviceClass), c.modes);
  EXPECT_EQ(asked.find("\x1bP$q q\x1b\\") != std::string::npos, c.style);
  if (!asked.empty()) {
    EXPECT_TRUE(asked.ends_with("\x1b[c")) << "the batch has its end";
  }
  // A class asked nothing must get an empty string, not a lone attributes query.
  EXPECT_EQ(asked.empty(), !c.modes && !c.style);
}

// Class 1 is below 62, so it is asked the modes but not the style; 6 is asked neither.
INSTANTIATE_TEST_SUITE_P(Classes, LaterQueries,
                         ::testing::Values(LaterCase{"vt100", 1, true, false},
                                           LaterCase{"vt102", 6, false, false},
                                           LaterCase{"vt220", 62, true, true},
                                           LaterCase{"vt420", 64, true, true}),
                         ::testing::PrintToStringParamName());

// Each `Kept` flag drops just its own sequence, even though the answer beside it says reset.
TEST(ModesOff, LeavesAModeTheTerminalWasNotBelievedAboutAsTheRunSetIt) {
  ModeAnswers answers;
  answers.applicationCursorKeys = false;
  answers.applicationKeypad = false;
  answers.metaSendsEscape = false;
  EXPECT_EQ(modesOff(answers), "\x1b[?1l\x1b>\x1b[?1036l");
  answers.keypadKept = true;
  EXPECT_EQ(modesOff(answers), "\x1b[?1l\x1b[?1036l");
  answers.cursorKeysKept = answers.metaKept = true;
  EXPECT_EQ(modesOff(answers), "");
}

// The match is by prefix, so "rxvt-unicode-256color" falls under "rxvt"; an unlisted or empty name
// gives 0.
TEST(UsualCursorStyle, ByTheTermFamilyElseTheTerminalsDefault) {
  EXPECT_EQ(usualCursorStyle("rxvt-unicode-256color"), 2);
  EXPECT_EQ(usualCursorStyle("xterm-256color"), 0);
  EXPECT_EQ(usualCursorStyle(""), 0);
}

}  // namespace
}  // namespace quillset
