// One run at a time in a BBS directory: a second run while the first holds the lock is
// refused before it touches anything; the options that only read take no lock; a lock that
// cannot be taken for another reason refuses the run as well, and only a run holding the lock
// removes what a killed run left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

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
  const auto before = directory.contents();

  PipeResult second = runPiped(directory, "RIVULET\ryyy\rY");
  EXPECT_EQ(second.status, exitedWith(1));
  EXPECT_EQ(second.errors, refusal);
  EXPECT_EQ(second.output, "");
  EXPECT_EQ(directory.contents(), before);

  finishFirstRun(*first, directory);
}

TEST(RunLock, TerminalSecondRunIsRefusedLeavingTheTerminalAsItWas) {
  TemporaryBbs directory;
  writeDirectory(directory);
  auto first = firstRunWaiting(directory);
  if (HasFailure()) return;
  const auto before = directory.contents();

  TerminalSession second(directory);
  ASSERT_EQ(second.waitForExit(), exitedWith(1)) << second.describe();
  EXPECT_NE(second.output().find("quillset: another run of quillset is using this directory"),
            std::string::npos)
      << second.describe();
  EXPECT_TRUE(sameTerminalSettings(second.shellSettings(), second.terminalSettings()));
  EXPECT_EQ(directory.contents(), before);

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

// Holding the lock, a run removes a killed run's temporary: no live run can own it.
TEST(RunLock, RunHoldingTheLockRemovesAKilledRunsTemporary) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", records);
  directory.write("OAKSHADE", oakshade);
  directory.write(liveTemporary, "half a backup");

  PipeResult result = runPiped(directory, "OAKSHADE\rny99\rN");
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(directory.read("SFMCONF.DAT"),
            records + conferenceRecord("Programmers Corner", "CODING", 99));
  EXPECT_FALSE(directory.exists(liveTemporary));
  EXPECT_EQ(result.errors, "");
}

// Something in the lock file's place that no run can lock: every run is refused before it
// touches anything, and nothing is made where a link points.
struct UnusableLock {
  const char* what;
  void (*make)(const TemporaryBbs& directory, const std::filesystem::path& outside);
  const char* reason;
  friend void PrintTo(const UnusableLock& c, std::ostream* out) { *out << c.what; }
};

class RunLockRefusal : public ::testing::TestWithParam<UnusableLock> {};

TEST_P(RunLockRefusal, RefusesTheRunHavingTouchedNothing) {
  const UnusableLock& c = GetParam();
  TemporaryBbs directory;
  TemporaryBbs outside;
  writeDirectory(directory);
  directory.write(liveTemporary, "half a backup");
  c.make(directory, outside.path());
  const auto before = directory.contents();

  PipeResult result = runPiped(directory, "OAKSHADE\rny99\rN");
  EXPECT_EQ(result.status, exitedWith(1));
  EXPECT_EQ(result.errors,
            std::string("quillset: cannot lock this directory: .quillset.lock ") + c.reason + "\n");
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(directory.contents(), before);
  EXPECT_EQ(outside.names(), std::set<std::string>{});
}

const UnusableLock unusableLocks[] = {
    {"directory",
     [](const TemporaryBbs& d, const std::filesystem::path&) {
       std::filesystem::create_directory(d.path() / ".quillset.lock");
     },
     "is a directory; remove it"},
    {"dangling_symlink",
     [](const TemporaryBbs& d, const std::filesystem::path& outside) {
       std::filesystem::create_symlink(outside / "made-here", d.path() / ".quillset.lock");
     },
     "is a symbolic link; remove it"},
    {"symlink_to_a_file",
     [](const TemporaryBbs& d, const std::filesystem::path&) {
       std::filesystem::create_symlink("SFMCONF.DAT", d.path() / ".quillset.lock");
     },
     "is a symbolic link; remove it"},
    {"fifo",
     [](const TemporaryBbs& d, const std::filesystem::path&) {
       ASSERT_EQ(::mkfifo((d.path() / ".quillset.lock").c_str(), 0600), 0);
     },
     "is not a regular file; remove it"},
};

INSTANTIATE_TEST_SUITE_P(Lock, RunLockRefusal, ::testing::ValuesIn(unusableLocks),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillset::test
