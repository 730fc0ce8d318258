/*
 * Stops runs partway, by a signal or by letting the piped keys run out, and checks the closing
 * summary, the exit status and what became of SFMCONF.DAT. Terminal runs have their summary read
 * back from the screen, while piped runs have it read from standard error. Apart from the run
 * stopped at its first prompt, each one starts from the same five records, accepts one offer and
 * ends at the next, so the expected summary and file size are the same.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "key_encoder.h"
#include "pipe_run.h"
#include "process.h"
#include "process_state.h"
#include "scenario_data.h"
#include "screen_checks.h"
#include "terminal_session.h"

namespace quillset::test {
namespace {

// Five records make the first accepted conference #6, which the summary below and the offer
// numbers 6 and 7 in the tests depend on. Changing the count means changing those too.
const std::string fiveRecords = conferenceFile(
    {"Main Board", "General Chat", "Programmers Corner", "General Chat Archive", "SYSOPS, ONLY"});
const std::string addedOne = "quillset: added 1 conference from RIVULET as #6 before the signal";
const std::string kept =
    "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it";

// The rows from the one that starts with `first`, as many as `count`.
std::vector<std::string> rowsFrom(const TerminalSession& session, const std::string& first,
                                  std::size_t count) {
  for (int row = 1; row <= session.rows(); ++row) {
    // The whole row must match, not just its beginning.
    if (session.rowText(row) != first) continue;
    std::vector<std::string> rows;
    // Stops at the bottom of the screen, so a summary that is cut off gives fewer rows and fails
    // the comparison.
    for (int next = row; next < row + static_cast<int>(count) && next <= session.rows(); ++next)
      rows.push_back(session.rowText(next));
    return rows;
  }
  // With no such row the result is empty, which equals none of the expected lists.
  return {};
}

// Searches each row because the caller does not fix where the second offer appears; the text must
// still begin in column 1.
bool offerShown(const TerminalSession& session, const std::string& offered) {
  for (int row = 1; row <= session.rows(); ++row) {
    if (session.showsText(row, 1, offered)) return true;
  }
  return false;
}

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalAtAnOffer : public ::testing::TestWithParam<SignalCase> {};

// The summary of a signal is made before it comes, so the handler only writes it: what the run
// had added, below the last screen, and how to undo it.
TEST_P(SignalAtAnOffer, SaysWhatTheRunHadAdded) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", fiveRecords);
  directory.write("RIVULET", rivuletList);
  TerminalSession session(directory);
  KeyEncoder keys;
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  session.press(keys.script({"RIVULET", "<Enter>"}));
  ASSERT_TRUE(session.waitForText(1, 1, offer("General Chat", 6))) << session.describe();
  session.press(keys.script({"y"}));
  // The second offer shows that the "y" has been dealt with. A signal sent straight after the key
  // could arrive before the conference was added, and the summary would then differ from run to
  // run.
  ASSERT_TRUE(session.waitFor([&] { return offerShown(session, offer("Sysops, Only", 7)); }))
      << session.describe();
  session.signal(GetParam().signal);
  // The run must die of the signal itself; an ordinary exit with some status does not pass.
  ASSERT_EQ(session.waitForExit(), killedBy(GetParam().signal)) << session.describe();
  EXPECT_EQ(rowsFrom(session, addedOne, 2), (std::vector<std::string>{addedOne, kept}))
      << session.describe();
  EXPECT_EQ(session.cursorColumn(), 1);
  EXPECT_TRUE(leftTerminalSane(session));
  // One accepted conference makes the file 128 bytes longer. A file that cannot be read counts as
  // size 0 and fails here.
  EXPECT_EQ(directory.read("SFMCONF.DAT").value_or("").size(), fiveRecords.size() + 128);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtAnOffer,
                         ::testing::Values(SignalCase{"Term", SIGTERM},
                                           SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SignalBeforeAnything, SaysNothingChanged) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", fiveRecords);
  TerminalSession session(directory);
  ASSERT_TRUE(session.waitForText(4, 1, hubPrompt)) << session.describe();
  // The run is still at the hub prompt, with no hub named and no offer answered, so the summary
  // has nothing to count.
  session.signal(SIGTERM);
  ASSERT_EQ(session.waitForExit(), killedBy(SIGTERM)) << session.describe();
  const std::string said = "quillset: added no conferences; SFMCONF.DAT unchanged";
  EXPECT_EQ(rowsFrom(session, said, 1), std::vector<std::string>{said}) << session.describe();
  // Below the prompt's row, never over it.
  EXPECT_TRUE(session.showsText(4, 1, hubPrompt)) << session.describe();
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Piped keys held open at an offer, then the signal: the summary goes to standard error only
// with --summary, as after any other end of a piped run.
struct PipedSignalCase {
  const char* name;
  std::vector<std::string> arguments;
  // All that standard error may hold, compared exactly, so an empty string means that not one byte
  // was written.
  std::string errors;
};

void PrintTo(const PipedSignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalToAPipedRun : public ::testing::TestWithParam<PipedSignalCase> {};

TEST_P(SignalToAPipedRun, SaysWhatItHadAddedOnlyWhenAsked) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", fiveRecords);
  directory.write("RIVULET", rivuletList);
  const std::string errorsPath = (directory.path() / "errors.txt").string();
  int keys[2];
  // With O_CLOEXEC the child's own copies of both pipe ends close at exec, and only the duplicate
  // on descriptor 0 remains. Otherwise the run would hold a write end of its own input and could
  // never see it end.
  ASSERT_EQ(::pipe2(keys, O_CLOEXEC), 0);
  // Made before the fork, to leave the child little to do before exec.
  PreparedExec exec(commandLine(programRunner(), quillsetBinary(), GetParam().arguments),
                    baseEnvironment(directory.path().string(), "C.UTF-8"));
  const std::string outputPath = (directory.path() / "screen.txt").string();
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Ignored and blocked signals stay so across exec, and this test needs SIGTERM to take effect
    // in the run.
    resetSignalsForChild();
    int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit leaves without running the test program's exit handlers or flushing the output buffers
    // copied by the fork.
    if (::chdir(directory.path().c_str()) != 0 || output < 0 || errors < 0) ::_exit(127);
    ::dup2(keys[0], 0);
    ::dup2(output, 1);
    ::dup2(errors, 2);
    ::setsid();
    // Returns only if exec failed; status 127 then fails the parent's check for death by SIGTERM.
    exec.exec();
    ::_exit(127);
  }
  ::close(keys[0]);
  // Names the hub and accepts the first offer. The write end stays open afterwards, so the run
  // blocks at the second offer instead of finding that its keys have run out.
  const std::string typed = "RIVULET\ry";
  ASSERT_EQ(::write(keys[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Every key taken: the run waits at the second offer.
  EXPECT_TRUE(pollUntil([&] { return waitingForPipedKeys(pid); }, defaultBound));
  ::kill(pid, SIGTERM);
  int status = 0;
  // Waiting comes before closing the write end, so the end of the keys cannot compete with the
  // signal, and before reading the files, so that the run has finished writing them.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(keys[1]);
  EXPECT_EQ(ExitStatus::fromWaitStatus(status), killedBy(SIGTERM));
  EXPECT_EQ(fileText(errorsPath), GetParam().errors);
  EXPECT_EQ(directory.read("SFMCONF.DAT").value_or("").size(), fiveRecords.size() + 128);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SignalToAPipedRun,
    ::testing::Values(PipedSignalCase{"WithSummary", {"--summary"}, addedOne + "\n" + kept + "\n"},
                      PipedSignalCase{"Quiet", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Piped keys that run out at an offer end the run quietly, and --summary still says what it did.
TEST(KeysThatRunOut, AtAnOfferSayWhatTheRunHadAdded) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", fiveRecords);
  directory.write("RIVULET", rivuletList);
  PipeOptions options;
  options.arguments = {"--summary"};
  // The same keys as in the signalled run, but here the input ends after them. That is an ordinary
  // end with status 0, and the summary gives the keys, not a signal, as the reason.
  PipeResult result = runPiped(directory, "RIVULET\ry", options);
  EXPECT_EQ(result.status, exitedWith(0));
  EXPECT_EQ(
      result.errors,
      "quillset: added 1 conference from RIVULET as #6 before the keys ran out\n" + kept + "\n");
}

}  // namespace
}  // namespace quillset::test
