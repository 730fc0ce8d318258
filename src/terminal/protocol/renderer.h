#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/text_screen.h"
#include "terminal/protocol/terminal_modes.h"

namespace quillset {

// How the cursor's shape is set: DECSCUSR, or the Linux virtual terminal's own "CSI ? N c".
enum class CursorStyle { decscusr, linuxVt };

// Turns the model into escape sequences. It keeps a shadow of what the terminal shows, so a
// frame carries only what changed since the last one. Pure: the caller writes the bytes.
//
// The emulated screen is a window of 25 terminal rows whose row 1 is terminal row `top`;
// rows and columns beyond the terminal's size are not shown.
class Renderer {
 public:
  Renderer(GlyphMode glyphs, CursorStyle cursorStyle)
      : glyphs_(glyphs), cursorStyle_(cursorStyle) {}

  // The terminal's size and the window's place; what the terminal shows is forgotten, so
  // the next frame paints every known cell again.
  void setGeometry(int terminalRows, int terminalColumns, int windowTop);
  // The terminal's content and state can no longer be trusted (back from a stop); the
  // next frame sets the modes again.
  void invalidate();
  // The modes to set with the first frame (and after invalidate) and to put back in both
  // farewells; without this call the terminal's modes are left alone.
  void setModes(const ModeAnswers& answers);
  // Answers that came in after the modes were set: for the farewells only.
  void updateAnswers(const ModeAnswers& answers);
  // The first frame that sets the modes asks about them again (modeChecks), so that a
  // terminal whose answer does not show them set is not believed at the end.
  void askModesAgain() { askModesAgain_ = true; }
  // The cursor style (DECSCUSR) to end with where the terminal never told its own.
  void setUsualCursorStyle(int style) { usualCursorStyle_ = style; }

  // One frame: pending scrolls, changed cells, bells, the cursor; empty when nothing changed.
  std::string frame(const TextScreen& screen);

  // Hands the terminal back with the cursor at the model's print position: default colours,
  // autowrap on, no scroll region, the cursor's visibility and style and the modes as the
  // terminal answered them at start (unanswered: cursor shown, a style the program changed
  // in the terminal's default).
  std::string farewell(const TextScreen& screen) const;
  // The same for a program stopped at any moment (a signal), possibly in the middle of a
  // frame: ends the synchronized update and puts the shell at the start of the first fresh
  // row below all that the last frame showed. A sequence a cut write broke off is the
  // writer's to end.
  std::string abruptFarewell() const;

  // In place of the screen while the terminal is too small for it: `text` on terminal row
  // `row`, cut to `columns`, with the cursor waiting at its start. The rows below are the
  // window's, where a narrower terminal wraps what was painted on the rows above: they are
  // cleared with the notice's. What the terminal shows is forgotten.
  std::string notice(std::string_view text, int row, int columns);
  // Takes the notice away again: the terminal is cleared from its row down.
  static std::string noticeRemoved(int row);
  // Scrolls the whole terminal up by `lines` with line feeds at its bottom row, so the rows
  // leaving the top go to its scrollback, as the shell's own lines do.
  static std::string scrolledUp(int terminalRows, int lines);
  // Clears terminal row `row`, where a copy of a line the terminal moved was left.
  static std::string rowCleared(int row);

  // The window's top may lie above the terminal's first row: a terminal that moved its text
  // up on a resize took the model's first rows out of view.
  int windowTop() const { return top_; }
  // The model's row the terminal's cursor is on, as far as the frames so far tell.
  std::optional<int> cursorModelRow() const {
    if (!cursorAt_) return std::nullopt;
    return cursorAt_->first - top_ + 1;
  }

 private:
  static constexpr int shadowCells = TextScreen::rows * TextScreen::columns;
  static int index(int row, int column) { return (row - 1) * TextScreen::columns + column - 1; }

  bool visible(int row, int column) const {
    int terminalRow = top_ + row - 1;
    return terminalRow >= 1 && terminalRow <= terminalRows_ && column <= terminalColumns_;
  }
  void replayScrolls(std::string& out, std::uint64_t scrolls, bool shellTextInView);
  bool scrollByLineFeeds(std::string& out, int n);
  void clearOutsideWindow(std::string& out);
  void paintCells(std::string& out, const TextScreen& screen);
  void blankUnknown(std::string& out, int row, int column);
  void moveTo(std::string& out, int terminalRow, int terminalColumn);
  void setPen(std::string& out, std::uint8_t attribute);
  std::string leave(int row, int column, bool freshLine) const;
  std::string shapeSequence(std::optional<CursorShape> shape) const;

  GlyphMode glyphs_;
  CursorStyle cursorStyle_;
  int terminalRows_ = TextScreen::rows;
  int terminalColumns_ = TextScreen::columns;
  int top_ = 1;

  std::array<Cell, shadowCells> shadow_{};
  std::array<bool, shadowCells> shadowValid_{};  // false: the terminal's cell is not known
  // A cell the model does not know shows a blank in the terminal's own colours.
  std::array<bool, shadowCells> blankShown_{};
  // The print area scrolled without the terminal's rows: the shell's text in it is no longer
  // where the model has it.
  bool shellTextLeftBehind_ = false;
  // The model's counters as far as the terminal has shown them. A model that scrolled
  // before it was shown gets those scrolls replayed too.
  std::uint64_t scrolls_ = 0;
  std::uint64_t bells_ = 0;

  // The terminal's state where known.
  std::optional<std::uint8_t> pen_;
  std::optional<std::pair<int, int>> cursorAt_;
  std::optional<CursorShape> shape_;
  bool shapeChanged_ = false;  // since the start, whatever the terminal showed meanwhile
  std::optional<ModeAnswers> modes_;
  bool modesSet_ = false;
  bool askModesAgain_ = false;
  int usualCursorStyle_ = 0;
  // The terminal's size or the window's place changed since the last frame.
  bool geometryChanged_ = true;
  struct CursorState {
    bool visible;
    CursorShape shape;
    int row;
    int column;
    bool operator==(const CursorState&) const = default;
  };
  std::optional<CursorState> lastCursor_;
  // Where the last frame's screen ends: the first fresh row below every row in use and below
  // the print position.
  int belowRow_ = 1;
  int lastRow_ = 0;
  int lastColumn_ = 0;
};

}  // namespace quillset
