/*
 * Checks the exact bytes AfterScreenLines gives by its three ways out: writeTo() on a stream,
 * writeBelow() under a screen, and the listener that keeps lines ready for a signal. Each test
 * builds its own object, so no order between them matters. Prefix, newline and line order are
 * compared as whole strings, so a changed byte fails.
 */
#include "run/after_screen_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quillset {
namespace {

// The first line leaves its kind out, which also covers add()'s default, Kind::cause.
AfterScreenLines causeThenSummary() {
  AfterScreenLines lines;
  lines.add("no hub list named NOSUCHHUB in this directory (letter case aside)");
  lines.add("added no conferences from NOSUCHHUB", AfterScreenLines::Kind::summary);
  return lines;
}

TEST(AfterScreenLines, EachPlaceGetsTheKindsItIsGiven) {
  using Which = AfterScreenLines::Which;
  const AfterScreenLines lines = causeThenSummary();
  const std::string cause =
      "quillset: no hub list named NOSUCHHUB in this directory (letter case aside)\n";
  const std::string summary = "quillset: added no conferences from NOSUCHHUB\n";
  for (auto [which, expected] :
       {std::pair{Which::causes, cause}, std::pair{Which::summaries, summary},
        std::pair{Which::all, cause + summary}}) {
    std::ostringstream out;
    EXPECT_TRUE(lines.writeTo(out, which));
    EXPECT_EQ(out.str(), expected);
  }
  EXPECT_TRUE(lines.holds(Which::causes));
  // A summary alone must not answer for a cause.
  AfterScreenLines summaryOnly;
  summaryOnly.add("added 1 conference from RIVULET as #6", AfterScreenLines::Kind::summary);
  EXPECT_FALSE(summaryOnly.holds(Which::causes));
}

TEST(AfterScreenLines, BelowTheScreenOnlyWhenThereIsALineToWrite) {
  TextScreen screen(1, 1);
  screen.printLine("first");
  screen.printLine("second");
  // Back to row 1: a move of only one row from here would write over the second line.
  screen.moveCursor(1, 3);
  AfterScreenLines summaryOnly;
  summaryOnly.add("added no conferences from RIVULET; SFMCONF.DAT unchanged",
                  AfterScreenLines::Kind::summary);

  std::ostringstream nothing;
  summaryOnly.writeBelow(screen, nothing, AfterScreenLines::Which::causes);
  EXPECT_EQ(nothing.str(), "");  // not even the move

  // From row 1 to row 3, the first below the two rows in use.
  std::ostringstream below;
  summaryOnly.writeBelow(screen, below, AfterScreenLines::Which::all);
  // The return goes to the first column, then one line feed for each row: 3 - 1 = 2.
  EXPECT_EQ(below.str(),
            "\r\n\nquillset: added no conferences from RIVULET; SFMCONF.DAT unchanged\n");
}

TEST(AfterScreenLines, KeepsTheSignalsLinesReadyAndSaysSoOnlyOnAChange) {
  AfterScreenLines lines;
  EXPECT_FALSE(lines.wantsSignalLines());
  std::vector<std::string> heard;
  lines.setSignalListener([&heard](std::string_view bytes) { heard.emplace_back(bytes); });
  EXPECT_TRUE(lines.wantsSignalLines());
  // Shown by their maker, as the summary's lines are: taken as they are.
  const std::vector<std::string> shown = {"added 1 conference from " +
                                              lines.terminalText().outside("RIV\x1b[2J") +
                                              " as #6 before the signal",
                                          "kept"};
  lines.prepareForSignal(shown);
  // The same texts again change nothing, so the listener is not called: `heard` ends with two
  // entries from three calls, the second being the empty bytes of endOfSignalLines().
  lines.prepareForSignal(shown);
  lines.endOfSignalLines();
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "quillset: added 1 conference from RIV\\e[2J as #6 before the signal\n"
                       "quillset: kept\n",
                       ""}));
  // Prepared lines are never lines of the run's own.
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace quillset
