// The rest of the signals that end a process by default, sent to the program in a terminal:
// each one gives the terminal back as the shell had it and then ends the program by that
// signal, with SFMCONF.DAT whole; so do the signals of the program's own faults. A signal the
// program was started with ignored (nohup, a background job) stays ignored. A terminal that
// has stopped reading does not hold an ending signal up.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "child_run.h"
#include "process_state.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "temporary_bbs.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

const std::string records = conferenceFile({"Main Board", "Files", "Chatter"});

std::string rivulet() {
  return hubList("RIVULET", "Riverbank BBS",
                 {{"1", "General Chat", "101", "GENERAL"}, {"1", "Games Room", "104", "GAMES"}});
}

bool anyRowShows(const TerminalSession& session, const std::string& text) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.rowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A bit of a signal mask line ("SigIgn:\t...") of /proc/<pid>/status.
bool inMask(pid_t pid, const std::string& field, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with(field + ":")) continue;
    unsigned long long mask = std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return (mask >> (signal - 1)) & 1;
  }
  return false;
}

class MoreSignals : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    // Several of these dump core by default; no core file may land in a BBS directory.
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  }
};

// At the yes/no question, one record appended.
TEST_P(MoreSignals, RestoreTheTerminalThenEndTheProgramBySignal) {
  const int signal = GetParam();
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", records);
  directory.write("RIVULET", rivulet());
  TerminalSession session(directory);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.send("RIVULET\ry");
  ASSERT_TRUE(session.waitFor([&] {
    return anyRowShows(session, "Do you wish to add Games Room");
  })) << session.describe();

  session.signal(signal);
  std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running\n" << session.describe();
  EXPECT_EQ(*status, killedBy(signal));
  EXPECT_TRUE(leftTerminalSane(session));
  EXPECT_TRUE(directory.read("SFMCONF.DAT") ==
              records + conferenceRecord("General Chat", "GENERAL", 200));
}

const int endingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifndef QUILLSET_SANITIZE
                             // The sanitizer build reports these with handlers of its own.
                             SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT
#endif
};

INSTANTIATE_TEST_SUITE_P(Signal, MoreSignals, ::testing::ValuesIn(endingSignals),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(IgnoredSignals, StayIgnoredAndTheRunGoesOn) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", records);
  directory.write("RIVULET", rivulet());
  TerminalOptions options;
  options.program = "/usr/bin/env";
  options.runner.clear();
  options.arguments = {"--ignore-signal=HUP", "--ignore-signal=INT"};
  for (const std::string& word : commandLine(programRunner(), quillsetBinary(), {}))
    options.arguments.push_back(word);
  TerminalSession session(directory, options);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  for (int signal : {SIGHUP, SIGINT}) {
    EXPECT_TRUE(inMask(session.pid(), "SigIgn", signal)) << sigabbrev_np(signal);
    session.signal(signal);
  }
  // A handled signal would end the run before these keys are read.
  session.send("RIVULET\ryyN");
  std::optional<ExitStatus> status = session.waitForExit();
  ASSERT_TRUE(status.has_value()) << session.describe();
  EXPECT_EQ(*status, exitedWith(0)) << session.describe();
  EXPECT_TRUE(directory.read("SFMCONF.DAT") ==
              records + conferenceRecord("General Chat", "GENERAL", 200) +
                  conferenceRecord("Games Room", "GAMES", 200));
  EXPECT_TRUE(leftTerminalSane(session));
}

// Where the program is when its terminal stops reading (flow control, a stalled connection).
struct StallCase {
  const char* name;
  std::string keys;  // typed after the stall, each echo a write that now waits
  friend void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }
};

class StalledTerminal : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledTerminal, SigtermStillEndsTheProgramWithTheLineSettingsBack) {
  const StallCase& c = GetParam();
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", records);
  directory.write("RIVULET", rivulet());
  TerminalSession session(directory);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  ASSERT_TRUE(session.waitUntilKeysTaken()) << session.describe();
  session.stopReading();
  if (!c.keys.empty()) {
    session.send(c.keys);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!blockedInWrite(session.pid()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_TRUE(blockedInWrite(session.pid())) << "the echo never waited for the terminal";
  }
  session.signal(SIGTERM);
  // Without reading: a farewell that waits for the terminal would wait for good.
  std::optional<ExitStatus> status = session.waitForExitUnread(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << "still running with the terminal stalled";
  EXPECT_EQ(*status, killedBy(SIGTERM));
  EXPECT_TRUE(sameTerminalSettings(session.shellSettings(), session.terminalSettings()));
}

INSTANTIATE_TEST_SUITE_P(Stall, StalledTerminal,
                         ::testing::Values(StallCase{"WaitingForAKey", ""},
                                           StallCase{"InTheMiddleOfAFrame", "RIVULET"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
