// A run whose answers are options, on the real program: the same files as a piped run typing
// the same answers, a grown list refreshed from another directory, the usage errors that touch
// nothing, no key read and no screen drawn.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "child_run.h"
#include "pipe_run.h"
#include "read_gate.h"
#include "scenario_data.h"
#include "shell_words.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

namespace fs = std::filesystem;

const fs::path sampleBbs = QUILLSET_SAMPLE_BBS;
const std::string answers =
    "E:\\TMP\r\nD:\\SF\r\nE:\\QWK\r\nE:\\REP\r\nAda Sysop\r\n555-0100\r\nQuill Board\r\n"
    "1:234/5\r\nRiverton\r\n";

PipeResult withOptions(const TemporaryBbs& where, std::vector<std::string> arguments) {
  PipeOptions options;
  options.arguments = std::move(arguments);
  return runPiped(where, "", options);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(OptionRun, LeavesTheFilesOfAPipedRunTypingTheSameAnswers) {
  TemporaryBbs fromOptions;
  TemporaryBbs keyed;
  fromOptions.copyFrom(sampleBbs);
  keyed.copyFrom(sampleBbs);
  TemporaryBbs elsewhere;
  elsewhere.write("answers.txt", answers);

  PipeResult run =
      withOptions(fromOptions, {"--hub", "RIVULET", "--accept", "all", "--level", "150",
                                "--configure", elsewhere.pathOf("answers.txt")});
  EXPECT_EQ(run.status, exitedWith(0)) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(linesOf(run.output),
            (std::vector<std::string>{
                "quillset: added 3 conferences from RIVULET as #31-#33",
                // The check warns of it on the offered row; accepted unseen, the run repeats it.
                "quillset: #32 \"Sysops, Only\": #5 \"SYSOPS, ONLY\" has this entry's tag SYSOPS: "
                "if the hub renamed it, quillset --restore undoes this run",
                "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it",
                "quillset: wrote RIVULET.cnf with 6 CONF= lines"}));

  std::string keys = "RIVULET\ryy150\ryYRIVULET\r";
  for (char c : answers) {
    if (c != '\n') keys += c;
  }
  PipeResult piped = runPiped(keyed, keys);
  EXPECT_EQ(piped.status, exitedWith(0)) << piped.errors;

  auto expected = keyed.contents();
  auto got = fromOptions.contents();
  got.erase(".quillset.lock");
  expected.erase(".quillset.lock");
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(got.contains("RIVULET.cnf") && got.contains("SFMCONF.TLV"));
}

TEST(OptionRun, RefreshesAGrownListFromAnotherDirectoryKeepingTheEarlierCnf) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  bbs.write("answers", answers);
  PipeResult first = withOptions(
      bbs, {"--hub", "RIVULET", "--accept", "all", "--level", "150", "--configure", "answers"});
  ASSERT_EQ(first.status, exitedWith(0)) << first.errors;
  // The sysop's archivers, by hand.
  std::string earlier = bbs.read("RIVULET.cnf").value();
  std::size_t pack = earlier.find("PACK=PKZIP -A\r\n");
  ASSERT_NE(pack, std::string::npos);
  earlier.replace(pack, 15, "PACK=zip -q\r\n");
  bbs.write("RIVULET.cnf", earlier);
  bbs.write("RIVULET", bbs.read("RIVULET").value() +
                           "1,Tolvane Retro,110,TVRETRO\r\n0,Tolvane Art,111,TVART\r\n");
  const std::string records = bbs.read("SFMCONF.DAT").value();

  TemporaryBbs elsewhere;
  PipeResult run =
      withOptions(elsewhere, {"-C", bbs.path().string(), "--hub", "RIVULET", "--new-only",
                              "--accept", "all", "--level", "150", "--configure", "keep"});
  EXPECT_EQ(run.status, exitedWith(0)) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> summary = linesOf(run.output);
  ASSERT_EQ(summary.size(), 4u) << run.output;
  EXPECT_EQ(summary[0], "quillset: added 2 conferences from RIVULET as #34-#35");
  EXPECT_EQ(summary[2], "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset -C " +
                            bbs.path().string() + " --restore undoes it");
  EXPECT_EQ(summary[3],
            "quillset: wrote RIVULET.cnf with 8 CONF= lines; the one it replaced is kept as "
            "RIVULET.cnf.bak");

  EXPECT_EQ(elsewhere.names(), std::set<std::string>{});
  EXPECT_EQ(bbs.read("RIVULET.cnf.bak"), earlier);
  // The earlier file, with the two new conferences' CONF= lines after its own.
  std::string expected = earlier;
  expected.insert(expected.find("EXPORTRO=ALL"), "CONF= 34,110\r\nCONF= 35,111\r\n");
  EXPECT_EQ(bbs.read("RIVULET.cnf"), expected);
  const std::string now = bbs.read("SFMCONF.DAT").value();
  ASSERT_EQ(now.size(), records.size() + 256);
  EXPECT_EQ(now.substr(records.size(), 128), conferenceRecord("Tolvane Retro", "TVRETRO", 200));
  EXPECT_EQ(now.substr(records.size() + 128), conferenceRecord("Tolvane Art", "TVART", 150));
}

struct UsageCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string error;  // the first line on standard error
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.what; }
};

class OptionRunUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(OptionRunUsage, TouchesNothingAndExitsWithTwo) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  bbs.write("RIVULET.cnf.bak", "SYSOP=kept\r\n");
  const auto before = bbs.contents();
  PipeResult run = withOptions(bbs, GetParam().arguments);
  EXPECT_EQ(run.status, exitedWith(2));
  EXPECT_EQ(linesOf(run.errors).at(0), GetParam().error) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(bbs.contents(), before);  // no lock file either
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionRunUsage,
    ::testing::Values(
        UsageCase{"a tag no entry has",
                  {"--hub", "RIVULET", "--accept", "GENERAL,BOGUS"},
                  "quillset: --accept 'BOGUS': 'RIVULET' has no entry with that tag"},
        UsageCase{"an asking entry without a level",
                  {"--hub", "RIVULET", "--accept", "all"},
                  "quillset: the entry 'Sysops, Only' (tag 'SYSOPS') asks for a security level: "
                  "give it with --level N"},
        UsageCase{"a level above 255",
                  {"--hub", "RIVULET", "--accept", "all", "--level", "300"},
                  "quillset: --level takes a security level from 0 to 255, not '300'"},
        UsageCase{"keep without an earlier cnf",
                  {"--hub", "RIVULET", "--accept", "none", "--configure", "keep"},
                  "quillset: --configure keep needs the earlier 'RIVULET.cnf', and there is none"},
        UsageCase{"a directory that does not exist",
                  {"-C", "/nonexistent/bbs", "--hub", "RIVULET", "--accept", "none"},
                  "quillset: -C '/nonexistent/bbs': No such file or directory"},
        UsageCase{"a file of answers that is not there",
                  {"--hub", "RIVULET", "--accept", "none", "--configure", "nine.txt"},
                  "quillset: --configure 'nine.txt': No such file or directory"},
        UsageCase{"accept without hub",
                  {"--accept", "all"},
                  "quillset: --accept is for a run with --hub"},
        UsageCase{"-C twice", {"-C", ".", "-C", ".", "--list"}, "quillset: -C is given twice"}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(OptionRun, AMissingListEndsAsTheErrorScreenWouldWithExitOne) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  const std::string records = bbs.read("SFMCONF.DAT").value();
  PipeResult run = withOptions(bbs, {"--hub", "NOPE", "--accept", "none"});
  EXPECT_EQ(run.status, exitedWith(1));
  EXPECT_EQ(run.output,
            "quillset: added no conferences from NOPE; "
            "SFMCONF.DAT unchanged\n");
  EXPECT_EQ(linesOf(run.errors).at(0),
            "quillset: no hub list named NOPE in this directory (letter case aside)");
  EXPECT_EQ(bbs.read("SFMCONF.DAT"), records);
  // Accepting nothing, it spent no backup.
  EXPECT_FALSE(bbs.exists("SFMCONF.TLV"));
}

// The command the cause lines give is one to paste: a shell makes of it the directory and the
// list as given, though both hold a blank, and the program so started checks that list there.
TEST(OptionRun, TheCommandItGivesForTheDetailsPastesRight) {
  TemporaryBbs where;
  fs::create_directory(where.pathOf("sp ace"));
  for (const auto& entry : fs::directory_iterator(sampleBbs)) {
    fs::copy_file(entry.path(), where.pathOf("sp ace/" + entry.path().filename().string()));
  }
  PipeResult run = withOptions(where, {"-C", "sp ace", "--hub", "NO HUB", "--accept", "none"});
  EXPECT_EQ(run.status, exitedWith(1));
  const std::string before = "quillset: run '", after = "' for the details";
  const std::vector<std::string> causes = linesOf(run.errors);
  ASSERT_EQ(causes.size(), 2u) << run.errors;
  EXPECT_EQ(causes[1], before + "quillset -C \"sp ace\" --check \"NO HUB\"" + after);
  ASSERT_TRUE(causes[1].starts_with(before) && causes[1].ends_with(after)) << causes[1];

  std::vector<std::string> words =
      shellWords(causes[1].substr(before.size(), causes[1].size() - before.size() - after.size()));
  ASSERT_EQ(words, (std::vector<std::string>{"quillset", "-C", "sp ace", "--check", "NO HUB"}));
  PipeResult details = withOptions(where, {words.begin() + 1, words.end()});
  EXPECT_EQ(details.status, exitedWith(1)) << details.errors;
  EXPECT_NE(details.output.find("there is no hub list named NO HUB in this directory"),
            std::string::npos)
      << details.output;
}

// Standard input stays open and empty: a run that read it would wait for ever (the bound
// then fails the test).
TEST(OptionRun, ReadsNoStandardInput) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  ChildOptions options;
  options.directory = bbs.path().string();
  options.arguments = {"--hub", "RIVULET", "--accept", "GENERAL"};
  options.stages = {InputStage{[] { return false; }, {}, "y"}};
  ChildResult run = runChild(options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(run.exited && run.code == 0) << run.errors;
  EXPECT_EQ(linesOf(run.output).at(0), "quillset: added 1 conference from RIVULET as #31");
}

// On a terminal it writes its summary and nothing else: no screen, no query, no mode.
TEST(OptionRun, DrawsNoScreenOnATerminal) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  TerminalOptions options;
  options.arguments = {"--hub", "RIVULET", "--accept", "none"};
  options.shellOutput = "";
  TerminalSession session(bbs, options);
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
  EXPECT_EQ(session.output(),
            "quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged\r\n"
            "quillset: no .cnf written: the configuration was declined\r\n");
}

// A signal in the middle: the summary as it stood goes where the summary goes. The list the
// .cnf is made from is opened only for the configuration, so the run is held at its first
// read with the import done and the new .cnf begun, not finished.
TEST(OptionRun, ASignalLeavesWhatTheRunHadAdded) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  bbs.write("answers", answers);
  ReadGate gate("LANTERN", 1);
  // Standard error elsewhere, so the terminal shows standard output alone.
  Environment environment = gate.environment(bbs);
  std::vector<std::string> program =
      commandLine(programRunner(), quillsetBinary(),
                  {"--hub", "RIVULET", "--accept", "all", "--level", "150", "--configure",
                   "answers", "--cnf-hub", "LANTERN"},
                  environment);
  TerminalOptions options;
  options.program = "/bin/sh";
  options.runner = {};
  options.arguments = {"-c", "exec \"$@\" 2>/dev/null", "sh"};
  options.arguments.insert(options.arguments.end(), program.begin(), program.end());
  options.shellOutput = "";
  options.extraEnvironment = environment;
  TerminalSession session(bbs, options);
  ASSERT_TRUE(session.waitFor([&] { return gate.timesHeld() >= 1; })) << session.describe();
  session.signal(SIGTERM);
  gate.openForGood();
  ASSERT_EQ(session.waitForExit(), killedBy(SIGTERM)) << session.describe();
  EXPECT_EQ(session.output(),
            "quillset: added 3 conferences from RIVULET as #31-#33 before the signal\r\n"
            "quillset: #32 \"Sysops, Only\": #5 \"SYSOPS, ONLY\" has this entry's tag SYSOPS: if "
            "the hub renamed it, quillset --restore undoes this run\r\n"
            "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it\r\n"
            "quillset: no .cnf written: the new configuration was not finished\r\n");
}

// The checks are made again under the lock: a list changed between them ends the run before
// anything is written. The list's third opening is the first under the lock (the judgement
// before it reads the list twice).
TEST(OptionRun, AListChangedWhileTheRunStartsEndsItBeforeAnythingIsWritten) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  ReadGate gate("RIVULET", 3);
  TerminalOptions options;
  options.arguments = {"--hub", "RIVULET", "--accept", "none"};
  options.shellOutput = "";
  options.extraEnvironment = gate.environment(bbs);
  TerminalSession session(bbs, options);
  ASSERT_TRUE(session.waitFor([&] { return gate.timesHeld() >= 1; })) << session.describe();
  bbs.write("RIVULET", bbs.read("RIVULET").value() + "1,Late,104,LATE\r\n");
  auto before = bbs.contents();
  gate.openForGood();
  ASSERT_EQ(session.waitForExit(), exitedWith(1)) << session.describe();
  EXPECT_EQ(session.output(),
            "quillset: RIVULET or SFMCONF.DAT changed while the run was starting; nothing was "
            "changed\r\n");
  EXPECT_EQ(bbs.contents(), before);
}

TEST(OptionRun, IsRefusedWhileAnotherRunHoldsTheLock) {
  TemporaryBbs bbs;
  bbs.copyFrom(sampleBbs);
  auto first = std::make_unique<TerminalSession>(bbs);
  ASSERT_TRUE(first->waitForText(4, 1, hubPrompt)) << first->describe();
  const auto before = bbs.contents();
  PipeResult run = withOptions(bbs, {"--hub", "RIVULET", "--accept", "none"});
  EXPECT_EQ(run.status, exitedWith(1));
  EXPECT_EQ(run.errors, "quillset: another run of quillset is using this directory\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(bbs.contents(), before);
  // The first run ends at the break, with the key it then waits for.
  first->send("\x03");
  ASSERT_TRUE(first->waitUntilKeysTaken()) << first->describe();
  first->send("x");
  EXPECT_EQ(first->waitForExit(), exitedWith(0)) << first->describe();
}

}  // namespace
}  // namespace quillset::test
