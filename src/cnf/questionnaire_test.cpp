/*
 * Drives the .cnf questions with scripted keys and compares the resulting screen cell by cell,
 * characters and colours alike. The fixture joins a TextScreen, a WatchedKeys source and a
 * Keyboard; the onWait hook of the keys takes snapshots while a question is still on the screen,
 * since the next step wipes it. Keys are queued before the dialogue function is called, and a
 * burst from type() gives one wait however many keys it holds. The expected wording comes from the
 * shared test support.
 */
#include "cnf/questionnaire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cnf/cnf_test_support.h"
#include "console/scripted_key_source.h"
#include "failure/run_failure.h"

namespace quillset {
namespace {

using test::TemporaryBbs;

const std::vector<std::string>& explanationRows = test::cnfExplanation();
const std::vector<std::string>& prompts = test::cnfQuestions();

// Text-mode attribute bytes: the low four bits are the foreground, the next three the background
// and the top bit blinks. So 0x9E is blinking (0x80), blue behind (0x10) and yellow in front
// (0x0E).
constexpr std::uint8_t whiteOnBlack = 0x0F;
constexpr std::uint8_t whiteOnBlue = 0x1F;
constexpr std::uint8_t blackOnBlue = 0x10;
constexpr std::uint8_t magentaOnBlue = 0x1D;
constexpr std::uint8_t blinkingYellowOnBlue = 0x9E;

// rowText gives a row at its full width, so expected text is filled with blanks to match.
std::string padded(std::string text) {
  text.resize(TextScreen::columns, ' ');
  return text;
}

// Scripted keys that tell the test each time the program has to wait for the next burst:
// the moments the sysop sees the screen.
class WatchedKeys : public test::ScriptedKeySource {
 public:
  // Does nothing unless a test sets it, so awaitKey can call it without a check.
  std::function<void()> onWait = [] {};
  Key awaitKey() override {
    // Runs before the key is handed over, so the hook sees the screen without any effect of that
    // key.
    onWait();
    return test::ScriptedKeySource::awaitKey();
  }
};

class QuestionnaireTest : public ::testing::Test {
 protected:
  TextScreen screen;
  WatchedKeys keys;
  // Built from the two members above, so it has to be declared after them.
  Keyboard keyboard{screen, keys};

  // Compares the characters of the whole row, but the attribute only under the text itself; the
  // blanks after it may have another colour.
  void expectRow(int row, const std::string& text, std::uint8_t attribute) {
    EXPECT_EQ(screen.rowText(row), padded(text)) << "row " << row;
    for (int column = 1; column <= static_cast<int>(text.size()); ++column) {
      EXPECT_EQ(screen.cell(row, column).attribute, attribute)
          << "row " << row << " column " << column;
    }
  }
};

// One series of keys and its outcome; `explanations` is how many times the text is shown, one more
// than the keys that were neither Y nor N.
struct OfferCase {
  const char* what;
  std::vector<Key> keys;  // each pressed on its own
  bool accepted;
  int explanations;
};

void PrintTo(const OfferCase& c, std::ostream* out) {
  *out << c.what;
}

class OfferCnfFile : public QuestionnaireTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferCnfFile, AnswersOnYOrNAndRepeatsTheExplanationOnAnyOtherKey) {
  const OfferCase& c = GetParam();
  for (const Key& key : c.keys) keys.press(key);
  // A colour the function does not use itself, so that the cells it clears can be told from those
  // it writes.
  screen.setColour(14, 1);

  EXPECT_EQ(offerCnfFile(screen, keyboard), c.accepted);

  // No key may be left over: the function has to read up to the Y or N.
  EXPECT_TRUE(keys.exhausted());
  for (int time = 0; time < c.explanations; ++time) {
    for (int line = 0; line < 7; ++line) {
      // Each explanation takes seven rows, so the second one (time 1) starts at row 1 * 7 + 0 + 1
      // = 8.
      expectRow(time * 7 + line + 1, explanationRows[line], whiteOnBlack);
    }
  }
  // The screen was cleared before the colour changed, and nothing follows the explanations.
  int next = c.explanations * 7 + 1;
  EXPECT_EQ(screen.row(), next);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.rowText(next), padded(""));
  // This corner lies below any explanation printed here, so it shows the colour in force at the
  // clearing.
  EXPECT_EQ(screen.cell(25, 80).attribute, TextScreen::attributeFor(14, 1));
  EXPECT_EQ(screen.attribute(), whiteOnBlack);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OfferCnfFile,
    ::testing::Values(OfferCase{"Y", {"Y"}, true, 1}, OfferCase{"y", {"y"}, true, 1},
                      OfferCase{"N", {"N"}, false, 1}, OfferCase{"n", {"n"}, false, 1},
                      OfferCase{"letter then Y", {"x", "Y"}, true, 2},
                      OfferCase{"function key then n", {extendedKey(scan::f1), "n"}, false, 2},
                      // Ctrl+C is an ordinary key while waiting for one.
                      OfferCase{
                          "arrow, Ctrl+C, then y", {extendedKey(scan::up), "\x03", "y"}, true, 3},
                      // Only a to z change case.
                      OfferCase{"byte 0xA4 then Y", {"\xA4", "Y"}, true, 2},
                      // Shift+F6 reports the code of Y after its 0 byte: still no letter.
                      OfferCase{"extended code 89", {extendedKey('Y'), "N"}, false, 2}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST_F(QuestionnaireTest, RepeatedExplanationsScrollTheScreen) {
  // Four wrong keys and the Y make five explanations.
  for (int i = 0; i < 4; ++i) keys.press("?");
  keys.press("Y");
  ASSERT_TRUE(offerCnfFile(screen, keyboard));
  // Five explanations are 35 lines: the lines from the 24th on each scrolled the print area
  // once, so the last two empty rows are the last line and the row the next output takes.
  EXPECT_EQ(screen.scrollCount(), 12u);
  expectRow(22, explanationRows[5], whiteOnBlack);
  EXPECT_EQ(screen.rowText(23), padded(""));
  EXPECT_EQ(screen.rowText(24), padded(""));
  EXPECT_EQ(screen.row(), 24);
}

TEST_F(QuestionnaireTest, HubNameIsAskedBelowTheExplanationAndTakenAsTyped) {
  std::vector<std::string> seen;
  // Row 8 is the first one below the seven rows of explanation.
  keys.onWait = [&] { seen.push_back(screen.rowText(8)); };
  keys.press("Y");
  keys.type("  rivulet x \r");
  ASSERT_TRUE(offerCnfFile(screen, keyboard));

  EXPECT_EQ(askCnfHubName(screen, keyboard), "  rivulet x ");

  // One wait for the Y and one for the name, which was queued as a single burst; the second
  // snapshot is taken with the prompt shown and nothing typed yet.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], padded(test::cnfHubPrompt));
  for (int row = 1; row <= TextScreen::rows; ++row) {
    EXPECT_EQ(screen.rowText(row), padded("")) << row;
    // Column 40 stands for its row: the new colour must have been set before the clearing.
    EXPECT_EQ(screen.cell(row, 40).attribute, whiteOnBlack) << row;
  }
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(QuestionnaireTest, KeysTypedAheadAnswerTheQuestionAndTheHubName) {
  // One burst for both steps. It would fail if either function threw away waiting keys after the
  // y.
  keys.type("yRIVULET\r");
  ASSERT_TRUE(offerCnfFile(screen, keyboard));
  EXPECT_EQ(askCnfHubName(screen, keyboard), "RIVULET");
}

TEST_F(QuestionnaireTest, QuestionBoxCellsAndColours) {
  // Fills the print area first, so that a box cell left undrawn, or a cell outside the box
  // overwritten, shows up as a wrong character.
  for (int row = 1; row <= TextScreen::printRows; ++row) {
    screen.moveCursor(row, 1);
    screen.printText(std::string(80, 'x'));
  }
  drawQuestionBox(screen);

  // A run of equal cells in one row, with `first` and `last` both included. The spans marked x are
  // cells the box must leave alone, in the colour they were filled with.
  struct Span {
    int row, first, last;
    char character;
    std::uint8_t attribute;
  } spans[] = {
      {1, 1, 1, '\xDA', whiteOnBlue},
      {1, 2, 71, '\xC4', whiteOnBlue},
      {1, 72, 72, '\xBF', blackOnBlue},
      {2, 1, 1, '\xB3', whiteOnBlue},
      {2, 2, 71, ' ', blackOnBlue},
      {2, 72, 72, '\xB3', blackOnBlue},
      {3, 1, 1, '\xC0', whiteOnBlue},
      {3, 2, 71, '\xC4', blackOnBlue},
      {3, 72, 72, '\xD9', blackOnBlue},
      {1, 73, 80, 'x', 0x07},
      {2, 73, 80, 'x', 0x07},
      {3, 73, 80, 'x', 0x07},
      {4, 1, 80, 'x', 0x07},
  };
  for (const Span& span : spans) {
    for (int column = span.first; column <= span.last; ++column) {
      const Cell& cell = screen.cell(span.row, column);
      // char may be signed, and '\xDA' would then be a negative number that equals no cell.
      EXPECT_EQ(cell.character, static_cast<std::uint8_t>(span.character))
          << span.row << "," << column;
      EXPECT_EQ(cell.attribute, span.attribute) << span.row << "," << column;
    }
  }
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 3);
  EXPECT_EQ(screen.attribute(), magentaOnBlue);
}

// Row 2 of the box with `inside` from column 3 (67 columns up to 69), then the rest of the
// box's inside and its right edge.
std::string boxRow(const std::string& inside) {
  // The edge and a blank fill columns 1 and 2, so `inside` starts at column 3. Two more blanks at
  // 70 and 71 put the right edge in column 72.
  std::string row = "\xB3 " + inside;
  row.resize(69, ' ');
  return padded(row + "  \xB3");
}

TEST_F(QuestionnaireTest, EachQuestionStandsAloneInTheBoxAndTheClosingLineBlinks) {
  // All the answers differ, so two fields swapped in the questions table would be noticed.
  const std::vector<std::string> typed = {"C:\\JNET\\WORK", "C:\\SF",     "C:\\JNET\\IN",
                                          "C:\\JNET\\OUT",  "Pat Sample", "555-123-4567",
                                          "Sample Board",   "1",          "Anytown"};
  // The answer row as it stands at one wait, with the cursor's position.
  struct Seen {
    std::string row2;
    std::vector<std::uint8_t> attributes;  // columns 3-69
    int row, column;
  };
  std::vector<Seen> seen;
  keys.onWait = [&] {
    Seen s{screen.rowText(2), {}, screen.row(), screen.column()};
    for (int column = 3; column <= 69; ++column) {
      s.attributes.push_back(screen.cell(2, column).attribute);
    }
    seen.push_back(s);
  };
  // One burst for an answer and its Enter, so each question gives exactly one snapshot.
  for (const std::string& answer : typed) keys.type(answer + "\r");
  drawQuestionBox(screen);

  CnfAnswers answers = askCnfAnswers(screen, keyboard);

  EXPECT_EQ(answers.workDir, typed[0]);
  EXPECT_EQ(answers.sfPath, typed[1]);
  EXPECT_EQ(answers.qwkPath, typed[2]);
  EXPECT_EQ(answers.repPath, typed[3]);
  EXPECT_EQ(answers.sysopName, typed[4]);
  EXPECT_EQ(answers.bbsPhone, typed[5]);
  EXPECT_EQ(answers.bbsName, typed[6]);
  EXPECT_EQ(answers.bbsNode, typed[7]);
  EXPECT_EQ(answers.bbsLocation, typed[8]);

  // Must hold before the loop below indexes `seen` by question.
  ASSERT_EQ(seen.size(), prompts.size());
  for (std::size_t q = 0; q < prompts.size(); ++q) {
    SCOPED_TRACE("question " + std::to_string(q + 1));
    EXPECT_EQ(seen[q].row2, boxRow(prompts[q]));
    EXPECT_EQ(seen[q].row, 2);
    // The cursor waits right after the prompt: "BBS Name: " has 10 characters from column 3 on, so
    // it stands in column 13.
    EXPECT_EQ(seen[q].column, 3 + static_cast<int>(prompts[q].size()));
    for (std::size_t i = 0; i < prompts[q].size(); ++i) {
      EXPECT_EQ(seen[q].attributes[i], magentaOnBlue) << "column " << i + 3;
    }
    // After the first answer, the cleared rest of the line is in the questions' colour.
    if (q > 0) {
      // The last attribute is that of column 69. The first question is left out because the box
      // drew that cell in black on blue and no clearing has come yet.
      EXPECT_EQ(seen[q].attributes.back(), magentaOnBlue);
    }
  }

  const std::string& closing = test::allQuestionsDone;
  // 51 characters from column 3 end at column 53, the limit used by the two loops below.
  ASSERT_EQ(closing.size(), 51u);
  EXPECT_EQ(screen.rowText(2), boxRow(closing));
  for (int column = 3; column <= 53; ++column) {
    EXPECT_EQ(screen.cell(2, column).attribute, blinkingYellowOnBlue) << column;
  }
  // The blanks after the closing line come from clearing the last answer and keep that colour.
  for (int column = 54; column <= 69; ++column) {
    EXPECT_EQ(screen.cell(2, column).attribute, magentaOnBlue) << column;
  }
  // The closing line ends with a move to the next row, so the cursor rests on the box's lower
  // edge.
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.attribute(), blinkingYellowOnBlue);
}

TEST_F(QuestionnaireTest, ClearingTheAnswerLineLeavesTheEchoPastColumn69) {
  const std::string longAnswer(100, 'a');
  std::vector<std::pair<std::string, std::string>> seen;  // rows 2 and 3 at each wait
  keys.onWait = [&] { seen.emplace_back(screen.rowText(2), screen.rowText(3)); };
  keys.type(longAnswer + "\r");
  // Empty answers for the other eight questions, so that askCnfAnswers can finish.
  for (int q = 1; q < 9; ++q) keys.type("\r");
  drawQuestionBox(screen);

  CnfAnswers answers = askCnfAnswers(screen, keyboard);
  EXPECT_EQ(answers.workDir, longAnswer);

  ASSERT_GE(seen.size(), 2u);
  // The echo ran from right after the prompt to column 80, then on along row 3.
  const std::size_t onRow2 = 80 - (2 + prompts[0].size());
  const std::size_t onRow3 = longAnswer.size() - onRow2;
  std::string row2 = boxRow(prompts[1]);
  // Clearing stops at column 69, so the letters in columns 70 to 80 stay, the box's right edge
  // overwritten among them.
  row2.replace(69, 11, 11, 'a');
  std::string row3 = "\xC0" + std::string(70, '\xC4') + "\xD9";
  // 68 letters cover the left corner and most of the lower edge; its last three cells and the
  // right corner survive.
  row3.replace(0, onRow3, onRow3, 'a');
  EXPECT_EQ(seen[1].first, row2);
  EXPECT_EQ(seen[1].second, padded(row3));
}

TEST_F(QuestionnaireTest, AnswersAreKeptExactlyAsTyped) {
  // Every byte from 128 to 255 once, to show that no letter is converted on the way.
  std::string highBytes;
  for (int b = 128; b < 256; ++b) highBytes.push_back(static_cast<char>(b));
  // Blanks at the ends, quotes, commas, an empty line and control bytes must all come through: the
  // answer is neither trimmed, split at commas nor cut at byte 26.
  const std::vector<std::string> typed = {std::string(255, 'w'),
                                          "  a, \"quoted\" , b  ",
                                          highBytes,
                                          "",
                                          " ",
                                          "x,y",
                                          "'",
                                          "\x01\x1A",
                                          "end"};
  for (const std::string& answer : typed) keys.type(answer + "\r");
  drawQuestionBox(screen);

  CnfAnswers answers = askCnfAnswers(screen, keyboard);

  // Listed in the order asked, so that the whole list compares with `typed` at once.
  const std::vector<std::string> got = {answers.workDir, answers.sfPath,    answers.qwkPath,
                                        answers.repPath, answers.sysopName, answers.bbsPhone,
                                        answers.bbsName, answers.bbsNode,   answers.bbsLocation};
  EXPECT_EQ(got, typed);
}

}  // namespace
}  // namespace quillset
