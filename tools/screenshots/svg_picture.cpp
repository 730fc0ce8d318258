#include "screenshots/svg_picture.h"

#include <array>
#include <map>
#include <utility>

#include "console/cp437.h"

namespace quillset::screens {

namespace {

constexpr std::array<std::string_view, 16> palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

constexpr int width = 2 * padding + TextScreen::columns * cellWidth;
constexpr int height = 2 * padding + TextScreen::rows * cellHeight;
// Most monospace fonts advance 0.6 em: at this size their glyphs fill the cells even where a
// renderer ignores the per-character positions.
constexpr std::string_view fontSize = "16.6";
// Where the baseline sits in a cell: room below it for descenders.
constexpr int baseline = 16;

// The arms of a single-line frame glyph, reaching from the cell's centre to its edges.
enum Arm { up = 1, down = 2, leftArm = 4, rightArm = 8 };

int armsOf(char32_t glyph) {
  switch (glyph) {
    case U'\u2500':
      return leftArm | rightArm;
    case U'\u2502':
      return up | down;
    case U'\u250C':
      return down | rightArm;
    case U'\u2510':
      return down | leftArm;
    case U'\u2514':
      return up | rightArm;
    case U'\u2518':
      return up | leftArm;
    case U'\u251C':
      return up | down | rightArm;
    case U'\u2524':
      return up | down | leftArm;
    case U'\u252C':
      return down | leftArm | rightArm;
    case U'\u2534':
      return up | leftArm | rightArm;
    case U'\u253C':
      return up | down | leftArm | rightArm;
    default:
      return 0;
  }
}

// What one cell shows.
struct Look {
  int foreground = 7;
  int background = 0;
  bool blink = false;
  char32_t glyph = U' ';
  bool blank() const { return glyph == U' ' || glyph == U'\u00A0'; }
  // Frame glyphs are drawn as lines: a font's glyphs rarely fill the cell, and the frame
  // would show gaps between rows.
  bool drawnAsLines() const { return armsOf(glyph) != 0; }
  bool showsNoText() const { return blank() || drawnAsLines(); }
};

Look lookOf(const TextScreen& screen, int row, int column,
            const std::vector<std::string>& shellRows) {
  Look look;
  if (!screen.known(row, column)) {
    // The shell's own text in its default colours.
    if (static_cast<std::size_t>(row) <= shellRows.size()) {
      const std::string& text = shellRows[row - 1];
      if (static_cast<std::size_t>(column) <= text.size()) {
        auto byte = static_cast<unsigned char>(text[column - 1]);
        if (byte > 0x20 && byte < 0x7F) look.glyph = byte;
      }
    }
    return look;
  }
  const Cell& cell = screen.cell(row, column);
  look.foreground = cell.attribute & 0x0F;
  look.background = (cell.attribute >> 4) & 0x07;
  look.blink = (cell.attribute & 0x80) != 0;
  look.glyph = unicodeFromCp437(cell.character);
  return look;
}

int left(int column) {
  return padding + (column - 1) * cellWidth;
}
int top(int row) {
  return padding + (row - 1) * cellHeight;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    // A plain blank would be collapsed by the SVG renderer and shift every later character
    // off its cell.
    case U' ':
      appendUtf8(out, U'\u00A0');
      break;
    default:
      appendUtf8(out, c);
  }
}

void appendTitle(std::string& out, std::string_view title) {
  for (char c : title) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
}

void appendBackgrounds(std::string& out, const TextScreen& screen,
                       const std::vector<std::string>& shellRows) {
  for (int row = 1; row <= TextScreen::rows; ++row) {
    int column = 1;
    while (column <= TextScreen::columns) {
      int background = lookOf(screen, row, column, shellRows).background;
      int end = column;
      while (end < TextScreen::columns &&
             lookOf(screen, row, end + 1, shellRows).background == background) {
        ++end;
      }
      if (background != 0) {
        out += "<rect x=\"" + std::to_string(left(column)) + "\" y=\"" + std::to_string(top(row)) +
               "\" width=\"" + std::to_string((end - column + 1) * cellWidth) + "\" height=\"" +
               std::to_string(cellHeight) + "\" fill=\"" + std::string(palette[background]) +
               "\"/>\n";
      }
      column = end + 1;
    }
  }
}

// A run: cells of one foreground and blink state; the blanks inside it belong to it whatever
// their colour, since a blank shows no foreground.
void appendTextRuns(std::string& out, const TextScreen& screen,
                    const std::vector<std::string>& shellRows) {
  for (int row = 1; row <= TextScreen::rows; ++row) {
    int column = 1;
    while (column <= TextScreen::columns) {
      Look first = lookOf(screen, row, column, shellRows);
      if (first.showsNoText()) {
        ++column;
        continue;
      }
      int last = column;
      for (int next = column + 1; next <= TextScreen::columns; ++next) {
        Look look = lookOf(screen, row, next, shellRows);
        if (look.drawnAsLines()) break;
        if (look.blank()) continue;
        if (look.foreground != first.foreground || look.blink != first.blink) break;
        last = next;
      }
      out += "<text x=\"";
      for (int c = column; c <= last; ++c) {
        if (c != column) out += ' ';
        out += std::to_string(left(c));
      }
      out += "\" y=\"" + std::to_string(top(row) + baseline) + "\" fill=\"" +
             std::string(palette[first.foreground]) + "\"";
      if (first.blink) out += " class=\"blink\"";
      out += '>';
      for (int c = column; c <= last; ++c) {
        appendEscaped(out, lookOf(screen, row, c, shellRows).glyph);
      }
      out += "</text>\n";
      column = last + 1;
    }
  }
}

// One path per colour, the cells in row order, so the picture is the same every time.
void appendFrameLines(std::string& out, const TextScreen& screen,
                      const std::vector<std::string>& shellRows) {
  std::map<std::pair<int, bool>, std::string> paths;  // (colour, blink) -> path data
  for (int row = 1; row <= TextScreen::rows; ++row) {
    for (int column = 1; column <= TextScreen::columns; ++column) {
      Look look = lookOf(screen, row, column, shellRows);
      int arms = armsOf(look.glyph);
      if (arms == 0) continue;
      std::string& d = paths[{look.foreground, look.blink}];
      int cx = left(column) + cellWidth / 2;
      int cy = top(row) + cellHeight / 2;
      auto arm = [&](int toX, int toY) {
        d += "M" + std::to_string(cx) + " " + std::to_string(cy) + "L" + std::to_string(toX) + " " +
             std::to_string(toY);
      };
      if (arms & up) arm(cx, top(row));
      if (arms & down) arm(cx, top(row) + cellHeight);
      if (arms & leftArm) arm(left(column), cy);
      if (arms & rightArm) arm(left(column) + cellWidth, cy);
    }
  }
  for (const auto& [look, d] : paths) {
    out += "<path d=\"" + d + "\" stroke=\"" + std::string(palette[look.first]) +
           "\" stroke-width=\"2\" stroke-linecap=\"square\" fill=\"none\"";
    if (look.second) out += " class=\"blink\"";
    out += "/>\n";
  }
}

void appendCursor(std::string& out, const TextScreen& screen) {
  if (!screen.cursorVisible() || screen.column() > TextScreen::columns) return;
  // Drawn in the colour the next typed character takes; the cell's own colour may be the
  // background's (black on blue inside the question box).
  int colour = screen.attribute() & 0x0F;
  // Insert mode shows the lower half of the cell, overwrite mode an underline.
  bool block = screen.cursorShape() == CursorShape::block;
  int cursorHeight = block ? cellHeight / 2 : 2;
  int y = top(screen.row()) + cellHeight - cursorHeight - (block ? 0 : 1);
  out += "<rect class=\"cursor\" x=\"" + std::to_string(left(screen.column())) + "\" y=\"" +
         std::to_string(y) + "\" width=\"" + std::to_string(cellWidth) + "\" height=\"" +
         std::to_string(cursorHeight) + "\" fill=\"" + std::string(palette[colour]) + "\"/>\n";
}

}  // namespace

std::string_view paletteColour(int index) {
  return palette[index & 0x0F];
}

std::string svgPicture(const TextScreen& screen, std::string_view title,
                       const std::vector<std::string>& shellRows) {
  std::string out;
  out.reserve(32 * 1024);
  std::string w = std::to_string(width);
  std::string h = std::to_string(height);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"monospace\" font-size=\"" +
         std::string(fontSize) + "\">\n";
  out += "<title>";
  appendTitle(out, title);
  out += "</title>\n";
  out +=
      "<style>.blink{animation:blink 1.06s step-end infinite}"
      "@keyframes blink{50%{opacity:0}}</style>\n";
  out +=
      "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + std::string(palette[0]) + "\"/>\n";
  out += "<g shape-rendering=\"crispEdges\">\n";
  appendBackgrounds(out, screen, shellRows);
  out += "</g>\n";
  appendFrameLines(out, screen, shellRows);
  appendTextRuns(out, screen, shellRows);
  appendCursor(out, screen);
  out += "</svg>\n";
  return out;
}

}  // namespace quillset::screens
