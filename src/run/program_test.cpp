#include "run/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/scripted_key_source.h"
#include "scenario_data.h"
#include "temporary_directory.h"
#include "terminal/pipe_front_end.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& errorScreen = e2e::texts::errorScreen();

const std::string& rivulet = e2e::files::rivuletList;

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testsupport::makeTemporaryDirectory("quillset-run"); }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool exists(const std::string& name) { return fs::exists(root_ / name); }

  int run(ScriptedKeySource& keys) {
    BbsDirectory directory(root_);
    return runProgram(screen_, keys, directory, settings_, afterScreen_);
  }
  std::vector<std::string> rows(int count) {
    std::vector<std::string> text;
    for (int row = 1; row <= count; ++row) {
      std::string line = screen_.rowText(row);
      line.erase(line.find_last_not_of(' ') + 1);
      text.push_back(line);
    }
    return text;
  }

  fs::path root_;
  TextScreen screen_{1, 1};
  Settings settings_;
  AfterScreenLines afterScreen_;
};

TEST_F(ProgramRun, UnknownHubEndsOnTheErrorScreenAndNeverReadsTheOldWorkCopy) {
  write("TOLVANE.ADD", rivulet);
  ScriptedKeySource keys;
  keys.type("NOSUCHHUB\r");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(10), errorScreen);
  EXPECT_EQ(screen_.rowText(11), std::string(80, ' '));
  EXPECT_EQ(screen_.row(), 11);
  EXPECT_EQ(screen_.column(), 1);
  EXPECT_FALSE(exists("TOLVANE.ADD"));
  EXPECT_TRUE(exists("SFMCONF.DAT"));
  EXPECT_EQ(read("SFMCONF.DAT"), "");
  EXPECT_FALSE(exists("SFMCONF.TLV"));  // nothing to back up
  EXPECT_EQ(screen_.bellCount(), 1u);
  EXPECT_EQ(afterScreen_.lines(), std::vector<std::string>(std::begin(e2e::texts::unknownHubCause),
                                                           std::end(e2e::texts::unknownHubCause)));
}

TEST_F(ProgramRun, ErrorScreenColours) {
  ScriptedKeySource keys;
  keys.type("NOSUCHHUB\r");
  run(keys);
  struct {
    int row;
    int column;
    std::uint8_t attribute;
  } cells[] = {{1, 14, 0x8F}, {4, 4, 0x0F}, {6, 4, 0x0D}, {8, 4, 0x0D},
               {10, 4, 0x0A}, {1, 1, 0x8F}, {2, 1, 0x07}, {12, 1, 0x07}};
  for (const auto& c : cells) {
    EXPECT_EQ(screen_.cell(c.row, c.column).attribute, c.attribute) << c.row << "," << c.column;
  }
}

TEST_F(ProgramRun, BackupIsMadeFirstAndReplacesAnOlderOne) {
  std::string records =
      e2e::files::nameOnlyRecord("Main Board") + e2e::files::nameOnlyRecord("General Chat");
  write("SFMCONF.DAT", records);
  write("sfmconf.tlv", "an older backup");
  ScriptedKeySource keys;
  keys.type("NOSUCHHUB\r");
  run(keys);
  EXPECT_EQ(read("sfmconf.tlv"), records);
  EXPECT_FALSE(exists("SFMCONF.TLV"));
  EXPECT_EQ(read("SFMCONF.DAT"), records);
}

TEST_F(ProgramRun, NamesThatNameNoFileFailLikeAMissingList) {
  for (std::string name : {std::string(""), std::string("../RIVULET"), std::string(255, 'A'),
                           std::string("RIV\x01\x1b[2J")}) {
    write("RIVULET", rivulet);
    ScriptedKeySource keys;
    keys.type(name + "\r");
    screen_ = TextScreen(1, 1);
    EXPECT_EQ(run(keys), 0);
    EXPECT_EQ(rows(10), errorScreen) << name;
    EXPECT_FALSE(exists("TOLVANE.ADD")) << name;
  }
}

TEST_F(ProgramRun, ConferenceFileThatIsADirectoryEndsOnTheErrorScreen) {
  fs::create_directory(root_ / "SFMCONF.DAT");
  write("RIVULET", rivulet);
  ScriptedKeySource keys;
  keys.type("rivulet\r");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(10), errorScreen);
  EXPECT_TRUE(fs::is_directory(root_ / "SFMCONF.DAT"));
}

TEST_F(ProgramRun, RedirectedInputRunningOutAtTheHubNameIsAFailure) {
  ScriptedKeySource keys;
  keys.type("RIVU");
  EXPECT_EQ(run(keys), 0);
  EXPECT_EQ(rows(10), errorScreen);
}

TEST_F(ProgramRun, BreakAtTheHubNameQuestion) {
  for (bool interactive : {false, true}) {
    ScriptedKeySource keys;
    keys.interactiveSource = interactive;
    keys.type("RIV");
    keys.type("\x03");
    keys.type("x");  // the key that returns to the system
    screen_ = TextScreen(1, 1);
    EXPECT_EQ(run(keys), 0);
    std::string first = screen_.rowText(1);
    first.erase(first.find_last_not_of(' ') + 1);
    EXPECT_EQ(first, "Please Enter Hub's Name (LANTERN, RIVULET, OAKSHADE) RIV*Break*");
    std::string second = screen_.rowText(2);
    second.erase(second.find_last_not_of(' ') + 1);
    if (interactive) {
      EXPECT_EQ(second, "Hit any key to return to system");
      EXPECT_TRUE(keys.exhausted());
      EXPECT_EQ(screen_.row(), 3);
    } else {
      EXPECT_EQ(second, "");
      EXPECT_EQ(screen_.row(), 2);
    }
    EXPECT_FALSE(exists("SFMCONF.DAT"));  // nothing was opened yet
  }
}

TEST_F(ProgramRun, PromptStartsWhereTheShellLeftTheCursorWithoutClearing) {
  struct {
    int startRow, startColumn, promptRow;
    std::uint64_t scrolls;
  } cases[] = {{10, 5, 10, 0}, {25, 1, 23, 2}, {24, 1, 23, 1}};
  for (const auto& c : cases) {
    ScriptedKeySource keys;
    keys.type("RIV");
    keys.type("\x03");
    screen_ = TextScreen(c.startRow, c.startColumn);
    run(keys);
    std::string row = screen_.rowText(c.promptRow);
    EXPECT_EQ(row.substr(c.startColumn - 1, 63),
              "Please Enter Hub's Name (LANTERN, RIVULET, OAKSHADE) RIV*Break*")
        << c.startRow;
    EXPECT_EQ(screen_.scrollCount(), c.scrolls) << c.startRow;
    EXPECT_FALSE(screen_.known(1, 80)) << "nothing was cleared";
  }
}

TEST_F(ProgramRun, FinishedRunEndsOnTheClosingScreen) {
  write("RIVULET", rivulet);
  write("SFMCONF.DAT", e2e::files::nameOnlyRecord("General Chat"));
  settings_.supportDialUp1 = "(555) 123-4567";
  settings_.supportDialUp2 = "(555) 765-4321";
  ScriptedKeySource keys;
  keys.type("RIVULET\rnnnYRIVULET\r");
  for (int answer = 0; answer < 9; ++answer) keys.type("\r");
  EXPECT_EQ(run(keys), 0);
  std::vector<std::string> expected = {
      "         QuillSet v1.0 was made specifically to be  used with Tolvane",
      "         and the  Spitfire BBS Package  to speed up the setup of this",
      "         net on Spitfire BBS'.  If you do  not  like the changes this",
      "         program  has  made to  your Spitfire 3.5 message base,  copy",
      "         SFMCONF.TLV  to  SFMCONF.DAT.   Please  note  that  for this",
      "         program to work properly, it must be placed in your spitfire",
      "         home directory and  Test Files Upon Boot  must be set to yes",
      "         in Spitfire for the first time you use this program.",
      "",
      "               Contact Lantern BBS for any questions/comments",
      "                        (555) 123-4567 \xFE 14.4 \xFE Node 1",
      "                        (555) 765-4321 \xFE 14.4 \xFE Node 2",
      "",
      ""};
  EXPECT_EQ(rows(14), expected);
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(expected[row - 1].size(), 69u) << row;
  EXPECT_EQ(expected[7].size(), 61u);
  EXPECT_EQ(screen_.cell(1, 10).attribute, 0x09);
  EXPECT_EQ(screen_.cell(12, 40).attribute, 0x09);
  EXPECT_EQ(screen_.cell(20, 1).attribute, 0x0F);  // cleared in 15 on 0
  EXPECT_EQ(screen_.row(), 14);
  EXPECT_EQ(screen_.column(), 1);
  EXPECT_TRUE(exists("RIVULET.cnf"));
  EXPECT_TRUE(keys.exhausted());
}

TEST_F(ProgramRun, DecliningTheConfigurationQuestionLeavesTheExplanation) {
  write("RIVULET", rivulet);
  write("rivulet.CNF", "an older file that must not be touched");
  ScriptedKeySource keys;
  keys.type("RIVULET\rnnyn");
  EXPECT_EQ(run(keys), 0);
  std::vector<std::string> explanation = {
      "Please note that this may take up to 5 minutes depending on how many",
      "Different message areas you have on your BBS",
      "",
      "This program also allows you, if you use JNet, to automatically create",
      "a .CNF file for your specific hub with very little questions. This way",
      "is much faster than manually doing it. Do you wish to make a .CNF file?",
      ""};
  EXPECT_EQ(rows(7), explanation);
  EXPECT_EQ(read("rivulet.CNF"), "an older file that must not be touched");
  EXPECT_EQ(read("SFMCONF.DAT").size(), 128u);  // the one accepted conference stays
  EXPECT_TRUE(keys.exhausted());
}

}  // namespace
}  // namespace quillset
