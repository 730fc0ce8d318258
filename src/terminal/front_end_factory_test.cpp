/*
 * Opens the front end in a forked child for combinations of pipe and terminal on standard input
 * and output, and compares what the child reports over a pipe with the expected text. The parent
 * then checks that the terminal was given back, and that a refusal wrote nothing to it.
 */
#include "terminal/front_end_factory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "terminal/os/test_pseudo_terminal.h"

namespace quillset {
namespace {

enum class Side { pipe, terminal };

struct OpenCase {
  const char* name;
  Side input;
  Side output;
  int rows;
  int columns;
  // What the child saw: "refused: <message>", or "interactive <0|1> row <n>".
  const char* outcome;
};

std::ostream& operator<<(std::ostream& out, const OpenCase& c) {
  return out << c.name;
}

class OpenFrontEnd : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFrontEnd, PicksThePiecesForWhatIsATerminal) {
  const OpenCase& c = GetParam();
  test::PseudoTerminal pty(c.rows, c.columns);
  pty.makeRaw();
  // The answers are queued before the child asks: cursor at row 5, column 1, then the attributes
  // that end the wait. That is where "row 5" in the outcomes comes from; with the screen on a pipe
  // nothing is typed and row 1 is expected.
  if (c.input == Side::terminal && c.output == Side::terminal)
    pty.typeAndWait("\x1b[5;1R\x1b[?62c");
  if (c.input == Side::pipe && c.output == Side::terminal) pty.type("\x1b[5;1R\x1b[?62c");
  int report[2];
  int keys[2];
  int screen[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(keys), 0);
  ASSERT_EQ(::pipe(screen), 0);
  // A child process can put its own descriptors on standard input and output without disturbing
  // the test runner's.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(c.input == Side::terminal ? pty.slave() : keys[0], STDIN_FILENO);
    ::dup2(c.output == Side::terminal ? pty.slave() : screen[1], STDOUT_FILENO);
    std::ostringstream errors;
    auto frontEnd = openFrontEnd(errors);
    std::string seen = frontEnd ? "interactive " + std::to_string(frontEnd->keys().interactive()) +
                                      " row " + std::to_string(frontEnd->startRow())
                                : "refused: " + errors.str();
    // Needed because _exit runs no destructors, so nothing else would give the terminal back
    // before the parent checks it.
    if (frontEnd) frontEnd->finish();
    ssize_t ignored = ::write(report[1], seen.data(), seen.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  ::close(keys[0]);
  ::close(screen[1]);
  // Waiting before reading cannot block the child, as its short report fits in the pipe's buffer.
  int status = 0;
  ::waitpid(pid, &status, 0);
  char buffer[512];
  // The parent's write end is closed by now, so a child that died without reporting yields 0 and
  // an empty string, not a hang.
  ssize_t n = ::read(report[0], buffer, sizeof buffer);
  ::close(report[0]);
  ::close(keys[1]);
  ::close(screen[0]);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), c.outcome);
  EXPECT_TRUE(pty.restored());
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  if (std::string(c.outcome).rfind("refused", 0) == 0) {
    EXPECT_EQ(pty.received(), "") << "refused before anything is touched";
  }
}

// The 10 by 40 terminal is accepted because size counts only when the screen is shown there. The
// two refusals each miss one limit by one: 79 columns, or 23 rows.
INSTANTIATE_TEST_SUITE_P(
    Combinations, OpenFrontEnd,
    ::testing::Values(
        OpenCase{"bothPipes", Side::pipe, Side::pipe, 25, 80, "interactive 0 row 1"},
        OpenCase{"keysFromTheTerminalOnly", Side::terminal, Side::pipe, 10, 40,
                 "interactive 0 row 1"},
        OpenCase{"screenOnTheTerminalOnly", Side::pipe, Side::terminal, 25, 80,
                 "interactive 0 row 5"},
        OpenCase{"bothTheTerminal", Side::terminal, Side::terminal, 25, 80, "interactive 1 row 5"},
        OpenCase{"tooNarrow", Side::terminal, Side::terminal, 30, 79,
                 "refused: quillset: the terminal has 79 columns and 30 rows;\nQuillSet needs at "
                 "least 80 columns and 24 rows\n"},
        OpenCase{"tooShort", Side::pipe, Side::terminal, 23, 132,
                 "refused: quillset: the terminal has 132 columns and 23 rows;\nQuillSet needs at "
                 "least 80 columns and 24 rows\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
