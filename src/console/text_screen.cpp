#include "console/text_screen.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace quillset {

namespace {

constexpr int statusBoxInside = 27;

// A cell is its character byte followed by its attribute byte, so four cells go out in one
// 64-bit store. The text bytes are still loaded one at a time: the text has usually just been
// built, and wider loads across the stores that built it would stall.
static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0 &&
              offsetof(Cell, attribute) == 1 && std::is_trivially_copyable_v<Cell>);

std::uint64_t byteAt(const char* text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

void fillCells(Cell* cells, const char* text, std::size_t count, std::uint8_t attribute) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t attributes = 0x0100010001000100ull * attribute;
    for (; i + 4 <= count; i += 4) {
      std::uint64_t four = byteAt(text, i) | byteAt(text, i + 1) << 16 | byteAt(text, i + 2) << 32 |
                           byteAt(text, i + 3) << 48 | attributes;
      std::memcpy(static_cast<void*>(cells + i), &four, sizeof four);
    }
    if (count - i >= 2) {
      auto two = static_cast<std::uint32_t>(byteAt(text, i) | byteAt(text, i + 1) << 16 |
                                            (attributes & 0xFFFFFFFFull));
      std::memcpy(static_cast<void*>(cells + i), &two, sizeof two);
      i += 2;
    }
  }
  for (; i < count; ++i) cells[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute};
}

// A library call costs more than the few stores a row's worth of flags needs.
void markKnown(bool* known, std::size_t count) {
  static_assert(sizeof(bool) == 1 && std::bit_cast<std::uint8_t>(true) == 1);
  constexpr std::uint64_t eight = 0x0101010101010101ull;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) std::memcpy(known + i, &eight, 8);
  if (count - i >= 4) {
    std::memcpy(known + i, &eight, 4);
    i += 4;
  }
  if (count - i >= 2) {
    std::memcpy(known + i, &eight, 2);
    i += 2;
  }
  if (count - i == 1) known[i] = true;
}

}  // namespace

TextScreen::TextScreen(int startRow, int startColumn)
    : row_(std::clamp(startRow, 1, rows)), column_(std::clamp(startColumn, 1, columns)) {
  // Row 25 is never printed on, so a shell cursor there starts the program one row up.
  if (row_ == rows) {
    scrollPrintArea();
    row_ = printRows;
  }
}

void TextScreen::clearScreen() {
  releaseNumber();
  cells_.fill(Cell{' ', attribute_});
  known_.fill(true);
  row_ = 1;
  column_ = 1;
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

void TextScreen::placeNumber(std::int64_t value) {
  char buffer[24];
  const auto length =
      static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
  const int row = row_;
  const int column = column_;
  // Deferred only where the digits fit the row and ending it scrolls nothing; up to 18 digits,
  // so the bound of their values fits 64 bits.
  const bool deferrable = value >= 0 && length <= 18 && row < printRows &&
                          length <= static_cast<std::size_t>(columns - column + 1);
  write(std::string_view(buffer, length));
  endRow();
  if (deferrable) {
    std::int64_t high = 10;
    for (std::size_t digit = 1; digit < length; ++digit) high *= 10;
    number_ = PlacedNumber{row, column, attribute_, length == 1 ? 0 : high / 10, high, value};
    numberPlaced_ = true;
  }
  changed();
}

void TextScreen::spellNumber() const {
  numberBehind_ = false;
  char buffer[24];
  const auto length = static_cast<std::size_t>(
      std::to_chars(buffer, buffer + sizeof buffer, number_.value).ptr - buffer);
  Cell* at = cells_.data() + index(number_.row, number_.column);
  for (std::size_t i = 0; i < length; ++i) {
    at[i] = Cell{static_cast<std::uint8_t>(buffer[i]), number_.attribute};
  }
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
  setColour(colour::brightWhiteOnBlue);
  printLine(std::string(1, glyph::topLeft) + std::string(statusBoxInside, glyph::horizontal));
  printLine(std::string(1, glyph::vertical) + std::string(statusBoxInside, ' '));
  printLine(std::string(1, glyph::bottomLeft));
  setColour(colour::blackOnBlue);
  moveCursor(1, 29);
  printLine(std::string(1, glyph::topRight));
  moveCursor(2, 29);
  printLine(std::string(1, glyph::vertical));
  moveCursor(3, 2);
  printLine(std::string(statusBoxInside, glyph::horizontal) + glyph::bottomRight);
}

void TextScreen::showStatusLine(std::string_view text) {
  setColour(colour::yellowOnBlue);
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
  settle();
  std::string text(columns, ' ');
  for (int column = 1; column <= columns; ++column) {
    if (known(row, column)) text[column - 1] = static_cast<char>(cell(row, column).character);
  }
  return text;
}

void TextScreen::write(std::string_view text) {
  releaseNumber();
  // Row by row rather than cell by cell: whole screens are printed again and again.
  const char* next = text.data();
  std::size_t rest = text.size();
  const auto left = static_cast<std::size_t>(columns - column_ + 1);
  if (rest <= left) {
    // Fits the rest of the row, as the status line always does.
    int at = index(row_, column_);
    if (rest <= 4) {
      // A short text, such as a counter's digits: not worth setting up the wide stores.
      for (std::size_t i = 0; i < rest; ++i) {
        cells_[at + i] = Cell{static_cast<std::uint8_t>(next[i]), attribute_};
        known_[at + i] = true;
      }
    } else {
      fillCells(cells_.data() + at, next, rest, attribute_);
      markKnown(known_.data() + at, rest);
    }
    column_ += static_cast<int>(rest);
    return;
  }
  // A text that does not fit the rest of the row starts on the next one, unless it starts at
  // column 1 anyway.
  if (column_ != 1) endRow();
  while (rest > 0) {
    if (column_ > columns) endRow();
    std::size_t run = std::min(rest, static_cast<std::size_t>(columns - column_ + 1));
    int at = index(row_, column_);
    fillCells(cells_.data() + at, next, run, attribute_);
    markKnown(known_.data() + at, run);
    column_ += static_cast<int>(run);
    next += run;
    rest -= run;
  }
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
  releaseNumber();
  std::copy(cells_.begin() + columns, cells_.begin() + printRows * columns, cells_.begin());
  std::copy(known_.begin() + columns, known_.begin() + printRows * columns, known_.begin());
  int last = index(printRows, 1);
  std::fill(cells_.begin() + last, cells_.begin() + last + columns, Cell{' ', attribute_});
  std::fill(known_.begin() + last, known_.begin() + last + columns, true);
  ++scrolls_;
}

}  // namespace quillset
