/*
 * Drives a TerminalFrontEnd over a pseudo-terminal and checks the bytes it writes, the keys it
 * yields and the terminal modes it leaves behind. The constructor itself asks the terminal
 * questions and waits, so a test that wants them answered queues the start-up answers before
 * building the front end. A TextScreen is then made from the start position that was found,
 * attached and printed to; what is printed reaches the terminal through flush(), awaitKey() or
 * finish(). The last tests put a pipe in place of the input or the output.
 */
#include "terminal/terminal_front_end.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "terminal/os/test_pseudo_terminal.h"

namespace quillset {
namespace {

// One slave descriptor serves as input, output, modes and replies. That replies equals input
// matters: it lets the front end take later answers from among the keys instead of waiting for
// them in the constructor, and ask for the cursor again after a resize or a stop.
TerminalFrontEnd::Setup onTerminal(const test::PseudoTerminal& pty, int rows = 25,
                                   int columns = 80) {
  TerminalFrontEnd::Setup setup;
  setup.input = setup.output = setup.modes = setup.replies = pty.slave();
  setup.size = {rows, columns};
  setup.answerWaitMs = 2000;  // an answer ends the wait early
  return setup;
}

// Bytes of every frame written: what lies between the synchronized-update brackets.
std::string frames(const std::string& written) {
  std::string inside;
  // The opening bracket stays in the result and the closing one does not, so text from two frames
  // is still separated by an opening sequence and a search cannot match across them by accident. A
  // frame whose closing bracket has not arrived is left out.
  for (std::size_t at = 0; (at = written.find("\x1b[?2026h", at)) != std::string::npos;) {
    std::size_t end = written.find("\x1b[?2026l", at);
    if (end == std::string::npos) break;
    inside += written.substr(at, end - at);
    at = end;
  }
  return inside;
}

// One terminal height and cursor answer, with the model position the front end must derive from
// them. The position is counted inside the 25-row window, not from the terminal's first row.
struct StartCase {
  int terminalRows;
  const char* answer;  // nullptr: the terminal does not answer
  int startRow;
  int startColumn;
};

// GoogleTest accepts only letters, digits and underscores here and needs the names to be unique,
// so the start position is part of the name: two answered cases on 40 rows start on row 1 and
// differ only in column 1 or 80.
std::string startCaseName(const StartCase& c) {
  return "rows" + std::to_string(c.terminalRows) + (c.answer ? "_answered" : "_noAnswer") +
         "_startsAt" + std::to_string(c.startRow) + "_" + std::to_string(c.startColumn);
}

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages
// in place of a dump of the struct's bytes.
void PrintTo(const StartCase& c, std::ostream* out) {
  *out << startCaseName(c);
}

class FrontEndStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(FrontEndStart, PrintPositionFromTheShellsCursor) {
  test::PseudoTerminal pty(GetParam().terminalRows);
  pty.makeRaw();
  // The keys are queued ahead of the answer, so the start-up wait has to read through them to
  // reach the cursor position and hand them on in order.
  pty.typeAndWait("ab");
  if (GetParam().answer != nullptr) pty.type(GetParam().answer);
  TerminalFrontEnd::Setup setup = onTerminal(pty, GetParam().terminalRows);
  // With no answer coming, the wait runs its full length, so it is cut to 20 ms.
  if (GetParam().answer == nullptr) setup.answerWaitMs = 20;
  TerminalFrontEnd frontEnd(setup);
  EXPECT_EQ(frontEnd.startRow(), GetParam().startRow);
  EXPECT_EQ(frontEnd.startColumn(), GetParam().startColumn);
  EXPECT_EQ(frontEnd.keys().nextKey(), characterKey('a')) << "typed ahead, kept";
  EXPECT_EQ(frontEnd.keys().nextKey(), characterKey('b'));
  // The answer came in on the same descriptor as the keys; nothing of it may be left over as a
  // key.
  EXPECT_EQ(frontEnd.keys().nextKey(), std::nullopt);
  frontEnd.finish();
}

// On 40 rows the lowest window top is 40 - 25 + 1 = 16, so cursor row 30 becomes model row 30 - 16
// + 1 = 15. Row 5 leaves enough room below it, so the window starts there and the model row is 1.
// Column 120 is clamped to 80. Without an answer the cursor counts as being on the bottom row: 40
// - 16 + 1 = 25.
INSTANTIATE_TEST_SUITE_P(Terminals, FrontEndStart,
                         ::testing::Values(StartCase{25, "\x1b[10;5R\x1b[?62c", 10, 5},
                                           StartCase{24, "\x1b[24;1R\x1b[?62c", 24, 1},
                                           StartCase{40, "\x1b[30;1R\x1b[?62c", 15, 1},
                                           StartCase{40, "\x1b[5;1R\x1b[?62c", 1, 1},
                                           StartCase{40, "\x1b[7;120R\x1b[?62c", 1, 80},
                                           StartCase{25, nullptr, 25, 1},
                                           StartCase{40, nullptr, 25, 1}),
                         [](const auto& info) { return startCaseName(info.param); });

TEST(FrontEndKeys, AwaitShowsTheScreenFirstAndEscapeNeedsTheGap) {
  test::PseudoTerminal pty;
  pty.makeRaw();
  pty.type("\x1b[3;1R\x1b[?6c");  // a VT102
  TerminalFrontEnd frontEnd(onTerminal(pty));
  TextScreen screen(frontEnd.startRow(), frontEnd.startColumn());
  frontEnd.attach(screen);
  screen.printText("Hello");
  pty.type("x");
  // Nothing has flushed "Hello" yet; awaitKey() flushes before it looks for a key, which is what
  // puts the text on the terminal.
  EXPECT_EQ(frontEnd.keys().awaitKey(), characterKey('x'));
  std::string written = pty.received("Hello");
  EXPECT_EQ(written.rfind("\x1b]12;?\a\x1b[6n\x1b[c", 0), 0u) << "the query comes first";
  EXPECT_EQ(written.find("$p"), std::string::npos) << "no mode question for a VT102";
  EXPECT_EQ(written.find("\x1bP"), std::string::npos) << "no device control string either";
  EXPECT_NE(frames(written).find("\x1b[3;1H\x1b[0;37;40mHello"), std::string::npos);

  // A lone Escape may be the start of a sequence, so it becomes a key only after 50 ms without
  // another byte.
  pty.type("\x1b");
  EXPECT_EQ(frontEnd.keys().awaitKey(), characterKey(27));
  // Here the bytes that follow settle it: Escape and Enter come out as two keys, while the second
  // Escape opens a sequence that becomes one Ctrl+Left.
  pty.type("\x1b\r\x1b[1;5D");
  EXPECT_EQ(frontEnd.keys().awaitKey(), characterKey(27));
  EXPECT_EQ(frontEnd.keys().nextKey(), characterKey(13));
  EXPECT_EQ(frontEnd.keys().nextKey(), extendedKey(scan::ctrlLeft));
  EXPECT_TRUE(frontEnd.keys().interactive());

  pty.typeAndWait("zz");
  // The flush moves the typed bytes into the decoder, so discardKeys() has to clear keys already
  // decoded and not only unread input.
  frontEnd.flush();
  frontEnd.keys().discardKeys();
  EXPECT_EQ(frontEnd.keys().nextKey(), std::nullopt);
  frontEnd.finish();
}

TEST(FrontEndLifecycle, FinishShowsTheLastScreenAndGivesTheModesBack) {
  test::PseudoTerminal pty;  // as the shell left it: line editing and echo on
  TerminalFrontEnd::Setup setup = onTerminal(pty);
  // With no query the cursor is taken to be on the bottom row, so printing starts on row 25.
  setup.replies = -1;
  {
    TerminalFrontEnd frontEnd(setup);
    EXPECT_FALSE(pty.restored()) << "raw while running";
    TextScreen screen(frontEnd.startRow(), frontEnd.startColumn());
    frontEnd.attach(screen);
    screen.printLine("The end");  // on the bottom row: the print area scrolls
    // The printed line is far short of the 1024 changes between two looks at the clock, so it has
    // not been painted yet and what is collected from here on comes from finish().
    pty.forget();
    frontEnd.finish();
    EXPECT_TRUE(pty.restored());
    screen.printText("after the end");  // no longer shown
  }
  std::string written = pty.received("\x1b[?25h");
  // The blank between the words is on the terminal already, so it is skipped.
  EXPECT_NE(written.find("\x1b[23;1H\x1b[0;37;40mThe\x1b[Cend"), std::string::npos)
      << ::testing::PrintToString(written);
  EXPECT_EQ(written.find("after"), std::string::npos);
  // Nothing was asked, so the modes go back to their defaults; the cursor was never shown,
  // so its style is left alone.
  const std::string farewell = "\x1b[0m\x1b[r\x1b[?7h\x1b[?1l\x1b>\x1b[?1036l\x1b[24;1H\x1b[?25h";
  // Guards the subtraction below, which would wrap around on shorter output and make substr throw.
  ASSERT_GE(written.size(), farewell.size());
  EXPECT_EQ(written.substr(written.size() - farewell.size()), farewell);
}

TEST(FrontEndLifecycle, ResizeAndContinueRepaintWhatTheProgramWrote) {
  test::PseudoTerminal pty;
  pty.makeRaw();
  pty.type("\x1b[2;1R\x1b[?6c");
  TerminalFrontEnd frontEnd(onTerminal(pty));
  TextScreen screen(frontEnd.startRow(), frontEnd.startColumn());
  frontEnd.attach(screen);
  screen.printText("Kept");
  frontEnd.flush();
  pty.received("Kept");

  pty.forget();
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  ::ioctl(pty.master(), TIOCSWINSZ, &size);
  ::raise(SIGWINCH);
  // The raised signal is handled before raise() returns, so this flush finds the resize waiting.
  // No new cursor position is typed, so the window keeps its top at row 1 and the text is expected
  // on row 2 again, now on 30 rows.
  frontEnd.flush();
  EXPECT_NE(frames(pty.received("Kept")).find("\x1b[2;1H\x1b[0;37;40mKept"), std::string::npos);

  // Back from a stop the shell's modes are in force: raw mode again and a full repaint.
  pty.forget();
  ::tcsetattr(pty.slave(), TCSANOW, &pty.original());
  termios cooked = pty.original();
  // Both flags are forced on so that finding them off after the flush can only come from raw mode
  // having been entered again.
  cooked.c_lflag |= ICANON | ECHO;
  ::tcsetattr(pty.slave(), TCSANOW, &cooked);
  ::raise(SIGCONT);
  frontEnd.flush();
  EXPECT_EQ(pty.now().c_lflag & (ICANON | ECHO), 0u);
  std::string repaint = frames(pty.received("Kept"));
  EXPECT_NE(repaint.find("Kept"), std::string::npos);
  EXPECT_NE(repaint.find("\x1b[?1h\x1b=\x1b[?1036h"), std::string::npos) << "modes set again";
  frontEnd.finish();
}

TEST(FrontEndLifecycle, ModesAsAnsweredAtStartComeBackAtTheEnd) {
  test::PseudoTerminal pty;
  pty.makeRaw();
  // The attributes answer ends the start-up wait, so it comes last; its class, 64, is what brings
  // on the second round of questions.
  pty.type("\x1b]12;rgb:ffff/0000/0000\x1b\\\x1b[3;1R\x1b[?64;1;2c");
  TerminalFrontEnd frontEnd(onTerminal(pty));
  EXPECT_EQ(frontEnd.startRow(), 3) << "the position is still found after the other answers";
  // A VT420 is asked the rest once it said so; the run goes on before the answers come.
  const std::string later = "\x1b[?1036$p\x1b[?1$p\x1b[?66$p\x1b[?25$p\x1bP$q q\x1b\\\x1b[c";
  EXPECT_NE(pty.received(later).find(later), std::string::npos);
  TextScreen screen(frontEnd.startRow(), frontEnd.startColumn());
  frontEnd.attach(screen);
  screen.printText("Hi");
  frontEnd.flush();
  std::string first = frames(pty.received("Hi"));
  // Set, then asked again.
  EXPECT_NE(first.find("\x1b[?1h\x1b=\x1b[?1036h\x1b]12;rgb:aaaa/aaaa/aaaa\a"
                       "\x1b[?1036$p\x1b[?1$p\x1b[?66$p\x1b[c"),
            std::string::npos)
      << ::testing::PrintToString(first);
  // Found: Alt as Escape, cursor keys normal, keypad normal, a steady bar. After setting:
  // the keypad still said to be normal, so that answer is not believed.
  pty.type("\x1b[?1036;1$y\x1b[?1;2$y\x1b[?66;2$y\x1b[?25;1$y\x1bP1$r6 q\x1b\\\x1b[?64c");
  // Each of the two rounds of questions ends with a device attributes request, so each batch of
  // answers ends with one such answer. Both are queued before finish(), which waits for
  // outstanding answers only until the deadline set at start-up.
  pty.type("\x1b[?1036;1$y\x1b[?1;1$y\x1b[?66;2$y\x1b[?64c");
  pty.forget();
  frontEnd.finish();
  std::string last = pty.received("\x1b[?25h");
  // The colour, the bar cursor and the two modes return as first reported, not as the second batch
  // shows them. The cursor ends at row 3, column 3, just after the two letters of "Hi".
  EXPECT_NE(last.find("\x1b[6 q\x1b[?1l\x1b[?1036h\x1b]12;rgb:ffff/0000/0000\a\x1b[3;3H"),
            std::string::npos)
      << ::testing::PrintToString(last);
  EXPECT_EQ(last.find("\x1b>"), std::string::npos) << "the keypad left as the run set it";
  EXPECT_FALSE(frontEnd.keys().nextKey().has_value()) << "the answers are no keys";
}

TEST(FrontEndPipes, KeysFromAPipeWithTheScreenOnTheTerminal) {
  test::PseudoTerminal pty;
  pty.makeRaw();
  // The "q" is typed on the terminal while keys come from the pipe, so it goes to a throwaway
  // decoder and must not turn up ahead of "y".
  pty.type("q\x1b[1;1R\x1b[?6c");
  int keys[2];
  ASSERT_EQ(::pipe(keys), 0);
  ASSERT_EQ(::write(keys[1], "y\x1b", 2), 2);
  ::close(keys[1]);
  TerminalFrontEnd::Setup setup = onTerminal(pty);
  setup.input = keys[0];
  setup.keysFromTerminal = false;
  TerminalFrontEnd frontEnd(setup);
  EXPECT_FALSE(frontEnd.keys().interactive());
  TextScreen screen(frontEnd.startRow(), frontEnd.startColumn());
  frontEnd.attach(screen);
  screen.printText("Shown");
  EXPECT_EQ(frontEnd.keys().awaitKey(), characterKey('y'));
  EXPECT_EQ(frontEnd.keys().nextKey(), characterKey(27)) << "each byte is one key";
  EXPECT_THROW(frontEnd.keys().awaitKey(), KeySourceExhausted);
  EXPECT_NE(pty.received("Shown").find("Shown"), std::string::npos);
  frontEnd.finish();
  ::close(keys[0]);
}

TEST(FrontEndPipes, KeysFromTheTerminalWithTheScreenAsText) {
  test::PseudoTerminal pty;
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  TerminalFrontEnd::Setup setup = onTerminal(pty);
  setup.output = output[1];
  setup.displayOnTerminal = false;
  setup.replies = -1;
  {
    TerminalFrontEnd frontEnd(setup);
    // When the display is not the terminal the constructor returns before placing a window, so the
    // start position stays at row 1, column 1.
    EXPECT_EQ(frontEnd.startRow(), 1);
    EXPECT_FALSE(frontEnd.keys().interactive());
    TextScreen screen(frontEnd.startRow(), frontEnd.startColumn());
    frontEnd.attach(screen);
    pty.type("\x1b[A");
    EXPECT_EQ(frontEnd.keys().awaitKey(), extendedKey(scan::up)) << "still decoded";
    // The Escape byte is printed as a character, not obeyed: in code page 437 it is a left arrow,
    // which the text output writes as the UTF-8 bytes E2 86 90. Likewise FE is a black square, E2
    // 96 A0.
    screen.printLine("Hi\x1b[2J");
    screen.printText("\xFE");
    frontEnd.finish();
    EXPECT_TRUE(pty.restored());
  }
  ::close(output[1]);
  char text[64];
  ssize_t n = ::read(output[0], text, sizeof text);
  ::close(output[0]);
  // A failed read returns -1, which would turn into a huge length if it were not raised to 0
  // first.
  EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
            "Hi\xE2\x86\x90[2J\n\xE2\x96\xA0\n");
  EXPECT_EQ(pty.received(), "") << "nothing written to the terminal";
}

}  // namespace
}  // namespace quillset
