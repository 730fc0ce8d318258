// Each failure a run can meet, provoked with a small directory and the keys a sysop types, and
// the lines the sysop then reads below the last screen. Failures of the disk and of single
// file operations are provoked in faults/failure_sentences_test.cpp.

#include "run/failure_sentences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "conferences/review.h"
#include "console/scripted_key_source.h"
#include "file_flags.h"
#include "run/program.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

using test::conferenceRecord;

// One row of the table below. Rows fill the members by position, so a new member belongs after
// `marks`, whose default lets rows without marks leave it out.
struct FailureCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // "/" makes a directory
  std::vector<std::string> keys;                           // one burst each
  std::vector<std::string> lines;                          // what follows "quillset: "
  // Files then marked immutable or append-only, which only root may do.
  std::vector<std::pair<std::string, test::FileMark>> marks = {};
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

// GoogleTest builds a new fixture for each row, so no row sees the files of another.
class SysopSentence : public ::testing::TestWithParam<FailureCase> {
 protected:
  test::TemporaryBbs bbs_;
  // Refers into `bbs_`; members are initialised in the order they are declared, so this one has to
  // stay below it.
  const fs::path& root_ = bbs_.path();
};

// Runs the whole program over one prepared directory with typed keys for a keyboard, then compares
// the lines it leaves for after the screen. Files, marks and keys must all be in place before the
// run starts.
TEST_P(SysopSentence, NamesTheFailureAsTheSysopKnowsIt) {
  const FailureCase& c = GetParam();
  for (const auto& [name, bytes] : c.files) {
    if (bytes == "/") {
      fs::create_directory(root_ / name);
    } else {
      // Binary mode keeps CR LF and a lone LF as the row spells them, since the expected line and
      // byte numbers depend on them. The unnamed stream is destroyed at the end of the statement,
      // so the bytes are written out before the run opens the file.
      std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
  }
  // GTEST_SKIP returns from the test body, so without root a row with marks ends here, before the
  // run.
  if (!c.marks.empty() && ::geteuid() != 0) GTEST_SKIP() << "marks are a root's to set";
  // Marks come after all the files are written, because an immutable or append-only file would
  // refuse the writing above.
  for (const auto& [name, mark] : c.marks) ASSERT_TRUE(test::markFile(root_ / name, mark)) << name;
  test::ScriptedKeySource keys;
  for (const std::string& burst : c.keys) keys.type(burst);
  TextScreen screen(1, 1);
  AfterScreenLines afterScreen;
  BbsDirectory directory(root_);
  // These runs return 0 although they fail, so the status says nothing about the failure and the
  // lines have to. Another status stops the test here, before the lines are compared.
  ASSERT_EQ(runProgram(screen, keys, directory, Settings(), RunOptions{}, afterScreen), 0);
  std::vector<std::string> expected;
  for (const std::string& line : c.lines) expected.push_back("quillset: " + line);
  // Compares whole lists, so a missing sentence, an extra one or a changed order fails just as a
  // wrong word does.
  EXPECT_EQ(afterScreen.lines(AfterScreenLines::Which::causes), expected);
}

// Takes the list by value, so the shared opening keys stay unchanged and each row adds its last
// burst to a copy.
std::vector<std::string> keysThen(std::vector<std::string> keys, const std::string& last) {
  keys.push_back(last);
  return keys;
}

// Built when the tests are made, once the shared hub list exists.
std::vector<FailureCase> failureCases() {
  const std::string& rivulet = test::rivuletList;
  // Two records of 128 bytes and five digits make 261 bytes, which gives the "2 records and 5
  // bytes" of the expected sentence.
  const std::string twoRecordsAndFive =
      conferenceRecord("Main Board", "MAIN", 10) + conferenceRecord("Files", "FILES", 10) + "12345";
  const std::string lfOnly = "RIVULET\nRiverbank\n1,General Chat,101,GENERAL\n";
  // The hub name, three offers declined, then Y to the configuration question. The burst keysThen
  // adds starts with the hub name for the configuration file.
  const std::vector<std::string> declineAllThenConfigure = {"RIVULET\r", "n", "n", "n", "Y"};
  return {
      {"MistypedHubName",
       {{"RIVULET", rivulet}},
       {"RIVULETT\r"},
       {"no hub list named RIVULETT in this directory (letter case aside)",
        "run 'quillset --check RIVULETT' for the details"}},
      // The command is one the sysop can type: the name one word, a leading dash no option.
      {"MistypedHubNameWithABlank",
       {{"RIVULET", rivulet}},
       {"MY HUB\r"},
       {"no hub list named MY HUB in this directory (letter case aside)",
        "run 'quillset --check \"MY HUB\"' for the details"}},
      {"MistypedHubNameADoubleQuoteCannotHold",
       {{"RIVULET", rivulet}},
       {"MY $HUB\r"},
       {"no hub list named MY $HUB in this directory (letter case aside)",
        "for the details, run: quillset --check 'MY $HUB'"}},
      {"MistypedHubNameWithALeadingDash",
       {{"RIVULET", rivulet}},
       {"-RIVULET\r"},
       {"no hub list named -RIVULET in this directory (letter case aside)",
        "run 'quillset --check=-RIVULET' for the details"}},
      {"HubListIsADirectory",
       {{"RIVULET", "/"}},
       {"rivulet\r"},
       {"the hub list rivulet cannot be copied for the run: not a regular file",
        "run 'quillset --check rivulet' for the details"}},
      {"HubListLinesEndInLfAlone",
       {{"RIVULET", lfOnly}},
       {"RIVULET\r"},
       {"the hub list RIVULET is cut short at line 4, byte 45 (LF-only lines)",
        "run 'quillset --check RIVULET' for the details"}},
      // Two entries appended by a Linux tool: read as one, and the list ends inside the second.
      {"HubListLfLinesAppended",
       {{"RIVULET",
         "RIVULET\r\nRiverbank\r\n1,General Chat,101,GEN\r\n1,Retro,12,RET\n1,Misc,13,MISC\n"}},
       {"RIVULET\r", "nn"},
       {"the hub list RIVULET is cut short at line 6, byte 74",
        "in RIVULET, line 4 ends in LF alone: the lines appended after line 3 need CR LF",
        "run 'quillset --check RIVULET' for the details"}},
      {"HubListHeaderOnly",
       {{"RIVULET", "RIVULET\r\n"}},
       {"RIVULET\r"},
       {"the hub list RIVULET is cut short at line 2, byte 9",
        "run 'quillset --check RIVULET' for the details"}},
      {"HubListEntryCutShort",
       {{"RIVULET", "RIVULET\r\nRiverbank\r\n1,General Chat\r\n"}},
       {"RIVULET\r", "y"},
       {"the hub list RIVULET is cut short at line 4, byte 36",
        "run 'quillset --check RIVULET' for the details"}},
      {"HubListLineTooLong",
       {{"RIVULET", "RIVULET\r\n" + std::string(40000, 'x')}},
       {"RIVULET\r"},
       {"the hub list RIVULET has a line or item longer than 32,766 bytes at line 2, byte 32776",
        "run 'quillset --check RIVULET' for the details"}},
      {"ConferenceFileNotWholeRecords",
       {{"RIVULET", rivulet}, {"SFMCONF.DAT", twoRecordsAndFive}},
       {"RIVULET\r"},
       {"SFMCONF.DAT is not whole 128-byte records (2 records and 5 bytes), so the run changed "
        "nothing; 'quillset --list' shows its records"}},
      {"ConferenceFileIsADirectory",
       {{"RIVULET", rivulet}, {"SFMCONF.DAT", "/"}},
       {"RIVULET\r"},
       {"SFMCONF.DAT cannot be read: not a regular file"}},
      {"SecurityLevelOutsideTheRange",
       {{"RIVULET", rivulet}},
       {"RIVULET\r", "y", "y", "300\r"},
       {"a conference cannot be stored: a security level outside 0-255; SFMCONF.DAT holds 1 "
        "record"}},
      {"HubListSecurityChoiceTooLarge",
       {{"RIVULET", "RIVULET\r\nRiverbank\r\n99999999999,General Chat,101,GENERAL\r\n"}},
       {"RIVULET\r"},
       {"the hub list RIVULET has a security choice too large to read, at line 3, byte 32",
        "run 'quillset --check RIVULET' for the details"}},
      {"KeyboardInputEnded",
       {{"RIVULET", rivulet}},
       {"RIVU"},
       {"the keyboard input ended before the run was done"}},
      {"ConfigurationFileIsADirectory",
       {{"RIVULET", rivulet}, {"RIVULET.cnf", "/"}},
       keysThen(declineAllThenConfigure, "RIVULET\r"),
       {"the configuration file RIVULET.cnf cannot be written: Is a directory"}},
      {"EarlierConfigurationFileCannotBeKept",
       {{"RIVULET", rivulet}, {"RIVULET.cnf", "EARLIER"}, {"rivulet.cnf.bak", "/"}},
       keysThen(declineAllThenConfigure, "RIVULET\r" + std::string(9, '\r')),
       {"the earlier configuration file RIVULET.cnf cannot be kept as RIVULET.cnf.bak (target is "
        "a directory); both are as they were"}},
      {"TwoSpellingsOfTheCnf",
       {{"RIVULET", rivulet}, {"RIVULET.cnf", "EARLIER"}, {"rivulet.CNF", "OTHER"}},
       keysThen(declineAllThenConfigure, "RIVULET\r"),
       {"RIVULET.cnf and rivulet.CNF are one name in different letter case, so the run cannot "
        "tell which is RIVULET.cnf; neither is touched: rename or remove the one that is not"}},
      {"TwoSpellingsOfTheConferenceFile",
       {{"RIVULET", rivulet}, {"SFMCONF.DAT", ""}, {"sfmconf.dat", ""}},
       {"RIVULET\r"},
       {"SFMCONF.DAT and sfmconf.dat are one name in different letter case, so the run cannot "
        "tell which is SFMCONF.DAT; neither is touched: rename or remove the one that is not"}},
      {"ThreeSpellingsOfTheHubList",
       {{"RIVULET", rivulet}, {"Rivulet", rivulet}, {"rivulet", rivulet}},
       {"rivulet\r"},
       {"RIVULET, Rivulet and rivulet are one name in different letter case, so the run cannot "
        "tell which is rivulet; neither is touched: rename or remove the one that is not"}},
      {"ConferenceFileMarkedAppendOnly",
       {{"RIVULET", rivulet}, {"SFMCONF.DAT", conferenceRecord("Main Board", "MAIN", 10)}},
       {"RIVULET\r"},
       {"SFMCONF.DAT cannot be opened for writing (Operation not permitted); it holds 1 record"},
       {{"SFMCONF.DAT", test::FileMark::appendOnly}}},
      {"OldWorkCopyMarkedImmutable",
       {{"RIVULET", rivulet}, {"TOLVANE.ADD", "an old copy"}},
       {"RIVULET\r"},
       {"the work copy TOLVANE.ADD cannot be removed or replaced (Operation not permitted); "
        "SFMCONF.DAT is as it was"},
       {{"TOLVANE.ADD", test::FileMark::immutable}}},
      {"ConfigurationHubListMissing",
       {{"RIVULET", rivulet}},
       keysThen(declineAllThenConfigure, "LANTERN\r"),
       {"no hub list named LANTERN in this directory (letter case aside)",
        "run 'quillset --check LANTERN' for the details"}},
  };
}

// The row's name becomes part of the test's name, for which GoogleTest accepts only letters,
// digits and underscores, and no name twice.
INSTANTIATE_TEST_SUITE_P(Failures, SysopSentence, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Temporaries never show: the backup is named for what it is.
TEST(SysopSentenceText, NamesTheBackupNeverItsTemporary) {
  // The failure carries the temporary's name beside the backup's, so a sentence built from the
  // wrong field would show up here.
  RunFailure failure(failure::diskFull,
                     {.operation = Operation::writing,
                      .file = "SFMCONF.TLV",
                      .temporary = BbsDirectory::temporaryNameFor("SFMCONF.TLV")},
                     "No space left on device");
  EXPECT_EQ(sentencesFor(failure, FailureContext{}),
            std::vector<std::string>{"the backup SFMCONF.TLV cannot be made (No space left on "
                                     "device); SFMCONF.DAT and every backup are as they were"});
}

// A restore moves SFMCONF.DAT and the backups and makes no backup: what failed is named, and
// that nothing changed.
TEST(SysopSentenceText, NamesTheStepOfARestoreThatFailed) {
  // Pairs a failure with its one full sentence. The move names both its file and its target; the
  // write goes by way of a temporary, which must stay out of the text.
  struct {
    RunFailure failure;
    std::string sentence;
  } cases[] = {
      {RunFailure(failure::deviceIoError,
                  {.operation = Operation::moving, .file = "SFMCONF.T03", .target = "SFMCONF.DAT"},
                  "Input/output error"),
       "SFMCONF.T03 cannot be moved to SFMCONF.DAT (Input/output error); SFMCONF.DAT and every "
       "backup are as they were"},
      {RunFailure(failure::diskFull,
                  {.operation = Operation::writing,
                   .file = "SFMCONF.DAT",
                   .temporary = BbsDirectory::temporaryNameFor("SFMCONF.DAT")},
                  "No space left on device"),
       "SFMCONF.DAT cannot be replaced (No space left on device); it is as it was"},
  };
  FailureContext restoring;
  restoring.restoring = true;
  for (const auto& c : cases) {
    EXPECT_EQ(sentencesFor(c.failure, restoring), std::vector<std::string>{c.sentence});
  }
}

// The counter's limit is said in the check's words, so the two never give different numbers.
TEST(SysopSentenceText, TooManyConferencesGivesTheCountersLimit) {
  try {
    // Starts at the largest std::int32_t, 2,147,483,647, so a single count more has to throw. The
    // limit in the sentence is one less, 2,147,483,646.
    std::int32_t counter = std::numeric_limits<std::int32_t>::max();
    countOne(counter, Operation::numberingHubConference);
    // Reached only if countOne returns; FAIL then records the failure and leaves the test without
    // passing through the handler.
    FAIL() << "counted to " << counter;
  } catch (const RunFailure& failure) {
    EXPECT_EQ(sentencesFor(failure, FailureContext{}),
              std::vector<std::string>{"too many conferences: more than the run's counter can "
                                       "count (2,147,483,646 at most)"});
  }
}

}  // namespace
}  // namespace quillset
