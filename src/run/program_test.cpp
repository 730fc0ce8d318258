/*
 * Drives whole runs of runProgram in a temporary directory and checks what each leaves: the rows
 * and colours on the screen, the files, and the lines for below the screen. A test writes its
 * files, queues every key in advance, calls run and then looks at the results. Screen, settings,
 * options and after-screen lines belong to the fixture and carry over from one run to the next
 * within a test, so a test that runs several times has to renew the state it checks. Endings
 * reuses the same fixture for a table of ways a run can end.
 */
#include "run/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_key_source.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& errorScreen = test::errorScreen();

const std::string& rivulet = test::rivuletList;

// GoogleTest builds a new fixture for each test, so files and screen contents never pass from one
// test to another. They do pass between the turns of a loop inside one test.
class ProgramRun : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& bytes) { bbs_.write(name, bytes); }
  // Empty when there is no such file.
  std::string read(const std::string& name) { return bbs_.read(name).value_or(""); }
  bool exists(const std::string& name) { return bbs_.exists(name); }

  // Passes no prepared answers, so every answer has to come from `keys`. Neither screen_ nor
  // afterScreen_ is reset here, and a second call goes on from what the first one left.
  int run(test::ScriptedKeySource& keys) {
    BbsDirectory directory(root_);
    return runProgram(screen_, keys, directory, settings_, options_, afterScreen_);
  }
  std::vector<std::string> rows(int count) {
    std::vector<std::string> text;
    for (int row = 1; row <= count; ++row) {
      std::string line = screen_.rowText(row);
      // On a row of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0. The
      // whole row is then erased and compares equal to an empty string.
      line.erase(line.find_last_not_of(' ') + 1);
      text.push_back(line);
    }
    return text;
  }

  test::TemporaryBbs bbs_;
  // Has to stay below bbs_: members are initialised in the order of their declaration, and this
  // one is taken from bbs_.
  const fs::path& root_ = bbs_.path();
  TextScreen screen_{1, 1};
  Settings settings_;
  RunOptions options_;
  AfterScreenLines afterScreen_;
};

// An unknown hub is not a run without effects: the leftover TOLVANE.ADD is gone afterwards and an
// empty SFMCONF.DAT has appeared. The exit status is still 0, so only the screen and the cause
// tell of the failure.
TEST_F(ProgramRun, UnknownHubEndsOnTheErrorScreenAndNeverReadsTheOldWorkCopy) {
  write("TOLVANE.ADD", rivulet);
  test::ScriptedKeySource keys;
  keys.type("NOSUCHHUB\r");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(10), errorScreen);
  // Reads the row untrimmed, to check that all 80 columns below the ten rows of text are blank.
  // The cursor waits at the start of this row.
  EXPECT_EQ(screen_.rowText(11), std::string(80, ' '));
  EXPECT_EQ(screen_.row(), 11);
  EXPECT_EQ(screen_.column(), 1);
  EXPECT_FALSE(exists("TOLVANE.ADD"));
  EXPECT_TRUE(exists("SFMCONF.DAT"));
  EXPECT_EQ(read("SFMCONF.DAT"), "");
  EXPECT_FALSE(exists("SFMCONF.TLV"));  // nothing to back up
  EXPECT_EQ(screen_.bellCount(), 1u);
  EXPECT_EQ(
      afterScreen_.lines(AfterScreenLines::Which::causes),
      std::vector<std::string>(std::begin(test::unknownHubCause), std::end(test::unknownHubCause)));
}

TEST_F(ProgramRun, ErrorScreenColours) {
  test::ScriptedKeySource keys;
  keys.type("NOSUCHHUB\r");
  run(keys);
  struct {
    int row;
    int column;
    std::uint8_t attribute;
  } cells[] = {{1, 14, 0x8F}, {4, 4, 0x0F}, {6, 4, 0x0D}, {8, 4, 0x0D},
               {10, 4, 0x0A}, {1, 1, 0x8F}, {2, 1, 0x07}, {12, 1, 0x07}};
  // Row 12 lies below the ten rows of text, so its cell checks the colour left where nothing is
  // printed. The position is added to the message because all cells share one expectation.
  for (const auto& c : cells) {
    EXPECT_EQ(screen_.cell(c.row, c.column).attribute, c.attribute) << c.row << "," << c.column;
  }
}

// The run fails at the hub name, yet the backup is already made by then. It goes into the existing
// file under that file's own spelling, so no second backup in capitals may appear beside it.
TEST_F(ProgramRun, BackupIsMadeFirstAndReplacesAnOlderOne) {
  std::string records = test::nameOnlyRecord("Main Board") + test::nameOnlyRecord("General Chat");
  write("SFMCONF.DAT", records);
  write("sfmconf.tlv", "an older backup");
  test::ScriptedKeySource keys;
  keys.type("NOSUCHHUB\r");
  run(keys);
  EXPECT_EQ(read("sfmconf.tlv"), records);
  EXPECT_FALSE(exists("SFMCONF.TLV"));
  EXPECT_EQ(read("SFMCONF.DAT"), records);
}

// Two entries that are one name in letter case end the run before either is touched: before
// the work copy and the backups for a name of the import, before the .cnf and its .bak for the
// configuration's names.
TEST_F(ProgramRun, LetterCaseVariantsEndTheRunBeforeEitherIsTouched) {
  // The cases need a file system that tells letter case apart. On one that does not, the second
  // spelling would overwrite the first and there would be no variants to find.
  const std::string records = test::nameOnlyRecord("Main Board");
  struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> variants;
    std::vector<std::string> keys;
  } cases[] = {
      {"the .cnf",
       {{"RIVULET.cnf", "EARLIER"}, {"rivulet.CNF", "UNRELATED"}},
       {"RIVULET\r", "n", "n", "n", "Y", "RIVULET\r"}},
      {"SFMCONF.DAT", {{"sfmconf.dat", records + records}}, {"RIVULET\r"}},
      {"a backup", {{"SFMCONF.T02", "older"}, {"Sfmconf.T02", "other"}}, {"RIVULET\r"}},
      {"the hub list", {{"rivulet", "another list"}}, {"RIVULET\r"}},
  };
  for (const auto& c : cases) {
    // The cases share one fixture, so the directory is emptied for each. A variant left from the
    // case before would end the next run for the wrong reason.
    fs::remove_all(root_);
    fs::create_directory(root_);
    write("RIVULET", rivulet);
    write("SFMCONF.DAT", records);
    for (const auto& [name, bytes] : c.variants) write(name, bytes);
    // Maps each file name to its bytes. Comparing two such maps catches changed contents as well
    // as files that were added, removed or renamed, such as a .bak made too early.
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(root_)) {
      before[entry.path().filename()] = read(entry.path().filename());
    }
    test::ScriptedKeySource keys;
    for (const std::string& burst : c.keys) keys.type(burst);
    // Causes kept from the case before would break the check below that this run told exactly one.
    afterScreen_ = AfterScreenLines();
    EXPECT_EQ(run(keys), 0) << c.what;
    EXPECT_EQ(rows(static_cast<int>(errorScreen.size())), errorScreen) << c.what;
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(root_)) {
      after[entry.path().filename()] = read(entry.path().filename());
    }
    if (std::string(c.what) == "the .cnf") {
      // The import before the configuration did what it does; only its files changed.
      for (const char* made : {"SFMCONF.DAT", "SFMCONF.TLV", "TOLVANE.ADD"}) {
        // Takes over the state after the run for these three names, which leaves them out of the
        // comparison. A name missing from `after` is inserted as empty in both maps, so this does
        // not check that the files were made.
        before[made] = after[made];
      }
    }
    EXPECT_EQ(after, before) << c.what;
    const std::vector<std::string> causes = afterScreen_.lines(AfterScreenLines::Which::causes);
    // Has to be an ASSERT: the next check reads causes[0], which does not exist when the list is
    // empty.
    ASSERT_EQ(causes.size(), 1u) << c.what;
    EXPECT_NE(causes[0].find("are one name in different letter case"), std::string::npos)
        << causes[0];
  }
}

// RIVULET is really there in each turn. If the run cut "../RIVULET" down to its last part, it
// would find the list and not reach the error screen.
TEST_F(ProgramRun, NamesThatNameNoFileFailLikeAMissingList) {
  for (std::string name : {std::string(""), std::string("../RIVULET"), std::string(255, 'A'),
                           std::string("RIV\x01\x1b[2J")}) {
    write("RIVULET", rivulet);
    test::ScriptedKeySource keys;
    keys.type(name + "\r");
    // A fresh screen for each name, so that the error screen of the turn before cannot satisfy the
    // check.
    screen_ = TextScreen(1, 1);
    EXPECT_EQ(run(keys), 0);
    EXPECT_EQ(rows(10), errorScreen) << name;
    EXPECT_FALSE(exists("TOLVANE.ADD")) << name;
  }
}

// The hub list is present and readable, so the failure comes from SFMCONF.DAT alone. The directory
// has to survive it and not be replaced by a file.
TEST_F(ProgramRun, ConferenceFileThatIsADirectoryEndsOnTheErrorScreen) {
  fs::create_directory(root_ / "SFMCONF.DAT");
  write("RIVULET", rivulet);
  test::ScriptedKeySource keys;
  keys.type("rivulet\r");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(10), errorScreen);
  EXPECT_TRUE(fs::is_directory(root_ / "SFMCONF.DAT"));
}

// The keys end before Enter, so "RIVU" is not taken as an answer. Keys that run out later, at an
// offer, end the run without a cause instead; two of the Endings cases show that.
TEST_F(ProgramRun, RedirectedInputRunningOutAtTheHubNameIsAFailure) {
  test::ScriptedKeySource keys;
  keys.type("RIVU");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(10), errorScreen);
}

// Only an interactive source is asked for a key after the break. It then uses up the "x" and
// leaves the cursor on row 3; a redirected one stops on row 2 without the extra line.
TEST_F(ProgramRun, BreakAtTheHubNameQuestion) {
  for (bool interactive : {false, true}) {
    test::ScriptedKeySource keys;
    keys.interactiveSource = interactive;
    keys.type("RIV");
    keys.type("\x03");
    keys.type("x");  // the key that returns to the system
    screen_ = TextScreen(1, 1);
    EXPECT_EQ(run(keys), 0);
    std::string first = screen_.rowText(1);
    first.erase(first.find_last_not_of(' ') + 1);
    // The typed letters stay on the row, and the break text follows them directly.
    EXPECT_EQ(first, test::hubPrompt + "RIV" + test::breakText);
    std::string second = screen_.rowText(2);
    second.erase(second.find_last_not_of(' ') + 1);
    if (interactive) {
      EXPECT_EQ(second, test::hitAnyKey);
      EXPECT_TRUE(keys.exhausted());
      EXPECT_EQ(screen_.row(), 3);
    } else {
      EXPECT_EQ(second, "");
      EXPECT_EQ(screen_.row(), 2);
    }
    EXPECT_FALSE(exists("SFMCONF.DAT"));  // nothing was opened yet
  }
}

// The prompt scrolls up only as far as the lines after it need. From row 25 both line ends after
// the prompt scroll, which lifts it to row 23; from row 24 only the second does, which also gives
// row 23. From row 10 nothing moves.
TEST_F(ProgramRun, PromptStartsWhereTheShellLeftTheCursorWithoutClearing) {
  struct {
    int startRow, startColumn, promptRow;
    std::uint64_t scrolls;
  } cases[] = {{10, 5, 10, 0}, {25, 1, 23, 2}, {24, 1, 23, 1}};
  for (const auto& c : cases) {
    test::ScriptedKeySource keys;
    keys.type("RIV");
    keys.type("\x03");
    screen_ = TextScreen(c.startRow, c.startColumn);
    run(keys);
    std::string row = screen_.rowText(c.promptRow);
    // Columns count from 1 and substr from 0. The expected text is 63 characters long, so from
    // column 5 it runs to column 67 and still fits on the row.
    EXPECT_EQ(row.substr(c.startColumn - 1, 63), test::hubPrompt + "RIV" + test::breakText)
        << c.startRow;
    EXPECT_EQ(screen_.scrollCount(), c.scrolls) << c.startRow;
    // A clear would have written every cell, including this far corner that the prompt does not
    // reach.
    EXPECT_FALSE(screen_.known(1, 80)) << "nothing was cleared";
  }
}

TEST_F(ProgramRun, FinishedRunEndsOnTheClosingScreen) {
  write("RIVULET", rivulet);
  write("SFMCONF.DAT", test::nameOnlyRecord("General Chat"));
  settings_.supportDialUp1 = "(555) 123-4567";
  settings_.supportDialUp2 = "(555) 765-4321";
  test::ScriptedKeySource keys;
  // The hub name, three declined offers, Y to the configuration question and the list's name. The
  // empty answers queued next accept what each remaining question proposes.
  keys.type("RIVULET\rnnnYRIVULET\r");
  for (int answer = 0; answer < 9; ++answer) keys.type("\r");
  EXPECT_EQ(run(keys), 0);
  std::vector<std::string> expected = test::closingScreen("(555) 123-4567", "(555) 765-4321");
  expected.push_back("");  // the row the cursor is left on
  EXPECT_EQ(rows(14), expected);
  // These widths are checked on the expected rows, not on the screen. They hold the shared test
  // data to fixed numbers, and through the comparison above the screen as well.
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(expected[row - 1].size(), 69u) << row;
  EXPECT_EQ(expected[7].size(), 61u);
  EXPECT_EQ(screen_.cell(1, 10).attribute, 0x09);
  EXPECT_EQ(screen_.cell(12, 40).attribute, 0x09);
  EXPECT_EQ(screen_.cell(20, 1).attribute, 0x0F);  // cleared in 15 on 0
  EXPECT_EQ(screen_.row(), 14);
  EXPECT_EQ(screen_.column(), 1);
  EXPECT_TRUE(exists("RIVULET.cnf"));
  // Together with the closing screen, this shows that the run asked as many questions as there
  // were answers: one fewer would leave a key unread.
  EXPECT_TRUE(keys.exhausted());
}

// Two offers are declined, one is accepted, and the last "n" declines the configuration. There was
// no SFMCONF.DAT before, so its 128 bytes are exactly one record.
TEST_F(ProgramRun, DecliningTheConfigurationQuestionLeavesTheExplanation) {
  write("RIVULET", rivulet);
  write("rivulet.CNF", "an older file that must not be touched");
  test::ScriptedKeySource keys;
  keys.type("RIVULET\rnnyn");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(7), test::cnfExplanation());
  EXPECT_EQ(read("rivulet.CNF"), "an older file that must not be touched");
  EXPECT_EQ(read("SFMCONF.DAT").size(), 128u);  // the one accepted conference stays
  EXPECT_TRUE(keys.exhausted());
}

struct EndingCase {
  // Becomes part of the test's name, so it has to be unique in the table and use only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  // Typed as one burst. Where the string ends, the keys have run out, which is itself the ending
  // some cases test.
  std::string keys;
  RunOptions options;
  // Compared as a whole, in order: an extra or missing line fails the case.
  std::vector<std::string> summary;  // below the last screen
  bool failed;                       // a cause is told besides
};

// GoogleTest finds this by its name in the namespace of EndingCase and uses it to show the
// parameter. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

// ProgramRun supplies the fixture and WithParamInterface supplies GetParam, which TEST_P needs.
class Endings : public ProgramRun, public ::testing::WithParamInterface<EndingCase> {};

// Every end says what the run added, and how to undo it only when there is something to undo.
TEST_P(Endings, SayWhatTheRunAddedHoweverItEnded) {
  const EndingCase& c = GetParam();
  for (const auto& [name, bytes] : c.files) write(name, bytes);
  test::ScriptedKeySource keys;
  keys.type(c.keys);
  options_ = c.options;
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(afterScreen_.lines(AfterScreenLines::Which::summaries), c.summary);
  EXPECT_EQ(afterScreen_.holds(AfterScreenLines::Which::causes), c.failed);
  // The summary follows the cause.
  const std::vector<std::string> all = afterScreen_.lines();
  // Stops the test before the iterator arithmetic below could step in front of the first line.
  ASSERT_GE(all.size(), c.summary.size());
  EXPECT_TRUE(std::equal(c.summary.begin(), c.summary.end(), all.end() - c.summary.size()));
}

// Follows the answers to the offers: it accepts the configuration, names the list and leaves each
// later question at its proposal.
const std::string cnfKeys = "YRIVULET\r\r\r\r\r\r\r\r\r\r";
// Five records, so the first conference a run adds on top of them is #6.
const std::string fiveRecords = test::conferenceFile(
    {"Main Board", "General Chat", "Programmers Corner", "General Chat Archive", "SYSOPS, ONLY"});
// Expected only when SFMCONF.DAT existed and the run added to it. Without additions the summary
// says "unchanged", and without an earlier file it says the file is new.
const std::string keptLine =
    "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it";

// In the case that keeps the earlier .cnf, one conference is carried as #1 and two are accepted.
// They become #2-#3, and the new .cnf has 1 + 2 = 3 CONF= lines. The expected lines name the
// existing backup files in the spelling found on disk. The error case answers 300 after one
// conference was accepted: that one stays added and is reported along with the cause.
INSTANTIATE_TEST_SUITE_P(
    Runs, Endings,
    ::testing::Values(
        EndingCase{"BrokenOffAtTheHubName",
                   {{"RIVULET", rivulet}},
                   "RIV\x03",
                   {},
                   {"quillset: added no conferences; SFMCONF.DAT unchanged"},
                   false},
        EndingCase{"BrokenOffAtTheLevel",
                   {{"RIVULET", rivulet}, {"SFMCONF.DAT", fiveRecords}},
                   "RIVULET\ryy\x03",
                   {},
                   {"quillset: added 1 conference from RIVULET as #6 before the break", keptLine},
                   false},
        EndingCase{
            "KeysRanOutAtAnOffer",
            {{"RIVULET", rivulet}, {"SFMCONF.DAT", fiveRecords}},
            "RIVULET\ry",
            {},
            {"quillset: added 1 conference from RIVULET as #6 before the keys ran out", keptLine},
            false},
        EndingCase{"KeysRanOutBeforeAnything",
                   {{"RIVULET", rivulet}, {"SFMCONF.DAT", fiveRecords}},
                   "RIVULET\r",
                   {},
                   {"quillset: added no conferences from RIVULET; "
                    "SFMCONF.DAT unchanged"},
                   false},
        EndingCase{"ErrorAfterAnAccepted",
                   {{"RIVULET", rivulet}, {"SFMCONF.DAT", fiveRecords}},
                   "RIVULET\ryy300\r",
                   {},
                   {"quillset: added 1 conference from RIVULET as #6 before the error", keptLine},
                   true},
        EndingCase{"NothingAdded",
                   {{"RIVULET", rivulet}, {"SFMCONF.DAT", fiveRecords}},
                   "RIVULET\rnnnN",
                   {},
                   {"quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged",
                    "quillset: no .cnf written: the configuration was declined"},
                   false},
        EndingCase{"DeclinedWithoutAConferenceFileBefore",
                   {{"RIVULET", rivulet}},
                   "RIVULET\rnny50\rN",
                   {},
                   {"quillset: added 1 conference from RIVULET as #1",
                    "quillset: SFMCONF.DAT is new: there was none before this run",
                    "quillset: no .cnf written: the configuration was declined"},
                   false},
        EndingCase{"NewOnlyWithTheEarlierCnfKept",
                   {{"RIVULET", rivulet},
                    {"SFMCONF.DAT", test::nameOnlyRecord("General Chat")},
                    {"sfmconf.tlv", "an older backup"},
                    {"rivulet.CNF", "the earlier configuration"},
                    {"rivulet.cnf.BAK", "an older copy"}},
                   "RIVULET\ry50\ry" + cnfKeys,
                   {true, std::nullopt},
                   {"quillset: added 2 conferences from RIVULET as #2-#3",
                    "quillset: passed over 1 already carried: General Chat (#1)",
                    "quillset: sfmconf.tlv keeps SFMCONF.DAT as it was; quillset --restore undoes "
                    "it",
                    "quillset: wrote RIVULET.cnf with 3 CONF= lines; the one it replaced is kept "
                    "as rivulet.cnf.BAK"},
                   false},
        // A copy some earlier run left is none this run kept.
        EndingCase{"ALeftoverKeptCnfWithoutAnEarlierCnf",
                   {{"RIVULET", rivulet},
                    {"SFMCONF.DAT", test::nameOnlyRecord("General Chat")},
                    {"RIVULET.cnf.bak", "left by another run"}},
                   "RIVULET\rnnn" + cnfKeys,
                   {},
                   {"quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged",
                    "quillset: wrote RIVULET.cnf with 1 CONF= line"},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
