// One run at a time in a BBS directory: a second run while the first holds the lock is
// refused before it touches anything; the options that only read take no lock; a lock that
// cannot be taken for another reason lets the run go on, and only a run holding the lock
// removes what a killed run left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "pipe_run.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

const std::string refusal = "quillset: another run of quillset is using this directory\n";
const std::string records = conferenceFile({"Main Board", "Files", "Chatter"});
const std::string oakshade = hubList(
    "OAKSHADE", "Oak shade hub",
    {{"1", "General Chat", "101", "GENERAL"}, {"0", "Programmers Corner", "103", "CODING"}});
// Someone else's temporary, as a live run has it while it copies.
const std::string liveTemporary = ".quillset-tmp-99999-SFMCONF.TLV";

// Every entry with its bytes, so that any change to the directory shows.
std::map<std::string, std::string> contents(const TemporaryBbs& directory) {
  std::map<std::string, std::string> all;
  for (const std::string& name : directory.names()) {
    all[name] = directory.read(name).value_or("<not a regular file>");
  }
  return all;
}

void writeDirectory(const TemporaryBbs& directory) {
  directory.write("SFMCONF.DAT", records);
  directory.write("OAKSHADE", oakshade);
  directory.write("RIVULET", rivuletList);
}

// The first run waits at its first question, the lock held.
std::unique_ptr<TerminalSession> firstRunWaiting(const TemporaryBbs& directory) {
  auto session = std::make_unique<TerminalSession>(directory);
  EXPECT_TRUE(session->waitForText(4, 1, hubPrompt)) << session->describe();
  return session;
}

// The first run accepts the second OAKSHADE entry at level 99 and declines the .cnf.
void finishFirstRun(TerminalSession& session, const TemporaryBbs& directory) {
  session.send("OAKSHADE\r");
  ASSERT_TRUE(session.waitForText(1, 1, offer("General Chat", 4))) << session.describe();
  session.send("n");
  ASSERT_TRUE(session.waitForText(1, 1, offer("Programmers Corner", 4))) << session.describe();
  session.send("y99\r");
  ASSERT_TRUE(session.waitForText(1, 1, cnfExplanation()[0])) << session.describe();
  session.send("N");
  ASSERT_EQ(session.waitForExit(), exitedWith(0)) << session.describe();
  std::optional<std::string> dat = directory.read("SFMCONF.DAT");
  ASSERT_TRUE(dat);
  EXPECT_EQ(dat->size(), 512u);
  EXPECT_EQ(dat->substr(0, 384), records);
  EXPECT_EQ(dat->substr(384), conferenceRecord("Programmers Corner", "CODING", 99));
}

TEST(RunLock, PipedSecondRunIsRefusedHavingTouchedNothing) {
  TemporaryBbs directory;
  writeDirectory(directory);
  auto first = firstRunWaiting(directory);
  if (HasFailure()) return;
  directory.write(liveTemporary, "half a backup");
  const auto before = contents(directory);

  PipeResult second = runPiped(directory, "RIVULET\ryyy\rY");
  EXPECT_EQ(second.status, exitedWith(1));
  EXPECT_EQ(second.errors, refusal);
  EXPECT_EQ(second.output, "");
  EXPECT_EQ(contents(directory), before);

  finishFirstRun(*first, directory);
}

TEST(RunLock, TerminalSecondRunIsRefusedLeavingTheTerminalAsItWas) {
  TemporaryBbs directory;
  writeDirectory(directory);
  auto first = firstRunWaiting(directory);
  if (HasFailure()) return;
  const auto before = contents(directory);

  TerminalSession second(directory);
  ASSERT_EQ(second.waitForExit(), exitedWith(1)) << second.describe();
  EXPECT_NE(second.output().find("quillset: another run of quillset is using this directory"),
            std::string::npos)
      << second.describe();
  EXPECT_TRUE(sameTerminalSettings(second.shellSettings(), second.terminalSettings()));
  EXPECT_EQ(contents(directory), before);

  finishFirstRun(*first, directory);
}

TEST(RunLock, OptionsThatOnlyReadTakeNoLock) {
  TemporaryBbs busy;
  writeDirectory(busy);
  auto first = firstRunWaiting(busy);
  if (HasFailure()) return;
  TemporaryBbs empty;
  for (const TemporaryBbs* directory : {&busy, &empty}) {
    for (const char* option : {"--help", "--version"}) {
      PipeOptions options;
      options.arguments = {option};
      PipeResult result = runPiped(*directory, "", options);
      EXPECT_EQ(result.status, exitedWith(0)) << option;
      EXPECT_NE(result.output.find("quillset"), std::string::npos) << option;
      EXPECT_EQ(result.errors, "") << option;
    }
  }
  EXPECT_EQ(empty.names(), std::set<std::string>{});
  finishFirstRun(*first, busy);
}

// A killed run's temporary goes only when the run holds the lock: without it, the temporary
// could be a live run's.
TEST(RunLock, LockThatCannotBeTakenLetsTheRunGoOnAndKeepsTemporaries) {
  struct {
    const char* what;
    bool lockIsADirectory;
  } cases[] = {{"lock taken", false}, {"lock file unusable", true}};
  for (const auto& c : cases) {
    TemporaryBbs directory;
    directory.write("SFMCONF.DAT", records);
    directory.write("OAKSHADE", oakshade);
    directory.write(liveTemporary, "half a backup");
    if (c.lockIsADirectory) std::filesystem::create_directory(directory.path() / ".quillset.lock");

    PipeResult result = runPiped(directory, "OAKSHADE\rny99\rN");
    EXPECT_EQ(result.status, exitedWith(0)) << c.what;
    EXPECT_EQ(directory.read("SFMCONF.DAT"),
              records + conferenceRecord("Programmers Corner", "CODING", 99))
        << c.what;
    EXPECT_EQ(directory.exists(liveTemporary), c.lockIsADirectory) << c.what;
    if (c.lockIsADirectory) {
      EXPECT_TRUE(std::regex_match(result.errors,
                                   std::regex("quillset: cannot open \\.quillset\\.lock [^\n]+\n")))
          << result.errors;
    } else {
      EXPECT_EQ(result.errors, "") << c.what;
    }
  }
}

}  // namespace
}  // namespace quillset::test
