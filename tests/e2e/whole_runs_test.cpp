// Two whole runs, each on the terminal and with redirected input and output,
// with the bytes they must leave written out by hand.
#include <gtest/gtest.h>

#include "key_encoder.h"
#include "pipe_run.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Three records, two entries: the first declined, the second accepted at the level asked.
namespace import {

// The helper makes one 128-byte record for each name, so these three fill bytes 0-383 and the next
// conference gets number 4, the number both offers below carry.
const std::string records = conferenceFile({"Main Board", "Files", "Chatter"});
const std::string list = hubList(
    "OAKSHADE", "Oak shade hub",
    {{"1", "General Chat", "101", "GENERAL"}, {"0", "Programmers Corner", "103", "CODING"}});

// What lands at bytes 384-511: conference number 4.
std::string appendedRecord() {
  // The pieces add up to one record: 4 + 18 + 21 + 9 + 12 + 2 + 44 + 3 + 6 + 9 = 128 bytes. A
  // change to the length of one piece shifts all that follow, so the byte ranges noted at the side
  // must move with it.
  std::string r;
  // The explicit length keeps the zero byte: without it the string would end after \x63. The name
  // length 0x12 is 18, the size of "Programmers Corner".
  r += std::string("\x63\x00\x01\x12", 4);  // level 99, 0x00, 0x01, name length 18
  r += "Programmers Corner";
  r += std::string(21, '.');  // bytes 22-42
  // The literal is split before "c" because a hex escape takes every hex digit that follows, so
  // \x00c would be read as one escape. The count of 9 covers the embedded zero bytes, and the
  // final 'c' is 0x63, the same value as byte 0.
  r += std::string(
      ">\x00\x00\x01\x01<\x00\x00"
      "c",
      9);
  r += std::string(12, '\x00');         // bytes 52-63
  r += std::string("\x63\x00", 2);      // bytes 64-65
  r += std::string(44, ' ');            // bytes 66-109
  r += std::string("\x00\x00\x06", 3);  // bytes 110-112, tag length 6
  r += "CODING";
  r += std::string(9, ' ');  // bytes 119-127
  return r;
}

// Both runs of this scenario end here, so terminal and pipes are held to the same bytes. The
// ASSERT lines leave only this function; the calling test goes on after them.
void expectFiles(const TemporaryBbs& directory) {
  const auto file = directory.read("SFMCONF.DAT");
  ASSERT_TRUE(file);
  // This has to stop the function on a mismatch, since substr(384) below throws when the file is
  // shorter than 384 bytes.
  ASSERT_EQ(file->size(), 512u);
  EXPECT_EQ(file->substr(0, 384), records);
  EXPECT_EQ(file->substr(384), appendedRecord());
  // SFMCONF.TLV must equal the records as they were before the run, without the appended one.
  EXPECT_EQ(directory.read("SFMCONF.TLV"), records);
  EXPECT_EQ(directory.read("TOLVANE.ADD"), list);
  // The whole set of names is compared, so a leftover temporary file or an unexpected
  // RIVULET-style .cnf file fails the test as surely as a missing file does.
  EXPECT_EQ(directory.names(), (std::set<std::string>{".quillset.lock", "OAKSHADE", "SFMCONF.DAT",
                                                      "SFMCONF.TLV", "TOLVANE.ADD"}));
}

}  // namespace import

// Each key is sent only after the prompt it answers has appeared, so a failure points at the step
// that went wrong. Rows and columns count from 1.
TEST(WholeRun, DeclineThenAcceptOnTheTerminal) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", import::records);
  directory.write("OAKSHADE", import::list);
  TerminalSession session(directory);
  KeyEncoder keys;

  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"OAKSHADE", "<Enter>"}));
  // With three records present the offer must name conference 4. Declining adds no record, so the
  // second offer names 4 again.
  const std::string first = offer("General Chat", 4);
  ASSERT_TRUE(session.waitForText(1, 1, first)) << session.describe();
  EXPECT_TRUE(showsRow(session, 1, first, {15, 0}));
  session.press(keys.script({"n"}));

  // The declined row is blanked and the next offer, with the same number, takes it.
  const std::string second = offer("Programmers Corner", 4);
  ASSERT_TRUE(session.waitForText(1, 1, second)) << session.describe();
  EXPECT_TRUE(showsRow(session, 1, second, {15, 0}));
  session.press(keys.script({"y"}));

  // The row 1 checks come after this wait because the accepted offer stays in place while the
  // security prompt opens on row 2. The echo starts in the column right after the offer's text,
  // hence size() + 1.
  ASSERT_TRUE(session.waitForText(2, 1, securityPrompt)) << session.describe();
  EXPECT_TRUE(shows(session, 1, 1, second, {15, 0}));
  EXPECT_TRUE(shows(session, 1, static_cast<int>(second.size()) + 1, acceptedEcho, {12, 0}));
  EXPECT_TRUE(shows(session, 2, 1, securityPrompt, {15, 0}));
  session.press(keys.script({"99", "<Enter>"}));

  const auto& explanation = cnfExplanation();
  ASSERT_TRUE(session.waitForText(1, 1, explanation[0])) << session.describe();
  session.press(keys.script({"N"}));
  // The exit must be seen before the files are read; until then the program may still be writing
  // them.
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();

  // No closing screen: the explanation stays.
  for (std::size_t i = 0; i < explanation.size(); ++i)
    EXPECT_TRUE(showsRow(session, static_cast<int>(i) + 1, explanation[i], {15, 0}));
  import::expectFiles(directory);
  EXPECT_TRUE(leftTerminalSane(session));
}

TEST(WholeRun, DeclineThenAcceptThroughPipes) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", import::records);
  directory.write("OAKSHADE", import::list);
  // The input holds the same answers in one string: the hub name with its Enter, n, y, level 99
  // with its Enter, then N. Single-key answers take no \r.
  PipeResult result = runPiped(directory, "OAKSHADE\rny99\rN");
  EXPECT_EQ(result.status, exitedWith(0));
  // Redirected output holds only the last screen, with no trace of the prompts and offers before
  // it.
  EXPECT_EQ(result.output, dump(cnfExplanation()));
  import::expectFiles(directory);
}

// Five records, the RIVULET list, every offer declined, then the configuration file.
namespace cnf {

// The position in this list is the conference number: General Chat is 2, Programmers Corner 3 and
// General Chat Archive 4. These are the numbers in the CONF= lines below, and five records make
// every offer name conference 6.
const std::string records = conferenceFile(
    {"Main Board", "General Chat", "Programmers Corner", "General Chat Archive", "SYSOPS, ONLY"});
// The order is that of the questions, not of the file. The first four answers fill WORKDIR,
// SFPATH, QWKPATH and REPPATH, and the fifth SYSOP. ORGTAG takes the rest, with the seventh, the
// board name, ahead of the sixth, the phone number.
const std::vector<std::string> answers = {"C:\\JNET\\WORK", "C:\\SF",     "C:\\JNET\\IN",
                                          "C:\\JNET\\OUT",  "Pat Sample", "555-123-4567",
                                          "Sample Board",   "1",          "Anytown"};
// The dial-up numbers travel through the environment to the closing screen and appear nowhere in
// the expected configuration file.
const std::string dialUp1 = "(555) 010-1111";
const std::string dialUp2 = "(555) 010-2222";

// Every line ends in CR LF. Area 101 has two lines, for conferences 2 and 4, and both come before
// 103, so the lines do not run in conference order.
const std::string expectedCnf =
    "; This CNF file was created with QUILLSET v1.0 for TOLVANE\r\n"
    "WORKDIR=C:\\JNET\\WORK\r\n"
    "SFPATH=C:\\SF\r\n"
    "QWKPATH=C:\\JNET\\IN\r\n"
    "REPPATH=C:\\JNET\\OUT\r\n"
    "PACK=PKZIP -A\r\n"
    "UNPACK=PKUNZIP -O\r\n"
    "HOSTSYSN=RIVULET\r\n"
    "SYSOP=Pat Sample\r\n"
    "HOSTTAG=TOLVANE \xFE Riverbank BBS, hub node\r\n"
    "ORGTAG=TOLVANE \xFE Sample Board 555-123-4567 \xFE 1  Anytown\r\n"
    ";\r\n"
    "; Please note that QUILLSET does not make sure that the information you\r\n"
    "; entered is correct. It just presumes that everything is correct.\r\n"
    "CONF= 2,101\r\n"
    "CONF= 4,101\r\n"
    "CONF= 3,103\r\n"
    "EXPORTRO=ALL\r\n"
    "REPORT=JNET.LOG\r\n"
    "ANSI=ALL\r\n";

Environment dialUps() {
  return {{"QUILLSET_DIALUP1", dialUp1}, {"QUILLSET_DIALUP2", dialUp2}};
}

void writeFiles(const TemporaryBbs& directory) {
  directory.write("SFMCONF.DAT", records);
  directory.write("RIVULET", rivuletList);
}

// With every offer declined SFMCONF.DAT must stay as it was, yet SFMCONF.TLV and TOLVANE.ADD are
// still expected.
void expectFiles(const TemporaryBbs& directory) {
  EXPECT_EQ(directory.read("RIVULET.cnf"), expectedCnf);
  EXPECT_EQ(directory.read("SFMCONF.DAT"), records);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), records);
  EXPECT_EQ(directory.read("TOLVANE.ADD"), rivuletList);
  EXPECT_EQ(directory.names(),
            (std::set<std::string>{".quillset.lock", "RIVULET", "RIVULET.cnf", "SFMCONF.DAT",
                                   "SFMCONF.TLV", "TOLVANE.ADD"}));
}

::testing::AssertionResult questionBoxShown(const TerminalSession& session) {
  // The box is 72 columns wide: a corner in column 1, 70 line characters in columns 2-71 and a
  // corner in column 72. The top and left edges have one colour pair, the right and bottom edges
  // another.
  const std::string horizontal(70, '\xC4');
  ::testing::AssertionResult checks[] = {
      shows(session, 1, 1, "\xDA" + horizontal, {15, 1}),
      shows(session, 1, 72, "\xBF", {0, 1}),
      shows(session, 2, 1, "\xB3 ", {15, 1}),
      shows(session, 2, 3, cnfQuestions()[0], {13, 1}),
      shows(session, 2, 72, "\xB3", {0, 1}),
      shows(session, 3, 1, "\xC0", {15, 1}),
      shows(session, 3, 2, horizontal + "\xD9", {0, 1}),
  };
  // The first failed check is returned as it is, so its own message reaches the test report.
  for (auto& check : checks)
    if (!check) return check;
  return ::testing::AssertionSuccess();
}

}  // namespace cnf

TEST(WholeRun, ConfigurationFileOnTheTerminal) {
  TemporaryBbs directory;
  cnf::writeFiles(directory);
  TerminalOptions options;
  options.extraEnvironment = cnf::dialUps();
  TerminalSession session(directory, options);
  KeyEncoder keys;

  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"RIVULET", "<Enter>"}));
  // A wait for each name in turn keeps an "n" from being sent before its offer is up. The number
  // stays 6 because no decline adds a record.
  for (const char* name : {"General Chat", "Sysops, Only", "Programmers Corner"}) {
    ASSERT_TRUE(session.waitForText(1, 1, offer(name, 6))) << session.describe();
    session.press(keys.script({"n"}));
  }
  ASSERT_TRUE(session.waitForText(1, 1, cnfExplanation()[0])) << session.describe();
  session.press(keys.script({"Y"}));
  ASSERT_TRUE(session.waitForText(8, 1, cnfHubPrompt)) << session.describe();
  EXPECT_TRUE(shows(session, 8, 1, cnfHubPrompt, {15, 0}));
  session.press(keys.script({"RIVULET", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(2, 3, cnfQuestions()[0])) << session.describe();
  EXPECT_TRUE(cnf::questionBoxShown(session));

  // All nine answers go out in one write, so this also tests that keys typed ahead of their
  // questions are kept.
  std::string burst;
  for (const auto& answer : cnf::answers) burst += keys.text(answer) + keys.key(VTERM_KEY_ENTER);
  session.send(burst);
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();

  const auto rows = closingScreen(cnf::dialUp1, cnf::dialUp2);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_TRUE(showsRow(session, static_cast<int>(i) + 1, rows[i], {9, 0}));
  // Standard error is the terminal: the summary follows the closing text.
  // Nothing was added, so there is nothing to undo.
  EXPECT_EQ(session.rowText(14),
            "quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged");
  EXPECT_EQ(session.rowText(15), "quillset: wrote RIVULET.cnf with 3 CONF= lines");
  // The two summary lines fill rows 14 and 15, and the newline after the second leaves the cursor
  // at the start of row 16.
  EXPECT_EQ(session.cursorRow(), 16);
  EXPECT_EQ(session.cursorColumn(), 1);
  cnf::expectFiles(directory);
  EXPECT_TRUE(leftTerminalSane(session));
}

TEST(WholeRun, ConfigurationFileThroughPipes) {
  TemporaryBbs directory;
  cnf::writeFiles(directory);
  // Three n answers, Y and the hub name again come before the nine answers, each of which ends in
  // \r.
  std::string input = "RIVULET\rnnnYRIVULET\r";
  for (const auto& answer : cnf::answers) input += answer + "\r";
  PipeOptions options;
  options.extraEnvironment = cnf::dialUps();
  PipeResult result = runPiped(directory, input, options);
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, dump(closingScreen(cnf::dialUp1, cnf::dialUp2)));
  cnf::expectFiles(directory);
}

}  // namespace
}  // namespace quillset::test
