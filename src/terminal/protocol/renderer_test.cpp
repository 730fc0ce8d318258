/*
 * Checks that the escape sequences a Renderer makes leave a terminal showing what the TextScreen
 * model holds. Display ties the parts together: a test changes the screen, flush() turns the
 * change into a frame and feeds it to a MiniTerminal, and matches() compares the outcome with the
 * model cell by cell. Where the order or the number of bytes matters, tests compare the frame's
 * text instead. The renderer remembers what its earlier frames showed, so a frame that is made but
 * not applied would leave the two sides out of step.
 */
#include "terminal/protocol/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace quillset {
namespace {

// A small terminal that obeys exactly the sequences a frame may hold and reports anything
// else, so a frame is judged by what it does to a screen, not by its bytes.
class MiniTerminal {
 public:
  // Serves both as a cell of the grid and as the pen; for the pen the glyph has no meaning.
  struct Look {
    std::string glyph;
    int foreground = -1;  // SGR colour number 0-15, -1 the terminal's own
    int background = -1;
    bool blink = false;
  };

  // `eightBit`: every byte above 127 is a glyph of its own (a code page 437 terminal).
  MiniTerminal(int rows, int columns, bool eightBit = false)
      : rows_(rows), columns_(columns), bottom_(rows), eightBit_(eightBit) {
    // Filled row by row, in the order index() counts on. Each row gets its own letter, repeating
    // after 26 rows, so a test can tell from a glyph which row it came from.
    for (int row = 1; row <= rows; ++row)
      for (int column = 1; column <= columns; ++column)
        grid_.push_back(Look{std::string(1, shellLetter(row)), -1, -1, false});
  }

  // What the shell left on each row before the program started.
  static char shellLetter(int row) { return static_cast<char>('a' + (row - 1) % 26); }

  // Cursor, pen and region carry over from one call to the next, but a sequence has to be whole
  // within one call: a cut one is reported as broken off.
  void apply(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = sequence(bytes, i);
      } else if (byte == 0x07) {
        ++bells;
        ++i;
      } else if (byte == 0x18) {
        // CAN cancels a sequence in progress. Here none is in progress, so it does nothing and is
        // no error.
        ++i;
      } else if (byte == '\r') {
        column = 1;
        ++i;
      } else if (byte == '\n') {
        lineFeed();
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        // Any other control byte is something a frame must not send. It is noted and skipped, so
        // the rest of the frame is still obeyed.
        errors.push_back("control byte " + std::to_string(byte));
        ++i;
      } else {
        bool single = byte < 0x80 || (eightBit_ && !switchedToUtf8_);
        // The lead byte alone tells the length in UTF-8: 0xC2 starts two bytes, 0xE2 three, 0xF0
        // four. On a code page 437 terminal 0xB3 is one glyph by itself, unless the switch to
        // UTF-8 is on.
        std::size_t length = single ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

  // Counts rows and columns from 1, as the escape sequences do, and does not check the range.
  const Look& at(int row, int column) const { return grid_[index(row, column)]; }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The cursor, counted from 1. A position sequence may leave it outside the screen; put() then
  // refuses to write.
  int row = 1;
  int column = 1;
  bool cursorVisible = true;
  bool autowrap = true;
  bool synchronized = false;
  // The last shape asked for: -1 for none yet, the parameter itself for DECSCUSR, 100 more than it
  // for the Linux form.
  int cursorShape = -1;
  int bells = 0;
  int scrolledOff = 0;  // rows pushed off the top by line feeds, to the scrollback
  // Cells a glyph was written to, even if the glyph was the same as before. Rows moved by a scroll
  // are not added. Tests clear the set between frames to see what one frame sent.
  std::set<std::pair<int, int>> painted;
  // Collects instead of stopping; a test has to look at it, directly or through matches().
  std::vector<std::string> errors;

 private:
  int index(int r, int c) const { return (r - 1) * columns_ + (c - 1); }

  void put(const std::string& glyph) {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
      errors.push_back("glyph outside the screen");
      return;
    }
    grid_[index(row, column)] = Look{glyph, pen_.foreground, pen_.background, pen_.blink};
    painted.insert({row, column});
    // At the last column the cursor stays put, as with autowrap off, which is how a frame writes
    // its cells. The autowrap flag itself is not consulted here.
    if (column < columns_) ++column;
  }

  void lineFeed() {
    // Only at the region's bottom does a line feed scroll. Rows count as gone to the scrollback
    // only when the region is the whole screen; with a smaller region they are simply lost.
    if (row == bottom_) {
      if (top_ == 1 && bottom_ == rows_) ++scrolledOff;
      deleteLines(top_, 1);
    } else if (row < rows_) {
      ++row;
    }
  }

  // Goes from the top down, so a row is read before it is overwritten. With from 10, bottom_ 33
  // and n 2, row 10 takes row 12, row 31 takes row 33, and rows 32 and 33 become blanks. The
  // blanks take the pen's background, as on a real terminal, so a scroll sent with a colour still
  // set would show up in matches().
  void deleteLines(int from, int n) {
    for (int r = from; r <= bottom_; ++r)
      for (int c = 1; c <= columns_; ++c)
        grid_[index(r, c)] =
            r + n <= bottom_ ? grid_[index(r + n, c)] : Look{" ", -1, pen_.background, false};
  }

  // Returns the index of the first byte not yet used. After an escape it cannot read it steps over
  // the ESC alone, so what follows is taken as ordinary bytes.
  std::size_t sequence(std::string_view bytes, std::size_t start) {
    if (eightBit_ && start + 2 < bytes.size() && bytes[start + 1] == '%') {
      // The Linux virtual terminal's switch to UTF-8 and back.
      if (bytes[start + 2] == 'G' || bytes[start + 2] == '@') {
        switchedToUtf8_ = bytes[start + 2] == 'G';
      } else {
        errors.push_back("unknown character set switch");
      }
      return start + 3;
    }
    // This also covers forms other than CSI, such as ESC = for the keypad, so frames that set
    // modes cannot be judged through this terminal.
    if (start + 1 >= bytes.size() || bytes[start + 1] != '[') {
      errors.push_back("escape without CSI");
      return start + 1;
    }
    // A control sequence is parameter bytes 0x30 to 0x3F, then intermediate bytes 0x20 to 0x2F,
    // then one final byte. In "CSI 4 SP q" these are "4", a space and 'q'.
    std::size_t i = start + 2;
    std::string parameters, intermediates;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) parameters += bytes[i++];
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) intermediates += bytes[i++];
    if (i >= bytes.size()) {
      errors.push_back("sequence broken off");
      return i;
    }
    control(parameters, intermediates, bytes[i]);
    return i + 1;
  }

  // A missing number is -1, to be told from a written 0: "" gives {-1}, "1;5" gives {1, 5} and
  // "5;" gives {5, -1}.
  static std::vector<int> numbers(const std::string& text) {
    std::vector<int> result(1, -1);
    for (char c : text) {
      if (c == ';') {
        result.push_back(-1);
      } else if (c >= '0' && c <= '9') {
        // The first digit replaces the -1 and later ones shift in: "25" goes from -1 to 2 to 25.
        result.back() = (result.back() < 0 ? 0 : result.back() * 10) + (c - '0');
      }
    }
    return result;
  }

  void control(const std::string& parameters, const std::string& intermediates, char final) {
    std::string all = parameters + intermediates + final;
    // The '?' marks a private sequence. It is cut off before the numbers are read, and the
    // branches below use it to tell equal final bytes apart.
    bool priv = !parameters.empty() && parameters[0] == '?';
    std::vector<int> n = numbers(priv ? parameters.substr(1) : parameters);
    // A parameter that is missing or left empty takes the fallback, so "CSI H" means row 1, column
    // 1. A written 0 is kept as 0.
    auto get = [&](std::size_t i, int fallback) {
      return i < n.size() && n[i] >= 0 ? n[i] : fallback;
    };
    if (priv && (final == 'h' || final == 'l')) {
      bool on = final == 'h';
      // Only the first number is looked at, so two modes in one sequence would lose the second.
      // Frames send one mode per sequence.
      if (n[0] == 2026) {
        synchronized = on;
      } else if (n[0] == 7) {
        autowrap = on;
      } else if (n[0] == 25) {
        cursorVisible = on;
      } else {
        errors.push_back("mode " + all);
      }
    } else if (priv && final == 'c') {
      cursorShape = 100 + get(0, 0);  // the Linux virtual terminal's form, told apart by the 100
    } else if (!priv && intermediates == " " && final == 'q') {
      cursorShape = get(0, 0);
    } else if (!priv && intermediates.empty() && final == 'H') {
      row = get(0, 1);
      column = get(1, 1);
      // The cursor is not clamped as a real terminal would do. A frame that relies on clamping is
      // therefore reported, here and again at the next glyph.
      if (row > rows_ || column > columns_) errors.push_back("cursor outside: " + all);
    } else if (!priv && intermediates.empty() && final == 'C') {
      column = std::min(columns_, column + get(0, 1));
    } else if (!priv && intermediates.empty() && final == 'r') {
      // Without parameters the region becomes the whole screen again.
      top_ = get(0, 1);
      bottom_ = get(1, rows_);
      if (top_ >= bottom_ || bottom_ > rows_) errors.push_back("bad region: " + all);
      // Setting a region homes the cursor, which is why the renderer must forget the cursor's
      // place after it.
      row = column = 1;
    } else if (!priv && intermediates.empty() && final == 'M') {
      // Lines can be deleted only with the cursor inside the region; the renderer moves to the
      // region's first row beforehand.
      if (row < top_ || row > bottom_) errors.push_back("delete outside the region");
      deleteLines(row, get(0, 1));
    } else if (!priv && intermediates.empty() && final == 'm') {
      // "CSI m" without a number counts as 0, a reset.
      for (int value : n) sgr(value < 0 ? 0 : value);
    } else {
      errors.push_back("unexpected sequence " + all);
    }
  }

  // Takes one number at a time, so a colour spelled with several numbers, such as 38;5;n, is
  // reported as unknown.
  void sgr(int value) {
    if (value == 0) {
      // A fresh Look has colours of -1, so after a reset glyphs appear in the terminal's own
      // colours rather than in black or grey.
      pen_ = Look{};
    } else if (value == 5) {
      pen_.blink = true;
    } else if (value == 25) {
      pen_.blink = false;
    } else if (value >= 30 && value <= 37) {
      pen_.foreground = value - 30;
    } else if (value >= 90 && value <= 97) {
      // The bright colours follow the eight normal ones: 97 becomes 15.
      pen_.foreground = value - 90 + 8;
    } else if (value >= 40 && value <= 47) {
      // Bright backgrounds, 100 to 107, are left to the error branch, since an attribute has only
      // three bits for the background.
      pen_.background = value - 40;
    } else {
      errors.push_back("SGR " + std::to_string(value));
    }
  }

  int rows_;
  int columns_;
  // The scroll region's first and last row, both included. At the start it is the whole screen.
  int top_ = 1;
  int bottom_;
  bool eightBit_;
  // Can become true only on an eight-bit terminal, as others report the switch as an error.
  bool switchedToUtf8_ = false;
  Look pen_;
  std::vector<Look> grid_;
};

// ANSI numbers red as 1, the PC blue.
int pcFromSgr(int sgrColour) {
  // Swaps the bits for red and blue and keeps the one for brightness: 4 becomes 1, and 12 becomes
  // 9. It is the reverse of the renderer's own mapping, written separately so that a mistake there
  // shows.
  int low = sgrColour & 7;
  return (sgrColour & 8) | ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
}

// The terminal's size and the terminal row of the model's row 1. A top below 1 puts the model's
// first rows above the terminal.
struct Geometry {
  int rows;
  int columns;
  int top;
};

// googletest calls this to describe the parameter when a case is listed or fails.
void PrintTo(const Geometry& g, std::ostream* out) {
  *out << g.rows << " rows of " << g.columns << ", window from row " << g.top;
}

// What the terminal shows for a cell: code page 437's ¢ reaches a code page 437 terminal
// through its switch to UTF-8.
std::string shownGlyph(std::uint8_t character, GlyphMode mode) {
  // Sent as it is, byte 0x9B would be the eight-bit form of CSI, so this one character has to take
  // the detour.
  if (mode == GlyphMode::cp437 && character == 0x9B) return "\xC2\xA2";
  return std::string(glyphBytes(character, mode));
}

// A model, a renderer and the terminal its frames go to.
struct Display {
  // The start row and column are the shell's cursor, where the model begins printing; nothing is
  // known to the model yet.
  explicit Display(Geometry g, int startRow = 1, int startColumn = 1,
                   GlyphMode mode = GlyphMode::utf8, CursorStyle style = CursorStyle::decscusr)
      : geometry(g),
        screen(startRow, startColumn),
        renderer(mode, style),
        terminal(g.rows, g.columns, mode == GlyphMode::cp437),
        glyphs(mode) {
    // Gives the renderer the terminal's true size. A test that calls setGeometry again changes the
    // renderer's idea only; the terminal and the geometry member stay as they were built.
    renderer.setGeometry(g.rows, g.columns, g.top);
  }

  // Making and applying a frame belong together: frame() marks its cells as shown as soon as it
  // returns.
  std::string flush() {
    std::string frame = renderer.frame(screen);
    terminal.apply(frame);
    return frame;
  }

  // Every cell the model knows shows on the terminal as the model has it; every cell it
  // does not know still shows the shell's text, moved up by the scrolls where the terminal
  // is 80 columns wide; on a wider one nothing of the shell's is moved, and the columns
  // right of 80 still show what the shell left there. Where line feeds scrolled the whole
  // terminal, the status row moved too and shows a blank until the model writes it.
  ::testing::AssertionResult matches() const {
    // On exactly 80 columns the renderer moves terminal rows, and the shell's text goes with them.
    // On another width it paints the print rows anew and blanks the unknown cells in them.
    bool scrollsMoveRows = geometry.columns == TextScreen::columns;
    for (int row = 1; row <= geometry.rows; ++row) {
      for (int column = TextScreen::columns + 1; column <= geometry.columns; ++column) {
        const auto& look = terminal.at(row, column);
        // The glyph alone would not do: painted also catches a cell that was overwritten with the
        // same letter.
        if (look.glyph != std::string(1, MiniTerminal::shellLetter(row)) || look.background != -1 ||
            terminal.painted.count({row, column}) != 0)
          return ::testing::AssertionFailure()
                 << "cell " << row << "," << column << " right of the screen was changed";
      }
    }
    if (!terminal.errors.empty())
      return ::testing::AssertionFailure() << "terminal: " << terminal.errors.front();
    // A frame opens a synchronized update and turns autowrap off, so both have to be undone by its
    // end. An empty frame passes too, as it touches neither.
    if (terminal.synchronized) return ::testing::AssertionFailure() << "update left open";
    if (!terminal.autowrap) return ::testing::AssertionFailure() << "autowrap left off";
    for (int row = 1; row <= TextScreen::rows; ++row) {
      int terminalRow = geometry.top + row - 1;
      // Rows past the terminal's foot are skipped, but rows above its top are not. The comparison
      // therefore needs a geometry.top of 1 or more.
      if (terminalRow > geometry.rows) continue;
      for (int column = 1; column <= std::min(TextScreen::columns, geometry.columns); ++column) {
        const auto& look = terminal.at(terminalRow, column);
        if (!screen.known(row, column)) {
          // Row 25 is left out because it lies outside the print area and does not scroll, so the
          // shell's text there stays as it was.
          if (!scrollsMoveRows && row < TextScreen::rows && screen.scrollCount() > 0) {
            if (look.glyph != " " || look.background != -1)
              return ::testing::AssertionFailure()
                     << "unknown cell " << row << "," << column << " not blanked";
            continue;
          }
          if (row == TextScreen::rows && terminal.scrolledOff > 0) {
            if (look.glyph != " ")
              return ::testing::AssertionFailure()
                     << "unknown cell " << row << "," << column << " not blank after line feeds";
            continue;
          }
          // The row the shell's text stood on before the scrolls. With top 1 and one scroll, an
          // unknown cell on row 23 must show the letter of row 24, 'x'. The status row and wider
          // terminals have not moved anything.
          int from = row == TextScreen::rows || !scrollsMoveRows
                         ? terminalRow
                         : terminalRow + static_cast<int>(screen.scrollCount());
          if (look.glyph != std::string(1, MiniTerminal::shellLetter(from)))
            return ::testing::AssertionFailure()
                   << "unknown cell " << row << "," << column << " shows '" << look.glyph << "'";
          continue;
        }
        const Cell& cell = screen.cell(row, column);
        // Rebuilds the model's attribute byte: foreground, 16 times background, 128 for blink.
        // Colour 14 on 1 gives 30, and 158 when blinking. An unset colour of -1 would turn into 15
        // here, hence the separate checks for negative colours.
        std::uint8_t shown = static_cast<std::uint8_t>(
            pcFromSgr(look.foreground) + 16 * pcFromSgr(look.background) + (look.blink ? 128 : 0));
        if (look.glyph != shownGlyph(cell.character, glyphs) || look.foreground < 0 ||
            look.background < 0 || shown != cell.attribute)
          return ::testing::AssertionFailure()
                 << "cell " << row << "," << column << " shows '" << look.glyph << "' in "
                 << int(shown) << ", model has " << int(cell.character) << " in "
                 << int(cell.attribute);
      }
    }
    if (terminal.cursorVisible != screen.cursorVisible())
      return ::testing::AssertionFailure() << "cursor visibility differs";
    // A hidden cursor may be anywhere; the renderer does not send its place.
    if (screen.cursorVisible()) {
      int row = std::min(geometry.top + screen.row() - 1, geometry.rows);
      // After a full row the model's column is 81, which the terminal can only show as its last
      // column.
      int column = std::min(screen.column(), std::min(TextScreen::columns, geometry.columns));
      if (terminal.row != row || terminal.column != column)
        return ::testing::AssertionFailure()
               << "cursor at " << terminal.row << "," << terminal.column << ", model " << row << ","
               << column;
    }
    return ::testing::AssertionSuccess();
  }

  // Where the window lies, as given at the start; matches() works out the terminal rows from it.
  Geometry geometry;
  TextScreen screen;
  Renderer renderer;
  MiniTerminal terminal;
  // The mode the renderer was given, needed to know which glyph a character should appear as.
  GlyphMode glyphs;
};

// Begins a synchronized update, turns autowrap off and hides the cursor, so no half-painted state
// shows.
constexpr const char* opening = "\x1b[?2026h\x1b[?7l\x1b[?25l";
// The end of a frame with a hidden cursor. With a shown one, its shape, place and visibility come
// between these two sequences, so such frames are spelled out in their tests.
constexpr const char* closing = "\x1b[?7h\x1b[?2026l";
// A frame that set colours ends with them reset: a terminal fills what a resize adds with the
// colours last set.
constexpr const char* penReset = "\x1b[0m";

TEST(RendererFrames, FirstFramePaintsOnlyWhatTheModelWrote) {
  Display display({25, 80, 1}, 3, 5);
  display.screen.setColour(15, 1);
  display.screen.printText("Hi");
  // The pen is not known at first, so the SGR starts with 0 and names both colours. Foreground 15
  // is 90 + 7 = 97; background 1, the PC's blue, is 40 + 4 = 44.
  EXPECT_EQ(display.flush(),
            std::string(opening) + "\x1b[3;5H\x1b[0;97;44mHi" + penReset + closing);
  EXPECT_TRUE(display.matches());
  EXPECT_EQ(display.terminal.painted, (std::set<std::pair<int, int>>{{3, 5}, {3, 6}}));
}

TEST(RendererFrames, LaterFramesCarryOnlyTheChangedCells) {
  Display display({25, 80, 1});
  display.screen.clearScreen();
  display.screen.printText("abcdef");
  display.flush();
  display.terminal.painted.clear();

  display.screen.moveCursor(1, 3);
  display.screen.printText("cX");  // 'c' is what the cell holds already
  display.screen.moveCursor(5, 10);
  display.screen.printText("Y");
  // The first frame ended in the last column, where the renderer forgets the cursor's place, so X
  // needs an absolute move. Y is on another row and needs one too, but no SGR, because the pen has
  // not changed.
  EXPECT_EQ(display.flush(),
            std::string(opening) + "\x1b[1;4H\x1b[0;37;40mX\x1b[5;10HY" + penReset + closing);
  EXPECT_EQ(display.terminal.painted, (std::set<std::pair<int, int>>{{1, 4}, {5, 10}}));
  EXPECT_EQ(display.flush(), "") << "nothing changed, nothing sent";
  EXPECT_TRUE(display.matches());
}

TEST(RendererFrames, SgrOnlyWhereTheAttributeChanges) {
  Display display({25, 80, 1});
  display.screen.setColour(15, 1);
  display.screen.printText("ab");
  display.screen.setColour(12, 0);
  display.screen.printText("cd");
  // 28 is 12 plus 16 for blink.
  display.screen.setColour(28, 0);
  display.screen.printText("e");
  display.screen.setColour(14, 1);
  display.screen.printText("f");
  // After the first full SGR only differences follow: 91;40 changes both colours, 5 alone turns
  // blink on, and 25;93;44 turns it off and changes both colours again.
  EXPECT_EQ(display.flush(), std::string(opening) +
                                 "\x1b[1;1H\x1b[0;97;44mab\x1b[91;40mcd\x1b[5me\x1b[25;93;44mf" +
                                 penReset + closing);
  // Each frame starts afresh from the reset.
  display.screen.printText("g");
  // No move is sent: the cursor still stands right behind the f, and resetting the colours did not
  // shift it. The pen was forgotten with the reset, so the SGR is a full one.
  EXPECT_EQ(display.flush(), std::string(opening) + "\x1b[0;93;44mg" + penReset + closing);
  EXPECT_TRUE(display.matches());
}

// Colours as a program gives them, and the SGR parameters expected between CSI and 'm'.
struct ColourCase {
  int foreground;
  int background;
  const char* sgr;
};

void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << "colour " << c.foreground << " on " << c.background << " as SGR " << c.sgr;
}

class RendererColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RendererColours, PaletteIndexToSgr) {
  Display display({25, 80, 1});
  // A new display for each case, so the pen is unknown and the SGR has to be complete.
  display.screen.setColour(GetParam().foreground, GetParam().background);
  display.screen.printText("x");
  EXPECT_EQ(display.flush(),
            std::string(opening) + "\x1b[1;1H\x1b[" + GetParam().sgr + "mx" + penReset + closing);
}

// Beside plain pairs there are limits: 8 is the first bright colour, 31 is 15 with blink, and
// background 9 has to show as 1. Moved up four bits, 9 would reach the blink bit, yet no 5 is
// expected.
INSTANTIATE_TEST_SUITE_P(Pairs, RendererColours,
                         ::testing::Values(ColourCase{7, 0, "0;37;40"}, ColourCase{0, 7, "0;30;47"},
                                           ColourCase{1, 0, "0;34;40"}, ColourCase{4, 0, "0;31;40"},
                                           ColourCase{6, 0, "0;33;40"}, ColourCase{3, 5, "0;36;45"},
                                           ColourCase{2, 6, "0;32;43"}, ColourCase{9, 0, "0;94;40"},
                                           ColourCase{12, 0, "0;91;40"},
                                           ColourCase{14, 1, "0;93;44"},
                                           ColourCase{8, 4, "0;90;41"},
                                           ColourCase{31, 0, "0;5;97;40"},
                                           ColourCase{15, 9, "0;97;44"}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so no pair of colours may be listed twice.
                           return "colour" + std::to_string(info.param.foreground) + "_on" +
                                  std::to_string(info.param.background);
                         });

TEST(RendererFrames, UnknownCellsAreNeverPaintedAndAClearPaintsAll) {
  Display display({25, 80, 1}, 10, 1);
  display.screen.printLine("one row");
  display.flush();
  // Only the seven letters of "one row"; the rest of that row stays the shell's.
  EXPECT_EQ(display.terminal.painted.size(), 7u);
  EXPECT_TRUE(display.matches());

  display.screen.clearScreen();
  display.flush();
  EXPECT_EQ(display.terminal.painted.size(), 25u * 80u);
  EXPECT_TRUE(display.matches());
}

TEST(RendererFrames, ScrollsAreReplayedInsideTheWindowLeavingRow25) {
  Display display({40, 80, 10}, 24, 1);
  display.screen.printLine("first");
  display.screen.printLine("second");
  std::string frame = display.flush();
  // Two lines printed from row 24 scroll twice. The 24 print rows lie on terminal rows 10 to 33,
  // so the region ends there and row 25, on terminal row 34, keeps its text. Line feeds are no
  // choice here, as the window does not reach the terminal's foot.
  EXPECT_NE(frame.find("\x1b[10;33r\x1b[10;1H\x1b[2M\x1b[r"), std::string::npos) << frame;
  EXPECT_TRUE(display.matches());
  EXPECT_EQ(display.terminal.at(34, 1).glyph, std::string(1, MiniTerminal::shellLetter(34)));
  // The rows that moved up are not sent again: two new rows of 80 blanks, six letters.
  display.terminal.painted.clear();
  display.screen.printLine("third");
  display.flush();
  EXPECT_EQ(display.terminal.painted.size(), 80u + 5u);
  EXPECT_TRUE(display.matches());
}

TEST(RendererFrames, ScrollsOnAWiderTerminalLeaveTheColumnsRightOf80Alone) {
  // Starting on row 25 makes the model scroll once more, before anything is printed.
  for (int startRow : {24, 25}) {
    Display display({43, 132, 10}, startRow, 1);
    display.screen.setColour(14, 1);
    display.screen.printLine("first");
    display.screen.printLine("second");
    std::string frame = display.flush();
    // Searching for the bare letter works because the printed text has no capital M.
    EXPECT_EQ(frame.find('M'), std::string::npos) << "no lines deleted";
    EXPECT_EQ(frame.find("\x1b[r"), std::string::npos) << "no scroll region";
    // matches() also holds the columns right of 80 to what the shell left there.
    EXPECT_TRUE(display.matches());
    display.terminal.painted.clear();
    display.screen.printLine("third");
    display.flush();
    EXPECT_TRUE(display.matches());
    for (const auto& [row, column] : display.terminal.painted) EXPECT_LE(column, 80);
  }
}

TEST(RendererFrames, MoreThanAScreenOfScrollsIsARepaint) {
  Display display({25, 80, 1});
  // From row 1, the lines from the 24th on scroll, 37 times in all. That is more than the 24 print
  // rows, so nothing shown before could still be in view.
  for (int i = 0; i < 60; ++i) display.screen.printLine("line " + std::to_string(i));
  std::string frame = display.flush();
  EXPECT_EQ(frame.find('M'), std::string::npos) << "no lines deleted";
  EXPECT_TRUE(display.matches());
}

TEST(RendererFrames, AStartOnTheBottomRowScrollsOnceBeforeTheFirstOutput) {
  Display display({25, 80, 1}, 25, 1);
  display.screen.printText("prompt");
  std::string frame = display.flush();
  // A line feed at the bottom row, so the shell's top line goes to the scrollback.
  EXPECT_NE(frame.find("\x1b[25;1H\n"), std::string::npos);
  EXPECT_EQ(frame.find("\x1b[1;24r"), std::string::npos) << "no line deleted in a region";
  // The window fills the terminal, so line feeds can do the scroll, and the whole screen moves,
  // status row included.
  EXPECT_EQ(display.terminal.scrolledOff, 1);
  EXPECT_TRUE(display.matches());
  EXPECT_EQ(display.terminal.at(23, 1).glyph, "x") << "the shell's row 24 moved up";
}

TEST(RendererFrames, AControlByteFromAFileNeverReachesTheTerminal) {
  // Split in two because a hex escape takes every hex digit that follows: the 2 would otherwise
  // become part of it.
  const std::string hostile =
      "\x1b[2J\a\r\n\x9b"
      "2J";
  for (GlyphMode mode : {GlyphMode::utf8, GlyphMode::cp437}) {
    Display display({25, 80, 1}, 1, 1, mode);
    display.screen.printText(hostile);
    std::string frame = display.flush();
    // In UTF-8 the byte 0x9B can be a harmless part of a longer glyph, so its absence is asked for
    // only here.
    if (mode == GlyphMode::cp437) {
      EXPECT_EQ(frame.find('\x9b'), std::string::npos) << "8-bit CSI";
    }
    EXPECT_EQ(frame.find('\a'), std::string::npos);
    EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(frame.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(display.terminal.bells, 0);
    EXPECT_TRUE(display.matches());
  }
  Display utf8({25, 80, 1});
  utf8.screen.printText("\x1b[2J\a");
  utf8.flush();
  EXPECT_EQ(utf8.terminal.at(1, 1).glyph, "\xE2\x86\x90");  // the arrow glyph of 0x1B
  EXPECT_EQ(utf8.terminal.at(1, 5).glyph, "\xE2\x80\xA2");  // the bullet of 0x07
  // In code page 437 mode a control character has no byte of its own that could be sent, so it
  // shows as a dot, while 0xB3 goes out unchanged.
  Display raw({25, 80, 1}, 1, 1, GlyphMode::cp437);
  raw.screen.printText("\x1b[2J\a\xB3");
  raw.flush();
  EXPECT_EQ(raw.terminal.at(1, 1).glyph, ".");
  EXPECT_EQ(raw.terminal.at(1, 5).glyph, ".");
  EXPECT_EQ(raw.terminal.at(1, 6).glyph, "\xB3");
}

TEST(RendererFrames, BellsAreSentOncePerBellAndCapped) {
  Display display({25, 80, 1});
  display.screen.soundBell();
  display.screen.soundBell();
  display.flush();
  EXPECT_EQ(display.terminal.bells, 2);
  for (int i = 0; i < 50; ++i) display.screen.soundBell();
  display.flush();
  // Of the 50 new bells three are sent, giving 5. The other 47 are dropped, not kept for later
  // frames, as the next flush shows.
  EXPECT_EQ(display.terminal.bells, 5);
  display.flush();
  EXPECT_EQ(display.terminal.bells, 5) << "a bell is sounded once only";
}

struct CursorCase {
  CursorStyle style;
  CursorShape shape;
  const char* sequence;
};

// Also serves as the test's name, so it keeps to letters and an underscore.
std::string cursorCaseName(const CursorCase& c) {
  return std::string(c.style == CursorStyle::decscusr ? "decscusr" : "linuxVt") + "_" +
         (c.shape == CursorShape::block ? "block" : "underline");
}

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << cursorCaseName(c);
}

class RendererCursor : public ::testing::TestWithParam<CursorCase> {};

TEST_P(RendererCursor, ShownOnlyWhileTheModelSaysInItsShape) {
  Display display({30, 80, 3}, 4, 7, GlyphMode::utf8, GetParam().style);
  display.screen.showCursor(GetParam().shape);
  // No cell changed; the cursor alone calls for this frame. Model row 4 in a window from row 3 is
  // terminal row 6. The shape comes before the place, and the cursor is shown last.
  EXPECT_EQ(display.flush(), std::string(opening) + "\x1b[?7h" + GetParam().sequence +
                                 "\x1b[6;7H\x1b[?25h\x1b[?2026l");
  EXPECT_TRUE(display.matches());
  display.screen.hideCursor();
  // The opening already hides the cursor, so nothing needs to stand between opening and closing.
  EXPECT_EQ(display.flush(), std::string(opening) + closing);
  EXPECT_FALSE(display.terminal.cursorVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RendererCursor,
    ::testing::Values(CursorCase{CursorStyle::decscusr, CursorShape::underline, "\x1b[4 q"},
                      CursorCase{CursorStyle::decscusr, CursorShape::block, "\x1b[2 q"},
                      CursorCase{CursorStyle::linuxVt, CursorShape::underline, "\x1b[?2c"},
                      CursorCase{CursorStyle::linuxVt, CursorShape::block, "\x1b[?4c"}),
    [](const auto& info) { return cursorCaseName(info.param); });

TEST(RendererFarewell, DefaultsBackAndCursorAtThePrintPosition) {
  Display display({40, 80, 10}, 5, 1);
  // Model row 5 in a window from row 10 is terminal row 14. No shape was ever set and no modes
  // were given, so neither is put back.
  EXPECT_EQ(display.renderer.farewell(display.screen), "\x1b[0m\x1b[r\x1b[?7h\x1b[14;1H\x1b[?25h");
  display.screen.moveCursor(7, 1);
  display.screen.printText(std::string(80, 'x'));  // column 81: the row is full
  // Row 7 is terminal row 16. Column 81 does not exist there, so the cursor goes to column 80 and
  // a new line takes the shell off the full row.
  EXPECT_EQ(display.renderer.farewell(display.screen),
            "\x1b[0m\x1b[r\x1b[?7h\x1b[16;80H\r\n\x1b[?25h");
}

TEST(RendererFarewell, AbruptOneEndsTheFrameAndStartsAFreshLine) {
  Display display({25, 80, 1}, 1, 1, GlyphMode::utf8, CursorStyle::linuxVt);
  display.screen.printText("Hub name: ");
  display.screen.showCursor(CursorShape::underline);
  display.flush();
  // Not flushed on purpose: the abrupt farewell goes by the last frame, not by the model.
  display.screen.printText("later, never shown");
  EXPECT_EQ(display.renderer.abruptFarewell(),
            "\x1b[?2026l\x1b[0m\x1b[r\x1b[?7h\x1b[?0c\x1b[2;1H\x1b[?25h");
}

// A signal at a question inside a box: the shell's message goes below the box, not over
// its bottom border; where that row is past the terminal's last, a line feed makes it.
TEST(RendererFarewell, AbruptOneGoesBelowEveryRowShown) {
  Display display({25, 80, 1});
  display.screen.clearScreen();
  display.screen.moveCursor(18, 1);
  display.screen.printText("+------+");
  // The print position ends up above the lowest row in use, so the two would give different rows:
  // 17 against 18.
  display.screen.moveCursor(17, 3);
  display.screen.printText("Name: ");
  display.flush();
  EXPECT_EQ(display.renderer.abruptFarewell(),
            "\x1b[?2026l\x1b[0m\x1b[r\x1b[?7h\x1b[19;1H\x1b[?25h");
  display.terminal.apply(display.renderer.abruptFarewell());
  EXPECT_EQ(display.terminal.row, 19);
  EXPECT_EQ(display.terminal.column, 1);

  Display short24({24, 80, 1});
  short24.screen.clearScreen();
  // Text on row 24 makes row 25 the first fresh one, which this terminal lacks. The farewell goes
  // to the end of row 24 and sends a new line, which scrolls the text up to row 23.
  short24.screen.moveCursor(24, 1);
  short24.screen.printText("last row");
  short24.screen.moveCursor(10, 1);
  short24.flush();
  short24.terminal.apply(short24.renderer.abruptFarewell());
  EXPECT_EQ(short24.terminal.row, 24);
  EXPECT_EQ(short24.terminal.at(23, 1).glyph, "l") << "the terminal scrolled";
}

// Once the program owns its rows, what a larger terminal shows around the window is
// cleared: a multiplexer's re-wrapped copies of earlier rows, a fill in the last colours.
TEST(RendererFrames, AGrownTerminalIsClearedAroundTheWindowOnceTheScreenWasCleared) {
  Display inlineOne({25, 80, 1}, 25, 1);
  inlineOne.screen.printText("prompt");
  inlineOne.flush();
  // Only the renderer is told of the new size. The MiniTerminal keeps its 25 by 80 and does not
  // obey K or J, so this test reads the frames and does not call matches().
  inlineOne.renderer.setGeometry(35, 100, 1);
  // Row 25 was never written by the model, which the renderer takes as a sign that shell text may
  // still be in view.
  EXPECT_EQ(inlineOne.flush().find("\x1b[K"), std::string::npos) << "the shell's text is kept";

  Display display({25, 80, 1});
  display.screen.clearScreen();
  display.flush();
  display.renderer.setGeometry(35, 100, 1);
  std::string frame = display.flush();
  for (int row = 1; row <= 25; ++row)
    EXPECT_NE(frame.find("\x1b[" + std::to_string(row) + ";81H\x1b[K"), std::string::npos) << row;
  EXPECT_NE(frame.find("\x1b[26;1H\x1b[J"), std::string::npos);
  // Clearing fills with the current background, so the reset has to come first.
  EXPECT_LT(frame.find("\x1b[0m"), frame.find("\x1b[K")) << "cleared in the terminal's colours";
}

TEST(RendererFarewell, AnUnansweredStyleEndsAsTheTerminalShipsIt) {
  Display display({25, 80, 1});
  display.renderer.setModes(ModeAnswers{});
  display.renderer.setUsualCursorStyle(2);
  display.screen.showCursor(CursorShape::underline);
  display.flush();
  // The underline shape is sent as 4, so a 2 can only come from the usual style.
  EXPECT_NE(display.renderer.farewell(display.screen).find("\x1b[2 q"), std::string::npos);
}

// The cursor as the terminal had it at start, whatever the program showed meanwhile.
struct CursorBackCase {
  const char* name;
  CursorStyle style;
  // Empty means the terminal never answered, which is not the same as an answer of 0 or false.
  std::optional<int> answeredStyle;
  std::optional<bool> answeredVisible;
  bool programShowedCursor;
  std::string shape;  // the farewell's shape sequence, empty for none
  std::string visibility;
};

void PrintTo(const CursorBackCase& c, std::ostream* out) {
  *out << c.name;
}

class RendererCursorBack : public ::testing::TestWithParam<CursorBackCase> {};

TEST_P(RendererCursorBack, AsAnsweredElseTheDefaultWhereTheProgramChangedIt) {
  const CursorBackCase& c = GetParam();
  Display display({25, 80, 1}, 3, 1, GlyphMode::utf8, c.style);
  ModeAnswers answers;
  answers.cursorStyle = c.answeredStyle;
  answers.cursorVisible = c.answeredVisible;
  display.renderer.setModes(answers);
  if (c.programShowedCursor) display.screen.showCursor(CursorShape::block);
  // Sends the shape, if the cursor is shown, before the cursor is hidden again. The farewell must
  // remember that change although the last frame has no cursor.
  display.flush();
  display.screen.hideCursor();
  display.flush();
  const std::string place = "\x1b[3;1H";
  for (const std::string& farewell :
       {display.renderer.farewell(display.screen), display.renderer.abruptFarewell()}) {
    // The sequences before and after the shape are included, so an empty shape proves that none
    // was sent.
    std::string expected = "\x1b[?7h" + c.shape + "\x1b[?1l";
    EXPECT_NE(farewell.find(expected), std::string::npos) << ::testing::PrintToString(farewell);
    EXPECT_TRUE(farewell.ends_with(c.visibility)) << ::testing::PrintToString(farewell);
    // The first visibility sequence after the placement must also be the farewell's last bytes.
    EXPECT_EQ(farewell.find("\x1b[?25", farewell.find(place)),
              farewell.size() - c.visibility.size())
        << "shown or hidden after the last placement";
  }
}

// An answered style is put back even when the program never changed it. Without an answer, only a
// changed shape is reset, to 0 in either form. An unanswered visibility ends as shown.
INSTANTIATE_TEST_SUITE_P(
    Answers, RendererCursorBack,
    ::testing::Values(CursorBackCase{"steadyBlockAnswered", CursorStyle::decscusr, 2, true, true,
                                     "\x1b[2 q", "\x1b[?25h"},
                      CursorBackCase{"blinkingBarAnsweredNeverChanged", CursorStyle::decscusr, 5,
                                     true, false, "\x1b[5 q", "\x1b[?25h"},
                      CursorBackCase{"unansweredAndChanged", CursorStyle::decscusr, std::nullopt,
                                     std::nullopt, true, "\x1b[0 q", "\x1b[?25h"},
                      CursorBackCase{"unansweredNeverChanged", CursorStyle::decscusr, std::nullopt,
                                     std::nullopt, false, "", "\x1b[?25h"},
                      CursorBackCase{"hiddenAtStartStaysHidden", CursorStyle::decscusr, 1, false,
                                     true, "\x1b[1 q", "\x1b[?25l"},
                      CursorBackCase{"linuxVtChanged", CursorStyle::linuxVt, std::nullopt,
                                     std::nullopt, true, "\x1b[?0c", "\x1b[?25h"}));

// The runs of bytes expected in the first frame and in both farewells for the given answers.
struct ModesCase {
  const char* name;
  ModeAnswers answers;
  std::string on;
  std::string off;
};

std::ostream& operator<<(std::ostream& out, const ModesCase& c) {
  return out << c.name;
}

ModeAnswers answers(std::optional<bool> meta, std::optional<std::string> colour,
                    std::optional<bool> cursorKeys = std::nullopt,
                    std::optional<bool> keypad = std::nullopt) {
  ModeAnswers answers;
  answers.metaSendsEscape = meta;
  answers.cursorColour = std::move(colour);
  answers.applicationCursorKeys = cursorKeys;
  answers.applicationKeypad = keypad;
  return answers;
}

class RendererModes : public ::testing::TestWithParam<ModesCase> {};

TEST_P(RendererModes, SetWithTheFirstFrameAndAfterAStopAndPutBackByBothFarewells) {
  const ModesCase& c = GetParam();
  // A renderer without a terminal: the MiniTerminal would report the mode sequences as errors, so
  // only the bytes are judged.
  Renderer renderer(GlyphMode::utf8, CursorStyle::decscusr);
  renderer.setGeometry(25, 80, 1);
  renderer.setModes(c.answers);
  TextScreen screen(3, 1);
  std::string first = renderer.frame(screen);
  EXPECT_NE(first.find(c.on), std::string::npos) << ::testing::PrintToString(first);
  screen.printText("x");
  // The application cursor keys stand for all the modes here: if they are not sent again, the
  // modes were not repeated.
  EXPECT_EQ(renderer.frame(screen).find("\x1b[?1h"), std::string::npos) << "set once";
  renderer.invalidate();
  EXPECT_NE(renderer.frame(screen).find(c.on), std::string::npos) << "set again";
  for (const std::string& farewell : {renderer.farewell(screen), renderer.abruptFarewell()}) {
    auto off = farewell.find(c.off);
    ASSERT_NE(off, std::string::npos) << ::testing::PrintToString(farewell);
    // Before the cursor's last placement, which the terminal then keeps.
    EXPECT_LT(off, farewell.find("\x1b[3;2H")) << ::testing::PrintToString(farewell);
    // These would be the terminal's own save and restore of the mode. The earlier state has to
    // come from the answers instead.
    EXPECT_EQ(farewell.find("\x1b[?1036s"), std::string::npos);
    EXPECT_EQ(farewell.find("\x1b[?1036r"), std::string::npos);
  }
}

// The trailing CSI in a case without a colour shows that the next sequence follows at once, with
// no OSC 12 between. An unanswered mode is switched off at the end, like one answered as off.
INSTANTIATE_TEST_SUITE_P(
    Answers, RendererModes,
    ::testing::Values(ModesCase{"noAnswers", answers(std::nullopt, std::nullopt),
                                "\x1b[?1h\x1b=\x1b[?1036h\x1b[", "\x1b[?1l\x1b>\x1b[?1036l\x1b["},
                      ModesCase{"metaWasOn", answers(true, std::nullopt),
                                "\x1b[?1h\x1b=\x1b[?1036h\x1b[", "\x1b[?1l\x1b>\x1b[?1036h\x1b["},
                      ModesCase{"metaWasOff", answers(false, std::nullopt),
                                "\x1b[?1h\x1b=\x1b[?1036h\x1b[", "\x1b[?1l\x1b>\x1b[?1036l\x1b["},
                      ModesCase{"keysWereInApplicationMode",
                                answers(false, std::nullopt, true, true),
                                "\x1b[?1h\x1b=\x1b[?1036h\x1b[", "\x1b[?1h\x1b=\x1b[?1036l\x1b["},
                      ModesCase{"onlyTheKeypadWas", answers(false, std::nullopt, false, true),
                                "\x1b[?1h\x1b=\x1b[?1036h\x1b[", "\x1b[?1l\x1b=\x1b[?1036l\x1b["},
                      ModesCase{"cursorColour", answers(false, "rgb:0000/0000/0000"),
                                "\x1b[?1h\x1b=\x1b[?1036h\x1b]12;rgb:aaaa/aaaa/aaaa\a",
                                "\x1b[?1l\x1b>\x1b[?1036l\x1b]12;rgb:0000/0000/0000\a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RendererModes, LeftAloneWhenNoneAreGiven) {
  Display display({25, 80, 1}, 3, 1);
  display.screen.printText("x");
  std::string all = display.flush() + display.renderer.farewell(display.screen);
  EXPECT_EQ(all.find("\x1b[?1h"), std::string::npos);
  EXPECT_EQ(all.find("\x1b[?1l"), std::string::npos);
  EXPECT_EQ(all.find("1036"), std::string::npos);
}

TEST(RendererGeometry, RowsAndColumnsBeyondTheTerminalAreNotSent) {
  Display short24({24, 80, 1});
  short24.screen.clearScreen();
  short24.flush();
  EXPECT_EQ(short24.terminal.painted.size(), 24u * 80u) << "row 25 dropped";
  EXPECT_TRUE(short24.matches());

  Display small({20, 60, 1});
  small.screen.clearScreen();
  for (int i = 0; i < 30; ++i) small.screen.printLine(std::string(70, 'a' + i % 26));
  small.flush();
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(small.terminal.errors.empty()) << small.terminal.errors.front();
  // Lines of 70 characters are cut at column 60. As the clear made every cell known, the visible
  // part is painted in full.
  EXPECT_EQ(small.terminal.painted.size(), 20u * 60u);
}

// A terminal that moved its text up on a resize took the window's first rows out of view.
TEST(RendererGeometry, RowsAboveTheTerminalAreNotSent) {
  // With top -2, model row r is terminal row r - 3, so row 4 is the first in view.
  Display display({25, 80, -2}, 5, 1);
  display.screen.moveCursor(2, 1);
  display.screen.printText("gone");
  display.screen.moveCursor(24, 1);
  display.screen.printText("kept");
  // Scrolls the print area, which then cannot be moved in place: it is painted anew.
  display.screen.printLine();
  // Needed for the last check: painting ends in column 80, where the cursor's place is forgotten,
  // and only a shown cursor is placed again.
  display.screen.showCursor(CursorShape::underline);
  display.flush();
  EXPECT_TRUE(display.terminal.errors.empty()) << display.terminal.errors.front();
  // "kept" on model row 23, the blank row the scroll brought on 24; "gone", on model row 1,
  // lies above the terminal.
  std::set<std::pair<int, int>> expected{{20, 1}, {20, 2}, {20, 3}, {20, 4}};
  for (int column = 1; column <= 80; ++column) expected.insert({21, column});
  EXPECT_EQ(display.terminal.painted, expected);
  // Terminal row 21 leads back to the model: 21 + 2 + 1 = 24.
  EXPECT_EQ(display.renderer.cursorModelRow(), 24);
}

TEST(RendererGeometry, ANewGeometryRepaintsEveryKnownCell) {
  Display display({25, 80, 1}, 12, 1);
  display.screen.printText("kept");
  display.flush();
  display.terminal.painted.clear();
  // The same size again still makes the renderer forget what is shown. The four letters are
  // repainted; unknown cells are not.
  display.renderer.setGeometry(25, 80, 1);
  display.flush();
  EXPECT_EQ(display.terminal.painted.size(), 4u);
  display.renderer.invalidate();
  display.terminal.painted.clear();
  display.flush();
  EXPECT_EQ(display.terminal.painted.size(), 4u);
  EXPECT_TRUE(display.matches());
}

// Random work on the model, a frame now and then: the terminal always ends up as the model.
class RendererAgreement : public ::testing::TestWithParam<Geometry> {};

TEST_P(RendererAgreement, TerminalFollowsTheModelThroughRandomWork) {
  // A fixed seed gives the same numbers on each run, so a failing step can be reached again.
  std::mt19937 random(20261222);
  for (int startRow : {1, 13, 25}) {
    Display display(GetParam(), startRow, 1 + startRow % 7);
    for (int step = 0; step < 400; ++step) {
      // Seven cases have a number of their own; 7 and 8 both print text, which makes it the
      // likeliest step.
      switch (random() % 9) {
        case 0:
          display.screen.setColour(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
          break;
        case 1:
          // Stays within the 24 print rows.
          display.screen.moveCursor(1 + static_cast<int>(random() % 24),
                                    1 + static_cast<int>(random() % 80));
          break;
        case 2:
          // Up to 89 characters, so some lines run past column 80. The byte can be any value,
          // control characters included.
          display.screen.printLine(std::string(random() % 90, static_cast<char>(random() % 256)));
          break;
        case 3:
          // Rare, about once in 90 steps, because a clear makes every cell known and ends the
          // checks on the shell's text.
          if (random() % 10 == 0) display.screen.clearScreen();
          break;
        case 4:
          display.screen.soundBell();
          break;
        case 5:
          display.screen.showCursor(random() % 2 ? CursorShape::block : CursorShape::underline);
          break;
        case 6:
          display.screen.hideCursor();
          break;
        default: {
          std::string text(random() % 12, ' ');
          for (char& c : text) c = static_cast<char>(random() % 256);
          display.screen.printText(text);
        }
      }
      // Frames come after about every third step, so one frame often has to carry scrolls, writes
      // and colour changes together.
      if (random() % 3 == 0) {
        display.flush();
        // Stops at the first difference, as later steps would only repeat it.
        ASSERT_TRUE(display.matches()) << "step " << step << ", start row " << startRow;
      }
    }
  }
}

// Chosen for different ways to scroll and cut: the window filling the terminal, its row 25 cut
// off, a wider terminal with rows below the window, and a window at the foot of a taller one. The
// tops are all at least 1, as matches() needs.
INSTANTIATE_TEST_SUITE_P(Terminals, RendererAgreement,
                         ::testing::Values(Geometry{25, 80, 1}, Geometry{24, 80, 1},
                                           Geometry{40, 100, 12}, Geometry{30, 80, 6}),
                         [](const auto& info) {
                           const Geometry& g = info.param;
                           return "rows" + std::to_string(g.rows) + "_columns" +
                                  std::to_string(g.columns) + "_top" + std::to_string(g.top);
                         });

}  // namespace
}  // namespace quillset
