// Keys typed ahead in one burst, as a fast typist or a paste delivers them: every one is
// taken, in order, by whichever input comes next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "key_encoder.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

TEST(TypeAhead, OneBurstAnswersTheWholeImport) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", threeRecords);
  directory.write("RIVULET", rivuletList);
  TerminalSession session(directory);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();

  // F1 and x at the first offer ask again; n declines it; the second asks for a level.
  std::string burst;
  for (const auto& key :
       keys.script({"rivulet", "<Enter>", "<F1>", "x", "n", "y", "255", "<Enter>", "Y", "N"}))
    burst += key;
  session.send(burst);

  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
  EXPECT_EQ(directory.read("SFMCONF.DAT"),
            threeRecords + conferenceRecord("Sysops, Only", "SYSOPS", 255) +
                conferenceRecord("Programmers Corner", "CODING", 200));
  // N declined the configuration question: its explanation stays.
  const auto& explanation = cnfExplanation();
  for (std::size_t i = 0; i < explanation.size(); ++i)
    EXPECT_EQ(session.rowText(static_cast<int>(i) + 1), explanation[i]);
  EXPECT_FALSE(directory.exists("RIVULET.cnf"));
  EXPECT_TRUE(leftTerminalSane(session));
}

TEST(TypeAhead, OtherKeysAtTheOfferAskAgainInBlinkingRed) {
  TemporaryBbs directory;
  directory.write("RIVULET", rivuletList);
  TerminalSession session(directory);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"RIVULET", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(1, 1, offer("General Chat", 1))) << session.describe();
  session.press(keys.script({"<F1>", "<Up>"}));

  const std::string offered = offer("General Chat", 1);
  ASSERT_TRUE(session.waitForText(3, 1, offered)) << session.describe();
  for (int row : {1, 2}) {
    EXPECT_TRUE(shows(session, row, 1, offered, {15, 0}));
    EXPECT_TRUE(shows(session, row, static_cast<int>(offered.size()) + 1, enterYOrN, {28, 0}));
  }
  EXPECT_TRUE(showsRow(session, 3, offered, {15, 0}));
}

// A sysop who types the hub name while the program is still starting: the terminal is still in
// the shell's settings then, which turn Enter into a line feed.
TEST(TypeAhead, HubNameTypedBeforeTheProgramStarts) {
  TemporaryBbs directory;
  directory.write("RIVULET", rivuletList);
  // The starter waits at a FIFO until the test lets it go on to the program.
  const std::string gate = (directory.path() / "start-gate").string();
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  const std::string starter = (directory.path() / "held-start").string();
  std::string start = "read go < start-gate\nexec";
  for (const std::string& word : commandLine(programRunner(), quillsetBinary(), {}))
    start += " " + word;
  directory.write("held-start", start + "\n");
  TerminalOptions options;
  options.program = "/bin/sh";
  options.runner.clear();
  options.arguments = {starter};
  TerminalSession session(directory, options);
  KeyEncoder keys;
  // Typed once the shell's text is out (its last line ends on row 3), so that the echo follows.
  ASSERT_TRUE(session.waitFor([&] {
    return session.showsText(3, 1, "quillset") && session.cursorRow() == 4;
  })) << session.describe();
  for (const auto& key : keys.script({"rivulet", "<Enter>"})) session.send(key);
  // The echo shows the terminal has taken the line in under the shell's settings.
  ASSERT_TRUE(session.waitFor([&] {
    return session.output().find("rivulet\r\n") != std::string::npos;
  })) << session.describe();
  int release = -1;
  ASSERT_TRUE(session.waitFor([&] {
    release = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return release >= 0;
  })) << "the starter never came to its gate";
  ASSERT_EQ(::write(release, "\n", 1), 1);
  ::close(release);

  EXPECT_TRUE(session.waitForText(1, 1, offer("General Chat", 1))) << session.describe();
  session.send("nnnN");
  EXPECT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
}

}  // namespace
}  // namespace quillset::test
