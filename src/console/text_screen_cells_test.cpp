#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.h"

namespace quillset {
namespace {

// Printing writes whole runs of cells at a time; every cell of a text must still get its own
// byte and the current attribute, in reading order, and nothing around the text may change.
struct CellCase {
  int column;
  int length;
};

void PrintTo(const CellCase& c, std::ostream* out) {
  *out << c.length << " bytes from column " << c.column;
}

class PrintedCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(PrintedCells, EveryByteLandsInOrderWithTheAttribute) {
  const CellCase c = GetParam();
  constexpr int row = 5;
  TextScreen screen;
  screen.setColour(2, 0);
  screen.clearScreen();
  const std::uint8_t background = screen.cell(1, 1).attribute;

  std::string text;
  for (int i = 0; i < c.length; ++i)
    text += static_cast<char>(0x21 + (i * 37) % 0xDE);  // up to 0xFE
  screen.setColour(28, 1);                              // blinking: the attribute's top bit is set
  const std::uint8_t attribute = TextScreen::attributeFor(28, 1);
  screen.moveCursor(row, c.column);
  screen.printText(text);

  // The fit rule decides where the text starts; from there it runs on across rows.
  bool moved = c.length > TextScreen::columns - c.column + 1 && c.column != 1;
  int start = moved ? row * TextScreen::columns : (row - 1) * TextScreen::columns + c.column - 1;
  for (int at = 0; at < TextScreen::rows * TextScreen::columns; ++at) {
    const Cell& cell = screen.cell(at / TextScreen::columns + 1, at % TextScreen::columns + 1);
    if (at >= start && at < start + c.length) {
      ASSERT_EQ(cell.character, static_cast<std::uint8_t>(text[at - start])) << "cell " << at;
      ASSERT_EQ(cell.attribute, attribute) << "cell " << at;
    } else {
      ASSERT_EQ(cell, (Cell{' ', background})) << "cell " << at;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TextScreenCells, PrintedCells, ::testing::ValuesIn([] {
                           std::vector<CellCase> cases;
                           for (int column : {1, 2, 3, 37, 59, 77, 80}) {
                             for (int length : {1, 3, 4, 5, 7, 8, 9, 22, 79, 80, 81, 100, 163}) {
                               cases.push_back({column, length});
                             }
                           }
                           return cases;
                         }()),
                         [](const auto& info) {
                           return "column" + std::to_string(info.param.column) + "_length" +
                                  std::to_string(info.param.length);
                         });

}  // namespace
}  // namespace quillset
