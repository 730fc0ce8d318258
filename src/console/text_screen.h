#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/colour.h"

namespace quillset {

// Frame characters and the square, as code page 437 bytes.
namespace glyph {
inline constexpr char topLeft = '\xDA';
inline constexpr char horizontal = '\xC4';
inline constexpr char vertical = '\xB3';
inline constexpr char bottomLeft = '\xC0';
inline constexpr char topRight = '\xBF';
inline constexpr char bottomRight = '\xD9';
inline constexpr char square = '\xFE';
}  // namespace glyph

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape { underline, block };

// Told after every change of the model, so a display can paint at its own pace.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void screenChanged() = 0;
};

// The emulated 25 x 80 colour text screen. Rows and columns count from 1. Rows 1-24 are the
// print area; row 25 is only ever blanked by clearScreen. The model is the truth: a display
// renders it, a pipe dumps it.
class TextScreen {
 public:
  static constexpr int rows = 25;
  static constexpr int columns = 80;
  static constexpr int printRows = 24;

  // The print position starts where the shell left the cursor (row 1-25, column 1-80). Every
  // cell is unknown: it shows whatever the terminal held before. On row 25 the print area is
  // scrolled up once and the position moves to row 24, same column.
  explicit TextScreen(int startRow = 1, int startColumn = 1);

  // Writing interface.
  void clearScreen();
  void setColour(int foreground, int background);
  void setColour(ColourPair pair) { setColour(pair.foreground, pair.background); }
  void moveCursor(int row, int column);
  int currentRow() const;
  void printText(std::string_view text);
  void printLine(std::string_view text = {});
  // printLine of the number's decimal digits (a minus sign before a negative one).
  void printNumberLine(std::int64_t value) {
    if (numberPlaced_ && row_ == number_.row && column_ == number_.column &&
        attribute_ == number_.attribute && value >= number_.low && value < number_.high) {
      // As many digits on the same cells, on a row above the last: the line ends where the
      // last one's did, and nothing scrolls.
      number_.value = value;
      numberBehind_ = true;
      ++row_;
      column_ = 1;
      changed();
      return;
    }
    placeNumber(value);
  }
  void soundBell();
  void blankCurrentLine();
  void drawStatusBox();
  void showStatusLine(std::string_view text);

  // The line editor's cursor, visible only while it waits for a key.
  void showCursor(CursorShape shape);
  void hideCursor();

  // Reading interface.
  int row() const { return row_; }
  int column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }
  const Cell& cell(int row, int column) const {
    settle();
    return cells_[index(row, column)];
  }
  // False while a cell has never been written: it still shows what the terminal held.
  bool known(int row, int column) const { return known_[index(row, column)]; }
  std::uint64_t scrollCount() const { return scrolls_; }
  std::uint64_t bellCount() const { return bells_; }
  bool cursorVisible() const { return cursorVisible_; }
  CursorShape cursorShape() const { return cursorShape_; }
  // Row `row` as its 80 character bytes (unknown cells as blanks).
  std::string rowText(int row) const;

  // The observer hears of the first change and then of every `changesPerNotice`-th: a display
  // that paints at its own pace need not hear of each of the millions a long search makes.
  void setObserver(ScreenObserver* observer, int changesPerNotice = 1) {
    observer_ = observer;
    changesPerNotice_ = std::max(changesPerNotice, 1);
    changesUntilNotice_ = 1;
  }

  // The attribute byte for a colour pair: foreground 16-31 blink.
  static std::uint8_t attributeFor(int foreground, int background);

 private:
  static int index(int row, int column) { return (row - 1) * columns + (column - 1); }
  void write(std::string_view text);
  void placeNumber(std::int64_t value);
  // Spells out a number whose digits lag behind it, before anyone may look at its cells.
  void settle() const {
    if (numberBehind_) spellNumber();
  }
  void spellNumber() const;
  // Before a write that may cover the number's cells.
  void releaseNumber() {
    settle();
    numberPlaced_ = false;
  }
  void endRow();
  void scrollPrintArea();
  void changed() {
    if (observer_ != nullptr && --changesUntilNotice_ == 0) {
      changesUntilNotice_ = changesPerNotice_;
      observer_->screenChanged();
    }
  }

  // A number printed again and again at one place (the search's counter) is only spelled out
  // into its cells when they are read or written over: most of its values are never seen.
  // So the cells are mutable, and every reader settles them first.
  struct PlacedNumber {
    int row = 0;
    int column = 0;
    std::uint8_t attribute = 0;
    std::int64_t low = 0;  // the values of as many digits: low <= value < high
    std::int64_t high = 0;
    std::int64_t value = 0;
  };
  mutable std::array<Cell, rows * columns> cells_{};
  PlacedNumber number_;
  bool numberPlaced_ = false;  // number_ stands in its cells, or will when settled
  mutable bool numberBehind_ = false;
  std::array<bool, rows * columns> known_{};
  std::uint8_t attribute_ = 0x07;
  int row_ = 1;
  int column_ = 1;  // 81: column 80 was just filled and the row not yet left
  std::uint64_t scrolls_ = 0;
  std::uint64_t bells_ = 0;
  bool cursorVisible_ = false;
  CursorShape cursorShape_ = CursorShape::underline;
  ScreenObserver* observer_ = nullptr;
  int changesPerNotice_ = 1;
  int changesUntilNotice_ = 1;
};

// Inline: the scan step calls these for every record of every pass.
inline std::uint8_t TextScreen::attributeFor(int foreground, int background) {
  int attribute = (foreground & 15) + 16 * (background & 7);
  if (foreground >= 16) attribute += 128;
  return static_cast<std::uint8_t>(attribute);
}

inline void TextScreen::setColour(int foreground, int background) {
  attribute_ = attributeFor(foreground, background);
}

inline void TextScreen::moveCursor(int row, int column) {
  row_ = std::clamp(row, 1, printRows);
  column_ = std::clamp(column, 1, columns);
  changed();
}

}  // namespace quillset
