/*
 * Runs Terminal against a pseudo-terminal to check raw mode, its restoration, the farewell bytes
 * and the events that signals raise. Where the program must die, exit or stop, inChild runs the
 * body in a forked child, and the parent judges the wait status, the modes left behind and the
 * bytes that arrived. Such a body is a plain function pointer and captures nothing, so test
 * parameters reach it through globals set before the fork.
 */
#include "terminal/os/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <string>

#include "terminal/os/terminal_signals.h"
#include "terminal/os/test_pseudo_terminal.h"

namespace quillset {
namespace {

// Gives up after a second of silence, so a failing test gets a short string and does not hang.
// Each read takes up to 256 bytes, so the result may also be longer than `wanted`.
std::string readSome(int descriptor, std::size_t wanted) {
  std::string got;
  while (got.size() < wanted) {
    pollfd request{descriptor, POLLIN, 0};
    if (::poll(&request, 1, 1000) <= 0) break;
    char buffer[256];
    ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(TerminalModes, RawModeKeepsKeysTypedAheadAndRestoreGivesTheShellsModesBack) {
  test::PseudoTerminal pty;
  ASSERT_GE(pty.slave(), 0);
  pty.type("abc");
  pty.received("abc");  // echoed: the line discipline holds the keys now
  {
    Terminal terminal(pty.slave(), pty.slave());
    ASSERT_TRUE(terminal.enterRawMode());
    termios raw = pty.now();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    // A read returns as soon as one byte is there.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    // No newline was typed, so line editing would still hold these keys back; a mode change that
    // flushed input would lose them.
    EXPECT_EQ(readSome(pty.slave(), 3), "abc");

    terminal.restore("farewell");
    EXPECT_TRUE(pty.restored());
    EXPECT_TRUE(terminal.restored());
    // Must write nothing: the farewell has already gone out, and a second one would land on the
    // shell's screen.
    terminal.restore("again");
  }
  std::string written = pty.received("farewell");
  EXPECT_NE(written.find("farewell"), std::string::npos);
  EXPECT_EQ(written.find("again"), std::string::npos) << "restored once only";
}

TEST(TerminalModes, LeavingWithoutRestoreStillRestores) {
  test::PseudoTerminal pty;
  {
    Terminal terminal(pty.slave(), pty.slave());
    terminal.enterRawMode();
    terminal.setFarewell("first");
    // Replaces the first farewell and does not add to it; the destructor then writes only this
    // one.
    terminal.setFarewell("second");
  }
  EXPECT_TRUE(pty.restored());
  std::string written = pty.received("second");
  EXPECT_EQ(written.find("first"), std::string::npos);
  EXPECT_NE(written.find("second"), std::string::npos);
}

// Runs `body` in a child that owns the terminal, and reports how it ended.
int inChild(test::PseudoTerminal& pty, void (*body)(int), bool stopped = false) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // a group of its own, so a stop is not discarded
    // These children die on purpose and should leave no core files.
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // A body that returns ends in status 99 below, so a signal that failed to kill the child shows
    // as an ordinary exit.
    body(pty.slave());
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, stopped ? WUNTRACED : 0);
  // WUNTRACED makes the first wait return at the stop, while the child is suspended and its modes
  // and farewell can be checked. SIGCONT then lets it run on, and the second wait replaces
  // `status` with how it really ended.
  if (stopped && WIFSTOPPED(status)) {
    EXPECT_TRUE(pty.restored()) << "modes back while stopped";
    EXPECT_NE(pty.received("BYE").find("BYE"), std::string::npos);
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &status, 0);
  }
  return status;
}

class TerminalSignals : public ::testing::TestWithParam<int> {};

// Set in the parent before the fork; the child reads its own copy.
int fatalSignal = 0;

// SIGHUP too: a hangup from kill, or from a parent shell that exits, leaves a terminal that
// still shows what it gets.
TEST_P(TerminalSignals, RestoreThenDieOfTheSignal) {
  test::PseudoTerminal pty;
  fatalSignal = GetParam();
  int status = inChild(pty, [](int slave) {
    Terminal terminal(slave, slave);
    terminal.enterRawMode();
    terminal.setFarewell("BYE");
    ::raise(fatalSignal);
  });
  // The handler restores, resets the signal to its default action and raises it again, so the
  // parent must see a death by signal; a handler that called exit would fail here.
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_TRUE(pty.restored());
  EXPECT_NE(pty.received("BYE").find("BYE"), std::string::npos);
}

// sigabbrev_np is a GNU extension that gives the name without its prefix, such as TERM for
// SIGTERM, which is valid in a test name.
INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals,
                         ::testing::Values(SIGTERM, SIGINT, SIGQUIT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The farewell opens with an escape only where a signal cut a write: after a whole write it
// starts at once, so no terminal is sent a byte it might draw.
struct CutCase {
  const char* name;
  bool cutWrite;
  // What must stand between the frame and BYE.
  std::string farewellStart;
};

// GoogleTest finds this by overload and prints the case's name in place of its raw bytes.
void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class TerminalCutWrites : public ::testing::TestWithParam<CutCase> {};

bool cutWrite = false;

TEST_P(TerminalCutWrites, EndTheBrokenSequenceFirst) {
  test::PseudoTerminal pty;
  cutWrite = GetParam().cutWrite;
  int status = inChild(pty, [](int slave) {
    Terminal terminal(slave, slave);
    terminal.enterRawMode();
    terminal.setFarewell("BYE");
    terminal.write("FRAME\x1b[?2026l");
    // As when the signal comes while a write waits for the terminal.
    if (cutWrite) signalShared.writing = 1;
    ::raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  std::string written = pty.received("BYE");
  // Compares the whole output, so one stray byte fails too. Whole expects the frame and then BYE
  // at once; Cut expects the frame, ESC and a backslash, then BYE.
  EXPECT_EQ(written, "FRAME\x1b[?2026l" + GetParam().farewellStart + "BYE")
      << ::testing::PrintToString(written);
}

INSTANTIATE_TEST_SUITE_P(Writes, TerminalCutWrites,
                         ::testing::Values(CutCase{"Whole", false, ""},
                                           CutCase{"Cut", true, "\x1b\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalExits, UncaughtExceptionAndExitRestore) {
  test::PseudoTerminal pty;
  int status = inChild(pty, [](int slave) {
    Terminal terminal(slave, slave);
    terminal.enterRawMode();
    terminal.setFarewell("BYE");
    // The terminate hook restores before the previous handler aborts. A SIGABRT handler running
    // after it finds `raw` already cleared and writes no second farewell.
    std::terminate();
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  EXPECT_TRUE(pty.restored());
  EXPECT_NE(pty.received("BYE").find("BYE"), std::string::npos);

  test::PseudoTerminal second;
  status = inChild(second, [](int slave) {
    static Terminal* terminal = new Terminal(slave, slave);  // never destroyed: exit() skips it
    terminal->enterRawMode();
    terminal->setFarewell("BYE");
    std::exit(3);
  });
  // The exit hook restores, and the program's own status must still come through.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  EXPECT_TRUE(second.restored());
  EXPECT_NE(second.received("BYE").find("BYE"), std::string::npos);
}

TEST(TerminalExits, StopRestoresAndContinueAsksForRawModeAgain) {
  test::PseudoTerminal pty;
  int status = inChild(
      pty,
      [](int slave) {
        Terminal terminal(slave, slave);
        terminal.enterRawMode();
        terminal.setFarewell("BYE");
        ::raise(SIGTSTP);
        // SIGCONT's handler writes to the wake pipe, so this returns promptly; the limit keeps a
        // lost wake from hanging the test.
        pollfd wake{terminal.wakeDescriptor(), POLLIN, 0};
        ::poll(&wake, 1, 2000);
        // Exit status 1 means the continue was not reported, 2 that line editing was still on
        // after raw mode was entered again.
        if (!terminal.takeEvents().resumed) ::_exit(1);
        // The handler only sets a flag and wakes the main flow, which has to enter raw mode
        // itself.
        terminal.enterRawMode();
        termios now{};
        ::tcgetattr(slave, &now);
        ::_exit((now.c_lflag & ICANON) == 0 ? 0 : 2);
      },
      true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalEventsTest, ResizeIsReportedOnce) {
  test::PseudoTerminal pty;
  // Raw mode is not entered: resize events have to work from construction on.
  Terminal terminal(pty.slave(), pty.slave());
  ::raise(SIGWINCH);
  pollfd wake{terminal.wakeDescriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&wake, 1, 1000), 1);
  EXPECT_TRUE(terminal.takeEvents().resized);
  // Taking the events clears them, or one resize would cause repaint after repaint.
  EXPECT_FALSE(terminal.takeEvents().resized);
}

}  // namespace
}  // namespace quillset
