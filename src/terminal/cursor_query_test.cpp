/*
 * Runs the cursor query against a pseudo terminal whose answers are typed in beforehand, checking
 * that keys mixed with them survive in order and that silence ends in an empty result.
 */
#include "terminal/cursor_query.h"

#include <gtest/gtest.h>

#include "terminal/os/test_pseudo_terminal.h"

namespace quillset {
namespace {

TEST(TerminalQuery, AnswerIsCutOutAndTypedKeysKept) {
  test::PseudoTerminal pty;
  pty.makeRaw();
  // Row 7, column 3 sits between two keys; the attributes answer comes last and ends the wait well
  // before 1000 ms.
  pty.type("x\x1b[7;3Ry\x1b[?62;22c");
  KeyDecoder decoder;
  auto report = askCursorPosition(pty.slave(), pty.slave(), decoder, 1000);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->row, 7);
  EXPECT_EQ(report->column, 3);
  EXPECT_EQ(decoder.takeKey(), characterKey('x'));
  EXPECT_EQ(decoder.takeKey(), characterKey('y'));
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_EQ(pty.received("\x1b[c"), "\x1b[6n\x1b[c") << "both questions in one write";
}

TEST(TerminalQuery, NoAnswerWithinTheWait) {
  test::PseudoTerminal pty;
  pty.makeRaw();
  pty.type("k");
  KeyDecoder decoder;
  EXPECT_FALSE(askCursorPosition(pty.slave(), pty.slave(), decoder, 30).has_value());
  EXPECT_EQ(decoder.takeKey(), characterKey('k'));
}

}  // namespace
}  // namespace quillset
