/*
 * Replays short scripts of screen steps on two screens that differ only in how numbers are
 * printed: one uses printNumberLine, the other printLine with the digits spelled out. Each script
 * is a list of Steps, put together with counted and joined and carried out by apply. The screens
 * are compared at every Look step and once more after the last step. Since reading cells can
 * itself make pending digits be spelled, where a script looks is part of what it tests.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/text_screen.h"

namespace quillset {
namespace {

// printNumberLine may leave a number's digits unspelled until its cells are read or written
// over. Whatever happens around it, a screen that used it must be indistinguishable from one
// that printed the digits with printLine every time.
enum class Kind { number, move, colour, text, clear, look };
// What a and b hold depends on the kind: the value in a for a number, row and column for a move,
// foreground and background for a colour. They are 64 bits wide so that the extreme numbers fit.
struct Step {
  Kind kind;
  std::int64_t a = 0;
  std::int64_t b = 0;
  const char* text = "";
};
Step Number(std::int64_t value) {
  return {Kind::number, value};
}
Step Move(int row, int column) {
  return {Kind::move, row, column};
}
Step Colour(int foreground, int background) {
  return {Kind::colour, foreground, background};
}
Step Text(const char* text) {
  // The zeros only fill a and b, because the members are initialised in order.
  return {Kind::text, 0, 0, text};
}
Step Clear() {
  return {Kind::clear};
}
Step Look() {
  return {Kind::look};
}  // the two screens are compared here, as a frame reads them

struct NumberCase {
  const char* what;
  std::vector<Step> steps;
};

// The deferred flag matters for numbers alone; the other steps treat both screens alike.
void apply(const Step& step, TextScreen& screen, bool deferred) {
  switch (step.kind) {
    case Kind::number:
      if (deferred) {
        screen.printNumberLine(step.a);
      } else {
        screen.printLine(std::to_string(step.a));
      }
      break;
    case Kind::move:
      screen.moveCursor(static_cast<int>(step.a), static_cast<int>(step.b));
      break;
    case Kind::colour:
      screen.setColour(static_cast<int>(step.a), static_cast<int>(step.b));
      break;
    case Kind::text:
      screen.printText(step.text);
      break;
    case Kind::clear:
      screen.clearScreen();
      break;
    // A look needs both screens, so the test body does the comparing and nothing happens here.
    case Kind::look:
      break;
  }
}

// An ASSERT leaves only this function, so a caller that goes on afterwards has to ask
// HasFatalFailure itself. The step number in the messages is the index into the script.
void expectSameScreen(const TextScreen& deferred, const TextScreen& printed, std::size_t step) {
  for (int row = 1; row <= TextScreen::rows; ++row) {
    ASSERT_EQ(deferred.rowText(row), printed.rowText(row)) << "row " << row << ", step " << step;
    for (int column = 1; column <= TextScreen::columns; ++column) {
      ASSERT_EQ(deferred.known(row, column), printed.known(row, column))
          << row << "," << column << ", step " << step;
      ASSERT_EQ(deferred.cell(row, column), printed.cell(row, column))
          << row << "," << column << ", step " << step;
    }
  }
  ASSERT_EQ(deferred.row(), printed.row()) << "step " << step;
  ASSERT_EQ(deferred.column(), printed.column()) << "step " << step;
  ASSERT_EQ(deferred.attribute(), printed.attribute()) << "step " << step;
  ASSERT_EQ(deferred.scrollCount(), printed.scrollCount()) << "step " << step;
}

// GoogleTest finds this by its name and shows the description when a case fails, instead of the
// bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << c.what;
}

class NumberLine : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberLine, LeavesTheScreenPrintingTheDigitsWouldLeave) {
  const NumberCase& c = GetParam();
  // Neither screen is cleared first, so cells that no step has written stay unknown and the
  // comparison of known() has something to tell apart.
  TextScreen deferred(3, 1);
  TextScreen printed(3, 1);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    apply(c.steps[i], deferred, true);
    apply(c.steps[i], printed, false);
    if (c.steps[i].kind == Kind::look) {
      expectSameScreen(deferred, printed, i);
      if (HasFatalFailure()) return;
    }
  }
  // The index one past the last step marks this as the final comparison.
  expectSameScreen(deferred, printed, c.steps.size());
}

// The counter of a pass: the same place again and again, in the status colour.
std::vector<Step> counted(std::int64_t from, std::int64_t to, int column = 25) {
  std::vector<Step> steps;
  for (std::int64_t value = from; value <= to; ++value) {
    // Printing a number as a line moves the cursor to another row, so it has to be put back before
    // the next one.
    steps.push_back(Move(2, column));
    steps.push_back(Number(value));
  }
  return steps;
}

// Flattens the parts in order, which lets a braced list of single steps stand beside the result of
// counted.
std::vector<Step> joined(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

// The counter starts in column 25, so 40 fills columns 25 and 26: the "#" replaces its second
// digit, and "abc" from column 24 covers both digits and the cell before them. Where 7 follows
// 102, the two cells after the 7 are what matters. From column 78 only three cells are left, so
// 12345 starts on the next row. The lowest 64-bit number is written as a subtraction because its
// digits without the sign do not fit a signed 64-bit literal. Tests are named by index, as the
// descriptions hold characters a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    TextScreen, NumberLine,
    ::testing::Values(
        NumberCase{"looked at only at the end, across widths 1 to 4",
                   joined({{Colour(14, 1)}, counted(1, 1204)})},
        NumberCase{"looked at between steps", joined({{Colour(14, 1)},
                                                      counted(1, 12),
                                                      {Look()},
                                                      counted(13, 13),
                                                      {Look()},
                                                      counted(14, 120)})},
        NumberCase{"a shorter number over a longer one, unlooked at",
                   joined({counted(98, 102), counted(7, 9), counted(99, 99)})},
        NumberCase{"text written over the digits, then the counter again",
                   joined({counted(1, 40),
                           {Move(2, 26), Text("#")},
                           counted(41, 45),
                           {Move(2, 24), Text("abc"), Look()},
                           counted(46, 50)})},
        NumberCase{"text written elsewhere while the digits are behind",
                   joined({counted(1, 30), {Move(10, 1), Text("elsewhere")}, counted(31, 33)})},
        NumberCase{"another colour at the same place", joined({counted(1, 20),
                                                               {Colour(12, 0)},
                                                               counted(21, 22),
                                                               {Colour(14, 1)},
                                                               counted(23, 30)})},
        NumberCase{"another place", joined({counted(1, 20), counted(21, 25, 40), counted(26, 30)})},
        NumberCase{"a clear screen while the digits are behind",
                   joined({counted(1, 15), {Clear()}, counted(16, 20), {Clear()}})},
        NumberCase{"on the last print row the line scrolls",
                   {Move(24, 70), Number(5), Move(23, 70), Number(6), Move(23, 70), Number(7),
                    Move(24, 70), Number(8)}},
        NumberCase{"scrolled away while the digits are behind",
                   joined({counted(1, 30), {Move(24, 1), Text("x"), Number(1)}})},
        NumberCase{"digits that do not fit the rest of the row start the next one",
                   {Move(2, 78), Number(12345), Move(2, 78), Number(12346), Move(2, 80), Text("z"),
                    Number(1), Number(2)}},
        NumberCase{"negative numbers and the 64-bit extremes",
                   {Move(2, 3), Number(-1), Move(2, 3), Number(-12), Move(2, 3), Number(0),
                    Move(2, 3), Number(-9223372036854775807 - 1), Move(4, 3),
                    Number(9223372036854775807), Move(4, 3), Number(9223372036854775806)}},
        NumberCase{
            "the top of the 32-bit range",
            joined({counted(2147483640, 2147483647), {Look()}, counted(2147483648, 2147483650)})}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quillset
