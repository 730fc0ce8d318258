#include "console/text_screen.h"

#include <algorithm>

namespace quillset {

namespace {

constexpr int statusBoxInside = 27;

}  // namespace

TextScreen::TextScreen(int startRow, int startColumn)
    : row_(std::clamp(startRow, 1, rows)), column_(std::clamp(startColumn, 1, columns)) {
  // Row 25 is never printed on, so a shell cursor there starts the program one row up.
  if (row_ == rows) {
    scrollPrintArea();
    row_ = printRows;
  }
}

std::uint8_t TextScreen::attributeFor(int foreground, int background) {
  int attribute = (foreground & 15) + 16 * (background & 7);
  if (foreground >= 16) attribute += 128;
  return static_cast<std::uint8_t>(attribute);
}

void TextScreen::clearScreen() {
  cells_.fill(Cell{' ', attribute_});
  known_.fill(true);
  row_ = 1;
  column_ = 1;
  changed();
}

void TextScreen::setColour(int foreground, int background) {
  attribute_ = attributeFor(foreground, background);
}

void TextScreen::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, printRows);
  column_ = std::clamp(column, 1, columns);
  changed();
}

int TextScreen::currentRow() const {
  if (column_ > columns) return std::min(row_ + 1, printRows);
  return row_;
}

void TextScreen::printText(std::string_view text) {
  write(text);
  changed();
}

void TextScreen::printLine(std::string_view text) {
  write(text);
  endRow();
  changed();
}

void TextScreen::soundBell() {
  ++bells_;
  changed();
}

void TextScreen::blankCurrentLine() {
  int row = currentRow();
  moveCursor(row, 1);
  printText(std::string(75, ' '));
  moveCursor(row, 1);
}

void TextScreen::drawStatusBox() {
  moveCursor(1, 1);
  setColour(15, 1);
  printLine(std::string(1, glyph::topLeft) + std::string(statusBoxInside, glyph::horizontal));
  printLine(std::string(1, glyph::vertical) + std::string(statusBoxInside, ' '));
  printLine(std::string(1, glyph::bottomLeft));
  setColour(0, 1);
  moveCursor(1, 29);
  printLine(std::string(1, glyph::topRight));
  moveCursor(2, 29);
  printLine(std::string(1, glyph::vertical));
  moveCursor(3, 2);
  printLine(std::string(statusBoxInside, glyph::horizontal) + glyph::bottomRight);
}

void TextScreen::showStatusLine(std::string_view text) {
  setColour(14, 1);
  moveCursor(2, 3);
  printLine(text);
}

void TextScreen::showCursor(CursorShape shape) {
  cursorVisible_ = true;
  cursorShape_ = shape;
  changed();
}

void TextScreen::hideCursor() {
  cursorVisible_ = false;
  changed();
}

std::string TextScreen::rowText(int row) const {
  std::string text(columns, ' ');
  for (int column = 1; column <= columns; ++column) {
    if (known(row, column)) text[column - 1] = static_cast<char>(cell(row, column).character);
  }
  return text;
}

void TextScreen::write(std::string_view text) {
  // A text that does not fit the rest of the row starts on the next one, unless it starts at
  // column 1 anyway.
  int left = columns - column_ + 1;
  if (static_cast<int>(text.size()) > left && column_ != 1) endRow();
  for (char c : text) put(static_cast<std::uint8_t>(c));
}

void TextScreen::put(std::uint8_t character) {
  if (column_ > columns) endRow();
  int at = index(row_, column_);
  cells_[at] = Cell{character, attribute_};
  known_[at] = true;
  ++column_;
}

void TextScreen::endRow() {
  if (row_ >= printRows) {
    scrollPrintArea();
    row_ = printRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void TextScreen::scrollPrintArea() {
  std::copy(cells_.begin() + columns, cells_.begin() + printRows * columns, cells_.begin());
  std::copy(known_.begin() + columns, known_.begin() + printRows * columns, known_.begin());
  int last = index(printRows, 1);
  std::fill(cells_.begin() + last, cells_.begin() + last + columns, Cell{' ', attribute_});
  std::fill(known_.begin() + last, known_.begin() + last + columns, true);
  ++scrolls_;
}

}  // namespace quillset
