#include "terminal/protocol/renderer.h"

#include <algorithm>

#include "console/below_the_screen.h"

namespace quillset {

namespace {

constexpr const char* frameStart = "\x1b[?2026h\x1b[?7l\x1b[?25l";
// Autowrap comes back after every frame, so a program killed outright leaves it on.
constexpr const char* frameEnd = "\x1b[?7h";
constexpr const char* synchronizedEnd = "\x1b[?2026l";
constexpr std::uint64_t mostBellsPerFrame = 3;

void csi(std::string& out, int n, char final) {
  out += "\x1b[";
  out += std::to_string(n);
  out += final;
}

// CGA numbers blue as 1, ANSI numbers red as 1.
int ansiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

int foregroundSgr(std::uint8_t attribute) {
  int colour = attribute & 15;
  return (colour >= 8 ? 90 : 30) + ansiColour(colour & 7);
}

int backgroundSgr(std::uint8_t attribute) {
  return 40 + ansiColour((attribute >> 4) & 7);
}

bool blinks(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

}  // namespace

void Renderer::setGeometry(int terminalRows, int terminalColumns, int windowTop) {
  geometryChanged_ = true;
  terminalRows_ = terminalRows;
  terminalColumns_ = terminalColumns;
  top_ = windowTop;
  shadowValid_.fill(false);
  blankShown_.fill(false);
  cursorAt_.reset();
  lastCursor_.reset();
}

void Renderer::invalidate() {
  geometryChanged_ = true;
  modesSet_ = false;
  shadowValid_.fill(false);
  blankShown_.fill(false);
  pen_.reset();
  cursorAt_.reset();
  shape_.reset();
  lastCursor_.reset();
}

void Renderer::setModes(const ModeAnswers& answers) {
  modes_ = answers;
  modesSet_ = false;
}

void Renderer::updateAnswers(const ModeAnswers& answers) {
  if (modes_) modes_ = answers;
}

std::string Renderer::notice(std::string_view text, int row, int columns) {
  // The cursor stays shown: it marks where typing goes on.
  std::string out = "\x1b[?2026h\x1b[?7l\x1b[" + std::to_string(row) + ";1H\x1b[0m";
  out += text.substr(0, static_cast<std::size_t>(std::max(columns, 0)));
  out += "\x1b[J\r\x1b[?7h";
  out += synchronizedEnd;
  invalidate();
  return out;
}

std::string Renderer::noticeRemoved(int row) {
  return "\x1b[" + std::to_string(row) + ";1H\x1b[J";
}

std::string Renderer::scrolledUp(int terminalRows, int lines) {
  std::string out = "\x1b[0m\x1b[" + std::to_string(terminalRows) + ";1H";
  out.append(static_cast<std::size_t>(std::max(lines, 0)), '\n');
  return out;
}

std::string Renderer::rowCleared(int row) {
  return "\x1b[0m\x1b[" + std::to_string(row) + ";1H\x1b[2K";
}

std::string Renderer::frame(const TextScreen& screen) {
  std::string body;
  if (modes_ && !modesSet_) {
    body = modesOn(*modes_);
    modesSet_ = true;
    if (askModesAgain_) body += modeChecks();
    askModesAgain_ = false;
  }
  // Until the screen is first cleared the shell's text may stand in the window; from then on
  // every row of it is the program's.
  bool shellTextInView = !screen.known(TextScreen::rows, 1);
  if (geometryChanged_ && !shellTextInView) clearOutsideWindow(body);
  geometryChanged_ = false;
  std::uint64_t scrolls = screen.scrollCount() - scrolls_;
  scrolls_ = screen.scrollCount();
  if (scrolls > 0) replayScrolls(body, scrolls, shellTextInView);
  paintCells(body, screen);
  // A terminal paints the cells a resize or a scroll adds in the colours last set.
  if (pen_) {
    body += "\x1b[0m";
    pen_.reset();
  }

  std::uint64_t bells = std::min(screen.bellCount() - bells_, mostBellsPerFrame);
  bells_ = screen.bellCount();
  body.append(bells, '\a');

  int row = std::clamp(top_ + screen.row() - 1, 1, terminalRows_);
  int column = std::min({screen.column(), TextScreen::columns, terminalColumns_});
  CursorState cursor{screen.cursorVisible(), screen.cursorShape(), row, column};
  // A hidden cursor's place and shape do not show, so they never call for a frame.
  if (!cursor.visible) cursor = CursorState{false, CursorShape::underline, 0, 0};
  // The rows in use change only with what a frame paints; the print position may move alone.
  if (!body.empty() || screen.row() != lastRow_ || screen.column() != lastColumn_)
    belowRow_ = firstRowBelowTheScreen(screen);
  lastRow_ = screen.row();
  lastColumn_ = screen.column();
  if (body.empty() && lastCursor_ == cursor) return {};
  lastCursor_ = cursor;

  std::string out = frameStart;
  out += body;
  out += frameEnd;
  if (cursor.visible) {
    if (shape_ != cursor.shape) {
      out += shapeSequence(cursor.shape);
      shape_ = cursor.shape;
      shapeChanged_ = true;
    }
    moveTo(out, row, column);
    out += "\x1b[?25h";
  }
  out += synchronizedEnd;
  return out;
}

void Renderer::replayScrolls(std::string& out, std::uint64_t scrolls, bool shellTextInView) {
  int bottom = std::min(top_ + TextScreen::printRows - 1, terminalRows_);
  int height = bottom - top_ + 1;
  // With the window at the terminal's foot, the shell's lines above the print position go
  // up into the scrollback as line feeds move them, rather than vanish from a region. Not on
  // a wider terminal: line feeds move the cells right of the 80 columns too.
  if (shellTextInView && terminalColumns_ == TextScreen::columns &&
      scrolls < static_cast<std::uint64_t>(TextScreen::printRows) &&
      scrollByLineFeeds(out, static_cast<int>(scrolls)))
    return;
  // Deleting lines moves whole terminal rows, so on a wider terminal it would also move
  // and blank the cells right of the 80 columns, which the program never wrote; there the
  // rows are painted anew instead, and what the shell left in them, which can no longer be
  // moved with them, is blanked.
  bool wholeRowsAreOurs = terminalColumns_ == TextScreen::columns;
  if (!wholeRowsAreOurs) shellTextLeftBehind_ = true;
  if (!wholeRowsAreOurs || top_ < 1 ||
      scrolls >= static_cast<std::uint64_t>(TextScreen::printRows) || height < 2 ||
      scrolls >= static_cast<std::uint64_t>(height)) {
    // Nothing that was shown is still in view, or it cannot be moved: painting the rows
    // anew says it all.
    std::fill(shadowValid_.begin(), shadowValid_.begin() + index(TextScreen::printRows + 1, 1),
              false);
    return;
  }
  int n = static_cast<int>(scrolls);
  out += "\x1b[" + std::to_string(top_) + ';' + std::to_string(bottom) + 'r';
  out += "\x1b[" + std::to_string(top_) + ";1H";
  csi(out, n, 'M');
  out += "\x1b[r";
  cursorAt_.reset();  // setting and resetting the region homes the cursor

  int keep = index(TextScreen::printRows - n + 1, 1);
  std::copy(shadow_.begin() + index(1 + n, 1),
            shadow_.begin() + index(TextScreen::printRows + 1, 1), shadow_.begin());
  std::copy(shadowValid_.begin() + index(1 + n, 1),
            shadowValid_.begin() + index(TextScreen::printRows + 1, 1), shadowValid_.begin());
  // The rows the terminal blanked took the pen's background, not necessarily the model's.
  std::fill(shadowValid_.begin() + keep, shadowValid_.begin() + index(TextScreen::printRows + 1, 1),
            false);
}

bool Renderer::scrollByLineFeeds(std::string& out, int n) {
  int printBottom = top_ + TextScreen::printRows - 1;
  int statusRow = printBottom + 1;
  if (top_ < 1 || (printBottom != terminalRows_ && statusRow != terminalRows_)) return false;
  out += scrolledUp(terminalRows_, n);
  cursorAt_.reset();
  // Every row moved up, the status row's among them: the print rows move as the model's do,
  // the status row comes back where it was and is painted again.
  int printCells = index(TextScreen::printRows + 1, 1);
  std::copy(shadow_.begin() + index(1 + n, 1), shadow_.begin() + printCells, shadow_.begin());
  std::copy(shadowValid_.begin() + index(1 + n, 1), shadowValid_.begin() + printCells,
            shadowValid_.begin());
  std::copy(blankShown_.begin() + index(1 + n, 1), blankShown_.begin() + printCells,
            blankShown_.begin());
  std::fill(shadowValid_.begin() + index(TextScreen::printRows - n + 1, 1), shadowValid_.end(),
            false);
  std::fill(blankShown_.begin() + index(TextScreen::printRows - n + 1, 1), blankShown_.end(),
            false);
  return true;
}

// The cells of a wider or taller terminal around the window: a multiplexer may have left
// copies of earlier rows there, re-wrapped, and a terminal fills them with the last colours.
void Renderer::clearOutsideWindow(std::string& out) {
  out += "\x1b[0m";
  cursorAt_.reset();
  if (terminalColumns_ > TextScreen::columns) {
    for (int row = std::max(top_, 1); row <= std::min(top_ + TextScreen::rows - 1, terminalRows_);
         ++row)
      out +=
          "\x1b[" + std::to_string(row) + ";" + std::to_string(TextScreen::columns + 1) + "H\x1b[K";
  }
  int below = top_ + TextScreen::rows;
  if (below >= 1 && below <= terminalRows_) out += "\x1b[" + std::to_string(below) + ";1H\x1b[J";
}

void Renderer::paintCells(std::string& out, const TextScreen& screen) {
  for (int row = 1; row <= TextScreen::rows; ++row) {
    for (int column = 1; column <= TextScreen::columns; ++column) {
      if (!visible(row, column)) continue;
      int at = index(row, column);
      if (!screen.known(row, column)) {
        if (shellTextLeftBehind_ && row <= TextScreen::printRows) blankUnknown(out, row, column);
        continue;
      }
      const Cell& cell = screen.cell(row, column);
      if (shadowValid_[at] && shadow_[at] == cell) continue;
      moveTo(out, top_ + row - 1, column);
      setPen(out, cell.attribute);
      std::string_view glyph = glyphBytes(cell.character, glyphs_);
      out += glyph;
      shadow_[at] = cell;
      shadowValid_[at] = true;
      blankShown_[at] = false;
      // With autowrap off the cursor stays put at the right margin. A code page 437 glyph
      // of more than one byte switches the character set; a terminal that does not know the
      // switch may show more than one cell, so the next cell is placed afresh.
      bool switched = glyphs_ == GlyphMode::cp437 && glyph.size() > 1;
      if (column < terminalColumns_ && !switched) {
        cursorAt_->second = column + 1;
      } else {
        cursorAt_.reset();
      }
    }
  }
}

void Renderer::blankUnknown(std::string& out, int row, int column) {
  int at = index(row, column);
  if (blankShown_[at]) return;
  moveTo(out, top_ + row - 1, column);
  out += "\x1b[0m ";
  pen_.reset();
  blankShown_[at] = true;
  shadowValid_[at] = false;
  if (column < terminalColumns_) {
    cursorAt_->second = column + 1;
  } else {
    cursorAt_.reset();
  }
}

void Renderer::moveTo(std::string& out, int terminalRow, int terminalColumn) {
  if (cursorAt_ && cursorAt_->first == terminalRow) {
    int ahead = terminalColumn - cursorAt_->second;
    if (ahead == 0) return;
    if (ahead > 0) {
      if (ahead == 1) {
        out += "\x1b[C";
      } else {
        csi(out, ahead, 'C');
      }
      cursorAt_->second = terminalColumn;
      return;
    }
  }
  out += "\x1b[" + std::to_string(terminalRow) + ';' + std::to_string(terminalColumn) + 'H';
  cursorAt_ = std::pair{terminalRow, terminalColumn};
}

void Renderer::setPen(std::string& out, std::uint8_t attribute) {
  if (pen_ == attribute) return;
  std::string parts;
  auto add = [&parts](int n) {
    if (!parts.empty()) parts += ';';
    parts += std::to_string(n);
  };
  if (!pen_) {
    add(0);
    if (blinks(attribute)) add(5);
    add(foregroundSgr(attribute));
    add(backgroundSgr(attribute));
  } else {
    if (blinks(*pen_) != blinks(attribute)) add(blinks(attribute) ? 5 : 25);
    if ((*pen_ & 15) != (attribute & 15)) add(foregroundSgr(attribute));
    if ((*pen_ & 0x70) != (attribute & 0x70)) add(backgroundSgr(attribute));
  }
  out += "\x1b[" + parts + 'm';
  pen_ = attribute;
}

std::string Renderer::shapeSequence(std::optional<CursorShape> shape) const {
  if (cursorStyle_ == CursorStyle::linuxVt) {
    // 2 underline, 4 lower half: that terminal can show the insert mode's half cell.
    if (!shape) return "\x1b[?0c";
    return *shape == CursorShape::underline ? "\x1b[?2c" : "\x1b[?4c";
  }
  if (!shape) return "\x1b[0 q";
  return *shape == CursorShape::underline ? "\x1b[4 q" : "\x1b[2 q";
}

std::string Renderer::leave(int row, int column, bool freshLine) const {
  std::string out = "\x1b[0m\x1b[r\x1b[?7h";
  std::optional<int> style = modes_ ? modes_->cursorStyle : std::nullopt;
  if (style && cursorStyle_ == CursorStyle::decscusr) {
    out += "\x1b[" + std::to_string(*style) + " q";
  } else if (shapeChanged_ && cursorStyle_ == CursorStyle::decscusr) {
    out += "\x1b[" + std::to_string(usualCursorStyle_) + " q";
  } else if (shapeChanged_) {
    out += shapeSequence(std::nullopt);
  }
  if (modes_) out += modesOff(*modes_);
  int terminalRow = std::clamp(top_ + row - 1, 1, terminalRows_);
  int terminalColumn = std::clamp(column, 1, std::min(TextScreen::columns, terminalColumns_));
  out += "\x1b[" + std::to_string(terminalRow) + ';' + std::to_string(terminalColumn) + 'H';
  // Column 81: the row is full and not yet left, so the shell goes on at the next one.
  if (column > TextScreen::columns || (freshLine && column != 1)) out += "\r\n";
  out += modes_ && modes_->cursorVisible == false ? "\x1b[?25l" : "\x1b[?25h";
  return out;
}

std::string Renderer::farewell(const TextScreen& screen) const {
  return leave(screen.row(), screen.column(), false);
}

std::string Renderer::abruptFarewell() const {
  // The shell's message goes below all that is shown, not over a box around the print
  // position; past the last row, a line feed there makes the row.
  if (belowRow_ > TextScreen::rows || top_ + belowRow_ - 1 > terminalRows_)
    return synchronizedEnd + leave(belowRow_ - 1, TextScreen::columns + 1, true);
  return synchronizedEnd + leave(belowRow_, 1, true);
}

}  // namespace quillset
