// Ctrl+C at a line input ends the run at once: "*Break*", the files closed as they are, a
// key to return, exit status 0, and the terminal given back as the shell had it.
#include <gtest/gtest.h>

#include <functional>

#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

const std::string twoEntries =
    hubList("HUB", "Hub", {{"1", "First", "1", "FIRST"}, {"0", "Second", "2", "SECOND"}});

struct BreakCase {
  const char* name;
  bool withFiles;  // the conference file and the hub list
  // Drives the run to a line input and types a little into it.
  std::function<void(TerminalSession&, KeyEncoder&)> reachInput;
  int row;  // where the cursor stands when Ctrl+C is pressed
  int column;
  std::function<void(const TemporaryBbs&)> checkFiles;
  friend std::ostream& operator<<(std::ostream& out, const BreakCase& c) { return out << c.name; }
};

void waitAndType(TerminalSession& session, int row, int column, const std::string& text,
                 const std::vector<std::string>& keys, KeyEncoder& encoder) {
  ASSERT_TRUE(session.waitForText(row, column, text)) << session.describe();
  session.press(encoder.script(keys));
}

const int echoColumn = static_cast<int>(hubPrompt.size()) + 1;
const int securityColumn = static_cast<int>(securityPrompt.size()) + 1;
const int answerColumn = 3 + static_cast<int>(cnfQuestions()[0].size());

const BreakCase breakCases[] = {
    {"AtTheFirstHubName", false,
     [](TerminalSession& session, KeyEncoder& keys) {
       waitAndType(session, 4, 1, hubPrompt, {"RIV"}, keys);
     },
     4, echoColumn + 3,
     [](const TemporaryBbs& directory) {
       // The old work copy went before the question; nothing but the lock was opened yet.
       EXPECT_EQ(directory.names(), std::set<std::string>{".quillset.lock"});
     }},
    {"AtTheSecurityQuestion", true,
     [](TerminalSession& session, KeyEncoder& keys) {
       waitAndType(session, 4, 1, hubPrompt, {"HUB", "<Enter>"}, keys);
       waitAndType(session, 1, 1, offer("First", 4), {"y"}, keys);
       waitAndType(session, 2, 1, offer("Second", 5), {"y"}, keys);
       waitAndType(session, 3, 1, securityPrompt, {"12"}, keys);
     },
     3, securityColumn + 2,
     [](const TemporaryBbs& directory) {
       EXPECT_EQ(directory.read("SFMCONF.DAT"),
                 threeRecords + conferenceRecord("First", "FIRST", 200));
       EXPECT_EQ(directory.read("SFMCONF.TLV"), threeRecords);
     }},
    {"AtAQuestionnaireAnswer", true,
     [](TerminalSession& session, KeyEncoder& keys) {
       waitAndType(session, 4, 1, hubPrompt, {"HUB", "<Enter>"}, keys);
       waitAndType(session, 1, 1, offer("First", 4), {"n"}, keys);
       waitAndType(session, 1, 1, offer("Second", 4), {"n"}, keys);
       waitAndType(session, 1, 1, cnfExplanation()[0], {"Y"}, keys);
       waitAndType(session, 8, 1, cnfHubPrompt, {"HUB", "<Enter>"}, keys);
       waitAndType(session, 2, 3, cnfQuestions()[0], {"C:\\W"}, keys);
     },
     2, answerColumn + 4,
     [](const TemporaryBbs& directory) {
       EXPECT_EQ(directory.read("SFMCONF.DAT"), threeRecords);
       EXPECT_FALSE(directory.exists("HUB.cnf")) << "only a whole configuration file is made";
       for (const std::string& name : directory.names()) {
         EXPECT_FALSE(name.starts_with(".quillset-tmp-")) << name;
       }
     }},
};

class BreakKey : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakKey, EndsTheRunAfterAKey) {
  TemporaryBbs directory;
  directory.write("TOLVANE.ADD", hubList("OLD", "Old", {{"1", "Stale", "1", "OLD"}}));
  if (GetParam().withFiles) {
    directory.write("SFMCONF.DAT", threeRecords);
    directory.write("HUB", twoEntries);
  }
  TerminalSession session(directory);
  KeyEncoder keys;
  GetParam().reachInput(session, keys);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(session.waitFor([&] {
    return session.cursorRow() == GetParam().row && session.cursorColumn() == GetParam().column;
  })) << session.describe();

  session.press({keys.character('c', VTERM_MOD_CTRL)});
  ASSERT_TRUE(session.waitForText(GetParam().row, GetParam().column, breakText))
      << session.describe();
  ASSERT_TRUE(session.waitForText(GetParam().row + 1, 1, hitAnyKey)) << session.describe();
  // Keys pressed during the pause before the wait are thrown away: the key goes in once the
  // pause is over and the program waits for it.
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.press({keys.character('x')});
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
  EXPECT_GT(session.cursorRow(), GetParam().row + 1);
  EXPECT_EQ(session.cursorColumn(), 1);
  GetParam().checkFiles(directory);
  EXPECT_TRUE(leftTerminalSane(session));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BreakKey, ::testing::ValuesIn(breakCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
