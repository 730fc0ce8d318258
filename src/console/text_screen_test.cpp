/*
 * Each test drives its own TextScreen through the writing calls and reads the outcome back through
 * cell, row, column and the counters, so nothing passes from one test to the next. A table of
 * cases fixes where a text starts and where the print position ends; the other tests take
 * scrolling, blanking, colours, the start on row 25, the status box and the bell. Tests that
 * compare cells against a background clear the screen first, since cells are unknown until
 * something is written to them.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"

namespace quillset {
namespace {

std::string repeat(char c, int n) {
  return std::string(n, c);
}

// A screen filled with known row markers: row r holds the letter 'a' + r - 1 in column 1.
TextScreen markedScreen() {
  TextScreen screen;
  screen.clearScreen();
  // Stops at row 24, which gets 'x': moveCursor clamps rows to the print area, so asking for row
  // 25 would overwrite row 24's marker.
  for (int row = 1; row <= TextScreen::rows - 1; ++row) {
    screen.moveCursor(row, 1);
    screen.printText(std::string(1, static_cast<char>('a' + row - 1)));
  }
  return screen;
}

struct PrintCase {
  const char* what;
  int startRow;
  int startColumn;
  int length;
  bool line;  // printLine rather than printText
  int endRow;
  // 81 means that column 80 was filled and the row is not yet left.
  int endColumn;
  // Both are 0 for an empty text, which has no first character; the test then skips the cell
  // check, as row 0 would give a negative index.
  int firstRow;  // where the text's first character landed
  int firstColumn;
};

void PrintTo(const PrintCase& c, std::ostream* out) {
  *out << c.what;
}

class PrintPosition : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintPosition, EndsWhereTheRulesSay) {
  const PrintCase& c = GetParam();
  TextScreen screen;
  screen.clearScreen();
  screen.moveCursor(c.startRow, c.startColumn);
  std::string text = repeat('x', c.length);
  // The 'F' tells the first character from the rest, so a text that began on the wrong row or
  // column is noticed.
  if (c.length > 0) text[0] = 'F';
  if (c.line) {
    screen.printLine(text);
  } else {
    screen.printText(text);
  }
  EXPECT_EQ(screen.row(), c.endRow) << c.what;
  EXPECT_EQ(screen.column(), c.endColumn) << c.what;
  if (c.length > 0) {
    EXPECT_EQ(screen.cell(c.firstRow, c.firstColumn).character, 'F') << c.what;
  }
}

// From column 60 only 80 - 60 + 1 = 21 cells are left, so 28 characters start on row 6 and end
// before column 29. From column 53 exactly 28 are left, so the text stays. A text at column 1
// never moves down whole: 100 characters fill row 5 and put 20 on row 6, ending at column 21.
INSTANTIATE_TEST_SUITE_P(
    TextScreen, PrintPosition,
    ::testing::Values(
        PrintCase{"28 chars from column 60 move to the next row", 5, 60, 28, false, 6, 29, 6, 1},
        PrintCase{"28 chars from column 1 stay", 5, 1, 28, false, 5, 29, 5, 1},
        PrintCase{"text that exactly fits stays", 5, 53, 28, false, 5, 81, 5, 53},
        PrintCase{"80 chars with printLine take one row", 5, 1, 80, true, 6, 1, 5, 1},
        PrintCase{"81 chars: the 81st on the next row, then that row ends", 5, 1, 81, true, 7, 1, 5,
                  1},
        PrintCase{"80 chars with printText leave column 81", 5, 1, 80, false, 5, 81, 5, 1},
        PrintCase{"empty printLine only ends the row", 5, 10, 0, true, 6, 1, 0, 0},
        PrintCase{"printLine at column 81 ends the row once", 5, 1, 80, true, 6, 1, 5, 1},
        PrintCase{"a 100-char text from column 1 wraps", 5, 1, 100, false, 6, 21, 5, 1}),
    [](const auto& info) { return test::caseName(info.param.what); });

// A full row is left only when the next text comes, so 'y' opens row 4 and no blank row appears
// between.
TEST(TextScreen, PrintingAtColumn81StartsTheNextRow) {
  TextScreen screen;
  screen.clearScreen();
  screen.moveCursor(3, 1);
  screen.printText(repeat('x', 80));
  screen.printText("y");
  EXPECT_EQ(screen.cell(4, 1).character, 'y');
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 2);
}

TEST(TextScreen, PrintLineOnRow24ScrollsOnlyThePrintArea) {
  TextScreen screen = markedScreen();
  // Set after the markers are printed, so the row that scrolls in can be told by its attribute
  // from cells cleared earlier.
  screen.setColour(14, 1);
  screen.moveCursor(24, 1);
  screen.printText("z");
  // Row 25 holds something of its own that must survive the scroll.
  EXPECT_EQ(screen.cell(25, 1).character, ' ');
  std::uint8_t row25Attribute = screen.cell(25, 1).attribute;
  screen.printLine();
  EXPECT_EQ(screen.scrollCount(), 1u);
  // Row 1's 'a' is gone and each marker stands one row higher: 'w' came from row 23, and 'z' had
  // replaced the 'x' on row 24.
  EXPECT_EQ(screen.cell(1, 1).character, 'b');
  EXPECT_EQ(screen.cell(22, 1).character, 'w');
  EXPECT_EQ(screen.cell(23, 1).character, 'z');
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(screen.cell(24, column), (Cell{' ', TextScreen::attributeFor(14, 1)}));
  }
  EXPECT_EQ(screen.cell(25, 1).attribute, row25Attribute);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, CurrentRowAfterColumn80NamesTheNextRow) {
  TextScreen screen;
  screen.clearScreen();
  screen.moveCursor(7, 71);
  screen.printText(repeat('q', 10));
  EXPECT_EQ(screen.column(), 81);
  // The position is still on row 7, but currentRow names the row the next text would go to, and
  // blankCurrentLine works on that row too.
  EXPECT_EQ(screen.currentRow(), 8);
  screen.setColour(4, 0);
  screen.blankCurrentLine();
  EXPECT_EQ(screen.cell(7, 80).character, 'q');  // the printed row is unchanged
  EXPECT_EQ(screen.row(), 8);
  EXPECT_EQ(screen.column(), 1);
  // On row 24 there is no next row to name.
  screen.moveCursor(24, 71);
  screen.printText(repeat('q', 10));
  EXPECT_EQ(screen.currentRow(), 24);
}

TEST(TextScreen, BlankCurrentLineBlanksColumns1To75Only) {
  TextScreen screen;
  screen.clearScreen();
  screen.moveCursor(4, 1);
  screen.printText(repeat('#', 80));
  // The position is put in mid-row to show that blanking starts at column 1 wherever the cursor
  // stands.
  screen.moveCursor(4, 30);
  screen.setColour(4, 0);
  screen.blankCurrentLine();
  for (int column = 1; column <= 75; ++column) {
    EXPECT_EQ(screen.cell(4, column), (Cell{' ', TextScreen::attributeFor(4, 0)})) << column;
  }
  for (int column = 76; column <= 80; ++column) {
    EXPECT_EQ(screen.cell(4, column).character, '#') << column;
  }
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
}

// Foreground 28 on 0 gives (28 & 15) + 128 = 12 + 128 = 0x8C. Background 9 keeps only its low
// three bits, so 7 on 9 equals 7 on 1, 0x17.
TEST(TextScreen, AttributeFormula) {
  struct {
    int foreground, background, attribute;
  } cases[] = {{7, 0, 0x07},  {15, 1, 0x1F}, {0, 1, 0x10},  {14, 1, 0x1E},
               {28, 0, 0x8C}, {31, 0, 0x8F}, {30, 1, 0x9E}, {7, 9, 0x17}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextScreen::attributeFor(c.foreground, c.background), c.attribute)
        << c.foreground << " on " << c.background;
  }
}

TEST(TextScreen, ClearScreenTakesTheCurrentColourEverywhere) {
  TextScreen screen;
  EXPECT_FALSE(screen.known(1, 1));
  screen.setColour(14, 1);
  screen.clearScreen();
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(screen.known(row, 80));
    EXPECT_EQ(screen.cell(row, 80), (Cell{' ', 0x1E}));
  }
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, StartOnRow25ScrollsFirstAndKeepsTheColumn) {
  // No clearScreen here: it would make every cell known and move the position to row 1, column 1.
  TextScreen screen(25, 12);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 12);
  EXPECT_EQ(screen.scrollCount(), 1u);
  EXPECT_TRUE(screen.known(24, 1));  // the new row is blank
  // This row holds what was on row 24, still unknown, as scrolling moves the known state along
  // with the cells.
  EXPECT_FALSE(screen.known(23, 1));
  EXPECT_FALSE(screen.known(25, 1));
}

// The top and left edges are white, the bottom and right ones black; of the corners, only the two
// on the left are white.
TEST(TextScreen, StatusBoxFrameAndColours) {
  TextScreen screen;
  screen.clearScreen();
  screen.drawStatusBox();
  const std::uint8_t white = TextScreen::attributeFor(15, 1);
  const std::uint8_t black = TextScreen::attributeFor(0, 1);
  EXPECT_EQ(screen.cell(1, 1), (Cell{0xDA, white}));
  EXPECT_EQ(screen.cell(1, 28), (Cell{0xC4, white}));
  EXPECT_EQ(screen.cell(1, 29), (Cell{0xBF, black}));
  EXPECT_EQ(screen.cell(2, 1), (Cell{0xB3, white}));
  EXPECT_EQ(screen.cell(2, 28), (Cell{' ', white}));
  EXPECT_EQ(screen.cell(2, 29), (Cell{0xB3, black}));
  EXPECT_EQ(screen.cell(3, 1), (Cell{0xC0, white}));
  EXPECT_EQ(screen.cell(3, 2), (Cell{0xC4, black}));
  EXPECT_EQ(screen.cell(3, 29), (Cell{0xD9, black}));
  EXPECT_EQ(screen.cell(1, 30), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.attribute(), black);
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, LongStatusTextRunsOverTheRightEdge) {
  TextScreen screen;
  screen.clearScreen();
  screen.drawStatusBox();
  screen.showStatusLine("Reviewing Conference #12345");
  // The text starts at column 3, offset 2 in the row, and its 27 characters reach column 29, where
  // the last one replaces the frame's right edge.
  EXPECT_EQ(screen.rowText(2).substr(2, 27), "Reviewing Conference #12345");
  EXPECT_EQ(screen.cell(2, 29), (Cell{'5', TextScreen::attributeFor(14, 1)}));
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, BellAndCursorStateForTheDisplay) {
  TextScreen screen;
  screen.soundBell();
  screen.soundBell();
  EXPECT_EQ(screen.bellCount(), 2u);
  EXPECT_FALSE(screen.cursorVisible());
  screen.showCursor(CursorShape::block);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorShape(), CursorShape::block);
  screen.hideCursor();
  EXPECT_FALSE(screen.cursorVisible());
}

}  // namespace
}  // namespace quillset
