/*
 * Checks the SVG text that svgPicture produces for small screens set up through TextScreen calls.
 * Tests set a colour, move the cursor and print, then render; textRuns and boxes pull the text
 * elements and rectangles back out of the string by regular expression, and the results are
 * compared with pixel positions worked out by x, top and baselineOf. Frame lines and the title are
 * searched for in the raw string instead. Colour and cursor position persist in the screen between
 * calls, so the order of the calls decides what each cell holds.
 */
#include "screenshots/svg_picture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace quillset::screens {
namespace {

// One matched text element. The string xs keeps the whole x attribute, a space-separated list with
// one position per character cell, and text stays escaped as it stands in the SVG.
struct TextRun {
  std::string xs;
  int y = 0;
  std::string fill;
  bool blink = false;
  std::string text;
};

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  std::string fill;
  bool cursor = false;
};

std::vector<TextRun> textRuns(const std::string& svg) {
  // Attribute order and spacing must match the writer's output exactly: an element written
  // differently is skipped without an error and shows up only as a wrong run count.
  static const std::regex pattern(
      R"re(<text x="([^"]*)" y="(\d+)" fill="([^"]*)"( class="blink")?>([^<]*)</text>)re");
  std::vector<TextRun> runs;
  for (std::sregex_iterator it(svg.begin(), svg.end(), pattern), end; it != end; ++it) {
    // Group 4 is optional, so whether it matched at all is the blink flag. The captures are copied
    // into strings, which lets callers pass a temporary SVG.
    runs.push_back({(*it)[1], std::stoi((*it)[2]), (*it)[3], (*it)[4].matched, (*it)[5]});
  }
  return runs;
}

// Every rectangle but the picture's black ground.
std::vector<Box> boxes(const std::string& svg) {
  // A rectangle without x and y attributes does not match and is left out.
  static const std::regex pattern(
      R"re(<rect( class="cursor")? x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="([^"]*)"/>)re");
  std::vector<Box> found;
  for (std::sregex_iterator it(svg.begin(), svg.end(), pattern), end; it != end; ++it) {
    found.push_back({std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]),
                     std::stoi((*it)[5]), (*it)[6], (*it)[1].matched});
  }
  return found;
}

// Cells are 10 x 20 pixels behind an 8-pixel margin; a text's baseline lies 16 below its top.
constexpr int x(int column) {
  // Columns and rows count from 1, so x(5) is 48 and baselineOf(3) is 64. The sizes are literals,
  // not the header's constants, so changing those makes the tests fail.
  return 8 + (column - 1) * 10;
}
constexpr int top(int row) {
  return 8 + (row - 1) * 20;
}
constexpr int baselineOf(int row) {
  return top(row) + 16;
}

// Clearing counts as writing every cell, so nothing is left for the shell's rows to show through.
TextScreen clearedScreen() {
  TextScreen screen;
  screen.clearScreen();
  return screen;
}

TEST(SvgPicture, ColoursComeFromThePaletteByAttribute) {
  TextScreen screen = clearedScreen();
  screen.setColour(14, 1);
  screen.moveCursor(3, 5);
  screen.printText("Hi");
  std::string svg = svgPicture(screen, "t");

  std::vector<TextRun> runs = textRuns(svg);
  // An ASSERT, because the lines below index the vector and must not run when it is empty.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "Hi");
  EXPECT_EQ(runs[0].xs, std::to_string(x(5)) + " " + std::to_string(x(6)));
  EXPECT_EQ(runs[0].y, baselineOf(3));
  EXPECT_EQ(runs[0].fill, "#ffff55");
  EXPECT_FALSE(runs[0].blink);

  std::vector<Box> found = boxes(svg);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].x, x(5));
  EXPECT_EQ(found[0].y, top(3));
  // Two neighbouring cells of one background share a single rectangle, 2 x 10 pixels wide.
  EXPECT_EQ(found[0].width, 20);
  EXPECT_EQ(found[0].height, 20);
  EXPECT_EQ(found[0].fill, "#0000aa");
}

struct GlyphCase {
  const char* name;
  const char* bytes;
  const char* shown;  // UTF-8, as the SVG holds it
  int cells;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GlyphCase; failures then print the case's name.
void PrintTo(const GlyphCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgGlyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(SvgGlyphs, EveryByteShowsItsGlyphPinnedToItsCell) {
  TextScreen screen = clearedScreen();
  screen.printText(GetParam().bytes);
  std::vector<TextRun> runs = textRuns(svgPicture(screen, "t"));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, GetParam().shown);
  std::string xs;
  // Builds the expected list, "8 18 28" for three cells. It counts cells, not bytes of the output:
  // an escaped "&amp;" still takes one position.
  for (int column = 1; column <= GetParam().cells; ++column) {
    xs += (column == 1 ? "" : " ") + std::to_string(x(column));
  }
  EXPECT_EQ(runs[0].xs, xs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SvgGlyphs,
    testing::Values(
        GlyphCase{"doubleFrame", "\xC9\xCD\xBB", "\u2554\u2550\u2557", 3},  // double frame
        GlyphCase{"square",
                  "a\xFE"
                  "b",
                  "a\u25A0b", 3},                                  // the square
        GlyphCase{"controlBytes", "\x01\x7F", "\u263A\u2302", 2},  // control bytes as their glyphs
        GlyphCase{"markup", "a & b<c>", "a\u00A0&amp;\u00A0b&lt;c&gt;", 8},  // markup escaped
        // Blanks inside a run must not collapse, or later glyphs leave their cells.
        GlyphCase{"blanks", "a   b", "a\u00A0\u00A0\u00A0b", 5}),
    [](const testing::TestParamInfo<GlyphCase>& info) { return info.param.name; });

TEST(SvgPicture, RunsSplitAtColourAndBlinkChangesAndSkipBlanks) {
  TextScreen screen = clearedScreen();
  screen.setColour(15, 0);
  screen.printText("AB");
  screen.setColour(12, 0);
  screen.printText("CD");
  // 28 is 12 + 16: the colour stays that of 12 and the 16 turns on blinking, so only the blink
  // flag separates this run from "CD" in colour.
  screen.setColour(28, 0);
  screen.printText(" Enter");
  screen.setColour(12, 0);
  screen.printText("    ");
  std::vector<TextRun> runs = textRuns(svgPicture(screen, "t"));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].text, "AB");
  EXPECT_EQ(runs[0].fill, "#ffffff");
  EXPECT_EQ(runs[1].text, "CD");
  EXPECT_EQ(runs[1].fill, "#ff5555");
  EXPECT_FALSE(runs[1].blink);
  // The leading blank belongs to no run; the blinking word starts at its own cell.
  EXPECT_EQ(runs[2].text, "Enter");
  EXPECT_EQ(runs[2].fill, "#ff5555");
  EXPECT_TRUE(runs[2].blink);
  EXPECT_EQ(runs[2].xs.substr(0, runs[2].xs.find(' ')), std::to_string(x(6)));
}

TEST(SvgPicture, CellsNeverWrittenShowTheShellsTextUntilCleared) {
  // Not clearedScreen, since the shell's text appears only in cells that were never written.
  // Output starts at row 2, which leaves row 1 to the shell.
  TextScreen screen(2, 1);
  screen.printText("Q");
  std::string before = svgPicture(screen, "t", {"$ run"});
  std::vector<TextRun> runs = textRuns(before);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "$\u00A0run");
  EXPECT_EQ(runs[0].y, baselineOf(1));
  EXPECT_EQ(runs[0].fill, "#aaaaaa");
  EXPECT_EQ(runs[1].text, "Q");
  EXPECT_EQ(runs[1].y, baselineOf(2));

  screen.clearScreen();
  EXPECT_TRUE(textRuns(svgPicture(screen, "t", {"$ run"})).empty());
}

TEST(SvgPicture, SingleFrameGlyphsAreLinesFromTheCellCentre) {
  TextScreen screen = clearedScreen();
  screen.setColour(15, 1);
  screen.printText("\xDA\xC4");
  // A black corner between white pieces: lines are gathered into one path per colour, so the white
  // path goes on from row 1 to row 2 without it.
  screen.setColour(0, 1);
  screen.printText("\xBF");
  screen.moveCursor(2, 1);
  screen.setColour(15, 1);
  screen.printText("\xB3ok");
  std::string svg = svgPicture(screen, "t");

  // Centres: column 1 at x 13, column 2 at 23, column 3 at 33; row 1 at y 18, row 2 at 38.
  EXPECT_NE(svg.find("<path d=\"M13 18L13 28M13 18L18 18M23 18L18 18M23 18L28 18M13 38L13 28M13 "
                     "38L13 48\" stroke=\"#ffffff\""),
            std::string::npos)
      << svg;
  // The corner joins its centre to the cell's lower edge (y 28) and left edge (x 28), where the
  // white line from column 2 ends.
  EXPECT_NE(svg.find("<path d=\"M33 18L33 28M33 18L28 18\" stroke=\"#000000\""), std::string::npos);
  std::vector<TextRun> runs = textRuns(svg);
  // Frame glyphs are drawn only as lines, so the text run starts after the bar, in column 2.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "ok");
  EXPECT_EQ(runs[0].xs, std::to_string(x(2)) + " " + std::to_string(x(3)));
}

struct CursorCase {
  const char* name;
  bool shown;
  CursorShape shape;
  int y;
  int height;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << c.name;
}

class SvgCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(SvgCursor, ShowsTheEditorsCursorOnlyWhileItWaits) {
  TextScreen screen = clearedScreen();
  screen.setColour(13, 1);
  screen.moveCursor(2, 3);
  // Six characters from column 3 fill columns 3 to 8, which leaves the cursor in column 9.
  screen.printText("Name: ");
  if (GetParam().shown) screen.showCursor(GetParam().shape);
  std::vector<Box> cursors;
  for (const Box& box : boxes(svgPicture(screen, "t"))) {
    // The coloured background behind the text yields rectangles too, so only those with the cursor
    // class are kept.
    if (box.cursor) cursors.push_back(box);
  }
  if (!GetParam().shown) {
    EXPECT_TRUE(cursors.empty());
    return;
  }
  ASSERT_EQ(cursors.size(), 1u);
  EXPECT_EQ(cursors[0].x, x(9));
  EXPECT_EQ(cursors[0].y, GetParam().y);
  EXPECT_EQ(cursors[0].height, GetParam().height);
  EXPECT_EQ(cursors[0].fill, "#ff55ff");
}

// Row 2 starts at y 28: the underline covers 45 to 47, the block the lower half of the cell, 38 to
// 48. The hidden case returns before its zeros are compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgCursor,
    testing::Values(CursorCase{"underline", true, CursorShape::underline, top(2) + 17, 2},
                    CursorCase{"block", true, CursorShape::block, top(2) + 10, 10},
                    CursorCase{"hidden", false, CursorShape::underline, 0, 0}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

TEST(SvgPicture, TitleIsEscaped) {
  TextScreen screen = clearedScreen();
  std::string svg = svgPicture(screen, "Offers & <answers>");
  EXPECT_NE(svg.find("<title>Offers &amp; &lt;answers&gt;</title>"), std::string::npos);
}

}  // namespace
}  // namespace quillset::screens
