// Redirected standard input and output: every byte one key, no escape sequence written, the
// final screen dumped as text.
#include <gtest/gtest.h>

#include <regex>

#include "pipe_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

// Feeds the real program its keys through a pipe and judges the finished run by its exit status,
// the dumped final screen, standard error and the files left behind. Each test fills a fresh
// TemporaryBbs, calls runPiped and compares, so no case depends on another. An import ends either
// on the error screen or on the explanation left when the configuration is declined. Both exit
// with 0, so the dump tells them apart, not the status.
std::string errorScreenDump() {
  return dump(errorScreen());
}

// The explanation before the configuration question, as left when N declines it.
std::string declinedDump() {
  return dump(cnfExplanation());
}

// A leftover TOLVANE.ADD shows whether a run began: a run removes it even when the hub is unknown,
// while a mere command-line answer must leave it byte for byte.
const std::string oldWorkCopy = hubList("OLDHUB", "Old", {{"1", "Stale", "1", "OLD"}});

struct UnknownHubCase {
  const char* name;
  bool conferenceFileExists;
  // GoogleTest prints the parameter through this operator in its messages, so a failing case shows
  // its name.
  friend std::ostream& operator<<(std::ostream& out, const UnknownHubCase& c) {
    return out << c.name;
  }
};

class UnknownHub : public ::testing::TestWithParam<UnknownHubCase> {};

TEST_P(UnknownHub, EndsOnTheErrorScreenWithTheOldWorkCopyGone) {
  TemporaryBbs directory;
  directory.write("TOLVANE.ADD", oldWorkCopy);
  if (GetParam().conferenceFileExists) directory.write("SFMCONF.DAT", threeRecords);

  PipeResult result = runPiped(directory, "NOSUCHHUB\r");

  EXPECT_EQ(result.status, exitedWith(0));
  // The prompt went out before the clear, so the dump is the error screen alone.
  EXPECT_EQ(result.output, errorScreenDump());
  EXPECT_FALSE(directory.exists("TOLVANE.ADD"));
  // The backup depends on there being something to back up: an existing SFMCONF.DAT is copied to
  // SFMCONF.TLV although nothing gets imported.
  if (GetParam().conferenceFileExists) {
    EXPECT_EQ(directory.read("SFMCONF.DAT"), threeRecords);
    EXPECT_EQ(directory.read("SFMCONF.TLV"), threeRecords);
    EXPECT_EQ(directory.names(),
              (std::set<std::string>{".quillset.lock", "SFMCONF.DAT", "SFMCONF.TLV"}));
  } else {
    // read gives an optional, so comparing with "" demands that the file exists and is empty; a
    // missing file would fail here.
    EXPECT_EQ(directory.read("SFMCONF.DAT"), "");
    EXPECT_EQ(directory.names(), (std::set<std::string>{".quillset.lock", "SFMCONF.DAT"}));
  }
  // Standard error is a file here: it names the cause in the sysop's words.
  EXPECT_EQ(result.errors,
            "quillset: no hub list named NOSUCHHUB in this directory (letter case aside)\n"
            "quillset: run 'quillset --check NOSUCHHUB' for the details\n");
}

// The name becomes part of the test's name, so it must be unique within the suite and hold only
// letters, digits or underscores.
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
  TemporaryBbs directory;
  directory.write("TOLVANE.ADD", oldWorkCopy);
  // With this list present and its name typed on standard input, a program that wrongly started a
  // run would have all it needs to go ahead, and the checks below would show it.
  directory.write("RIVULET", rivuletList);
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
    // The reason, then the usage when the arguments make no sense.
    EXPECT_TRUE(std::regex_match(
        result.errors, std::regex("quillset: [^\n]+\n(usage: [^\n]+\n(       [^\n]+\n)*)?")))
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

// A plain TEST does not use the CommandLine fixture, so GetParam is not available here; the
// parameterised cases run under Arguments/CommandLine instead.
TEST(CommandLine, VersionNamesTheRelease) {
  TemporaryBbs directory;
  PipeOptions options;
  options.arguments = {"--version"};
  EXPECT_NE(runPiped(directory, "", options).output.find("1.0"), std::string::npos);
}

struct ImportCase {
  const char* name;
  std::string list;
  // One string holds all the keys in order: the hub name and its return, the answer to each offer
  // with a level where one is asked, then N for the configuration. Cases ending on the error
  // screen leave out that N.
  std::string input;
  bool errorScreen;
  std::string appended;  // the records expected after the three already there
  friend std::ostream& operator<<(std::ostream& out, const ImportCase& c) { return out << c.name; }
};

class PipedImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(PipedImport, AppendsTheAcceptedRecords) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", threeRecords);
  directory.write("HUB", GetParam().list);

  PipeResult result = runPiped(directory, GetParam().input);

  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(result.output, GetParam().errorScreen ? errorScreenDump() : declinedDump());
  // The whole file is compared, so a declined or failed entry must leave no bytes, and records
  // accepted before an error must stay.
  EXPECT_EQ(directory.read("SFMCONF.DAT"), threeRecords + GetParam().appended);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), threeRecords);
}

// The leading 0 makes the entry ask for a security level; entries with a nonzero choice get 200
// unasked. The answer 12.5 is stored as 12, and 256 ends the run with nothing appended.
const std::string askingList = hubList("HUB", "Hub", {{"0", "Asked", "7", "ASK"}});

INSTANTIATE_TEST_SUITE_P(
    Answers, PipedImport,
    ::testing::Values(
        ImportCase{"SecurityAnswer255", askingList, "HUB\ry255\rN", false,
                   conferenceRecord("Asked", "ASK", 255)},
        ImportCase{"SecurityAnswer256", askingList, "HUB\ry256\r", true, ""},
        ImportCase{"SecurityAnswerRedone", askingList, "HUB\ryabc\r12.5\rN", false,
                   conferenceRecord("Asked", "ASK", 12)},
        ImportCase{"OtherKeysAskAgain", askingList, "HUB\rxQy0\rN", false,
                   conferenceRecord("Asked", "ASK", 0)},
        // Only &H and &O start a number after an ampersand: a bare one asks for the level.
        ImportCase{"AmpersandChoiceAsked", "H\r\nT\r\n&7,N,1,T\r\n", "HUB\ry150\rN", false,
                   conferenceRecord("N", "T", 150)},
        ImportCase{"OctalChoiceNotAsked", "H\r\nT\r\n&O7,N,1,T\r\n", "HUB\ryN", false,
                   conferenceRecord("N", "T", 200)},
        // The empty line after the last entry starts a fourth entry that cannot be read.
        ImportCase{"ListEndingInAnEmptyLine", rivuletList + "\r\n", "HUB\rYy7\rn", true,
                   conferenceRecord("General Chat", "GENERAL", 200) +
                       conferenceRecord("Sysops, Only", "SYSOPS", 7)},
        ImportCase{"ListWithAnEndOfFileByte", rivuletList + "\x1A" + "junk", "HUB\rnnyN", false,
                   conferenceRecord("Programmers Corner", "CODING", 200)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
