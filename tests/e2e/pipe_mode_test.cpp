// Redirected standard input and output: every byte one key, no escape sequence written, the
// final screen dumped as text.
#include <gtest/gtest.h>

#include <regex>

#include "bbs_directory.h"
#include "pipe_run.h"
#include "scenario_data.h"

namespace e2e {
namespace {

std::string dump(const std::vector<std::string>& rows) {
  std::string text;
  for (const auto& row : rows) text += row + "\n";
  return text;
}

std::string errorScreenDump() {
  return dump(texts::errorScreen());
}

// The explanation before the configuration question, as left when N declines it.
std::string declinedDump() {
  auto rows = texts::cnfExplanation();
  rows.pop_back();  // its last line is empty: trailing empty rows are left out
  return dump(rows);
}

const std::string oldWorkCopy = files::hubList("OLDHUB", "Old", {{"1", "Stale", "1", "OLD"}});
const std::string threeRecords = files::conferenceFile({"Main Board", "Files", "Chatter"});

struct UnknownHubCase {
  const char* name;
  bool conferenceFileExists;
  friend std::ostream& operator<<(std::ostream& out, const UnknownHubCase& c) {
    return out << c.name;
  }
};

class UnknownHub : public ::testing::TestWithParam<UnknownHubCase> {};

TEST_P(UnknownHub, EndsOnTheErrorScreenWithTheOldWorkCopyGone) {
  BbsDirectory directory;
  directory.write("TOLVANE.ADD", oldWorkCopy);
  if (GetParam().conferenceFileExists) directory.write("SFMCONF.DAT", threeRecords);

  PipeResult result = runPiped(directory, "NOSUCHHUB\r");

  EXPECT_EQ(result.status, exitedWith(0));
  // The prompt went out before the clear, so the dump is the error screen alone.
  EXPECT_EQ(result.output, errorScreenDump());
  EXPECT_FALSE(directory.exists("TOLVANE.ADD"));
  if (GetParam().conferenceFileExists) {
    EXPECT_EQ(directory.read("SFMCONF.DAT"), threeRecords);
    EXPECT_EQ(directory.read("SFMCONF.TLV"), threeRecords);
    EXPECT_EQ(directory.names(),
              (std::set<std::string>{".quillset.lock", "SFMCONF.DAT", "SFMCONF.TLV"}));
  } else {
    EXPECT_EQ(directory.read("SFMCONF.DAT"), "");
    EXPECT_EQ(directory.names(), (std::set<std::string>{".quillset.lock", "SFMCONF.DAT"}));
  }
  // Standard error is a file here: it names the cause in the sysop's words.
  EXPECT_EQ(result.errors,
            "quillset: no hub list named NOSUCHHUB in this directory (letter case aside)\n"
            "quillset: run 'quillset --check NOSUCHHUB' for the details\n");
}

INSTANTIATE_TEST_SUITE_P(Directories, UnknownHub,
                         ::testing::Values(UnknownHubCase{"WithoutConferenceFile", false},
                                           UnknownHubCase{"WithConferenceFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  friend std::ostream& operator<<(std::ostream& out, const ArgumentCase& c) {
    return out << c.name;
  }
};

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, AnswersWithoutTouchingTheDirectory) {
  BbsDirectory directory;
  directory.write("TOLVANE.ADD", oldWorkCopy);
  directory.write("RIVULET", files::rivuletList);
  const auto before = directory.names();

  PipeOptions options;
  options.arguments = GetParam().arguments;
  PipeResult result = runPiped(directory, "RIVULET\r", options);

  EXPECT_EQ(result.status, exitedWith(GetParam().status));
  EXPECT_EQ(directory.names(), before);
  EXPECT_EQ(directory.read("TOLVANE.ADD"), oldWorkCopy);
  if (GetParam().status == 0) {
    EXPECT_NE(result.output, "");
    EXPECT_EQ(result.errors, "");
  } else {
    EXPECT_EQ(result.output, "");
    // The reason, then the usage (two lines) when the arguments make no sense.
    EXPECT_TRUE(std::regex_match(result.errors, std::regex("[^\n]+\n([^\n]+\n[^\n]+\n)?")))
        << result.errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine,
                         ::testing::Values(ArgumentCase{"Help", {"--help"}, 0},
                                           ArgumentCase{"Version", {"--version"}, 0},
                                           ArgumentCase{"UnknownOption", {"--fast"}, 2},
                                           ArgumentCase{"HubNameAsArgument", {"RIVULET"}, 2},
                                           ArgumentCase{"HelpWithMore", {"--help", "RIVULET"}, 2},
                                           ArgumentCase{"Empty", {""}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, VersionNamesTheRelease) {
  BbsDirectory directory;
  PipeOptions options;
  options.arguments = {"--version"};
  EXPECT_NE(runPiped(directory, "", options).output.find("1.0"), std::string::npos);
}

struct ImportCase {
  const char* name;
  std::string list;
  std::string input;
  bool errorScreen;
  std::string appended;  // the records expected after the three already there
  friend std::ostream& operator<<(std::ostream& out, const ImportCase& c) { return out << c.name; }
};

class PipedImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(PipedImport, AppendsTheAcceptedRecords) {
  BbsDirectory directory;
  directory.write("SFMCONF.DAT", threeRecords);
  directory.write("HUB", GetParam().list);

  PipeResult result = runPiped(directory, GetParam().input);

  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, GetParam().errorScreen ? errorScreenDump() : declinedDump());
  EXPECT_EQ(directory.read("SFMCONF.DAT"), threeRecords + GetParam().appended);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), threeRecords);
}

const std::string askingList = files::hubList("HUB", "Hub", {{"0", "Asked", "7", "ASK"}});

INSTANTIATE_TEST_SUITE_P(
    Answers, PipedImport,
    ::testing::Values(
        ImportCase{"SecurityAnswer255", askingList, "HUB\ry255\rN", false,
                   files::conferenceRecord("Asked", "ASK", 255)},
        ImportCase{"SecurityAnswer256", askingList, "HUB\ry256\r", true, ""},
        ImportCase{"SecurityAnswerRedone", askingList, "HUB\ryabc\r12.5\rN", false,
                   files::conferenceRecord("Asked", "ASK", 12)},
        ImportCase{"OtherKeysAskAgain", askingList, "HUB\rxQy0\rN", false,
                   files::conferenceRecord("Asked", "ASK", 0)},
        // The empty line after the last entry starts a fourth entry that cannot be read.
        ImportCase{"ListEndingInAnEmptyLine", files::rivuletList + "\r\n", "HUB\rYy7\rn", true,
                   files::conferenceRecord("General Chat", "GENERAL", 200) +
                       files::conferenceRecord("Sysops, Only", "SYSOPS", 7)},
        ImportCase{"ListWithAnEndOfFileByte", files::rivuletList + "\x1A" + "junk", "HUB\rnnyN",
                   false, files::conferenceRecord("Programmers Corner", "CODING", 200)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
