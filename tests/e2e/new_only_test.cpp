#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "key_encoder.h"
#include "pipe_run.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// The BBS carries General Chat (#2; #4 only contains the name) and Programmers Corner (#3);
// "SYSOPS, ONLY" differs from the hub's Sysops, Only in letter case only.
const std::string records = conferenceFile(
    {"Main Board", "General Chat", "Programmers Corner", "General Chat Archive", "SYSOPS, ONLY"});
const std::string sysopsRecord = conferenceRecord("Sysops, Only", "SYSOPS", 50);

const std::string addedSysops = "quillset: added 1 conference from RIVULET as #6\n";
const std::string passedOver =
    "quillset: passed over 2 already carried: General Chat (#2), Programmers Corner (#3)\n";
const std::string kept =
    "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it\n";
const std::string declined = "quillset: no .cnf written: the configuration was declined\n";

struct PipedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  std::string errors;
};

void PrintTo(const PipedCase& c, std::ostream* out) {
  *out << c.name;
}

class NewOnlyThroughPipes : public ::testing::TestWithParam<PipedCase> {};

// Standard output is the final screen either way; the summary goes to standard error only when
// asked for, since standard error is no terminal here.
TEST_P(NewOnlyThroughPipes, AddsTheNewConferenceAndSumsUpOnlyWhenAsked) {
  const PipedCase& c = GetParam();
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", records);
  directory.write("RIVULET", rivuletList);
  PipeOptions options;
  options.arguments = c.arguments;
  PipeResult result = runPiped(directory, c.input, options);
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, dump(cnfExplanation()));
  EXPECT_EQ(result.errors, c.errors);
  EXPECT_EQ(directory.read("SFMCONF.DAT"), records + sysopsRecord);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), records);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, NewOnlyThroughPipes,
    ::testing::Values(PipedCase{"NewOnlyWithSummary",
                                {"--new-only", "--summary"},
                                "RIVULET\ry50\rN",
                                addedSysops + passedOver + kept + declined},
                      PipedCase{"NewOnlyQuiet", {"--new-only"}, "RIVULET\ry50\rN", ""},
                      PipedCase{"PlainWithSummary",
                                {"--summary"},
                                "RIVULET\rny50\rnN",
                                addedSysops + kept + declined},
                      PipedCase{"PlainQuiet", {}, "RIVULET\rny50\rnN", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// On the terminal the one offer left is the plain run's question and the summary follows the
// last screen, once the terminal is given back.
TEST(NewOnly, OnTheTerminalOffersOnlyWhatIsNewAndSumsUpBelowTheScreen) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", records);
  directory.write("RIVULET", rivuletList);
  TerminalOptions options;
  options.arguments = {"--new-only"};
  TerminalSession session(directory, options);
  KeyEncoder keys;

  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"RIVULET", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(1, 1, offer("Sysops, Only", 6))) << session.describe();
  session.press(keys.script({"y"}));
  ASSERT_TRUE(session.waitForText(2, 1, securityPrompt)) << session.describe();
  session.press(keys.script({"50", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(1, 1, cnfExplanation()[0])) << session.describe();
  session.press(keys.script({"N"}));
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();

  EXPECT_EQ(directory.read("SFMCONF.DAT"), records + sysopsRecord);
  // Four lines, the second wrapped at the right margin, then the shell's cursor.
  EXPECT_EQ(session.cursorColumn(), 1);
  const int first = session.cursorRow() - 5;
  std::string below;
  for (int row = first; row < first + 5; ++row) below += session.rowText(row) + "\n";
  EXPECT_EQ(below,
            addedSysops + passedOver.substr(0, 80) + "\n" + passedOver.substr(80) + kept + declined)
      << session.describe();
  EXPECT_TRUE(leftTerminalSane(session));
}

}  // namespace
}  // namespace quillset::test
