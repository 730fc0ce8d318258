/*
 * Runs the keyed dialogue for a new .cnf: an offer answered with Y or N, the hub's name, then a
 * series of questions in a box at the top of the screen. The questions table drives both
 * askCnfAnswers and answersInAskedOrder, so its order is the order of asking everywhere.
 * drawQuestionBox has to come before askCnfAnswers, which prompts wherever the cursor stands and
 * itself only clears the answer line.
 */
#include "cnf/questionnaire.h"

#include <array>
#include <string>

#include "text/letter_case.h"

namespace quillset {

namespace {

constexpr std::array<std::string_view, 7> explanation = {
    "Please note that this may take up to 5 minutes depending on how many",
    "Different message areas you have on your BBS",
    "",
    "This program also allows you, if you use JNet, to automatically create",
    "a .CNF file for your specific hub with very little questions. This way",
    "is much faster than manually doing it. Do you wish to make a .CNF file?",
    "",
};

constexpr std::string_view hubNamePrompt =
    "Please enter your Hubs name (LANTERN, OAKSHADE, RIVULET): ";
constexpr std::string_view closingLine = "             OK, That's all the questions for now! ";

// Pairs a prompt with the CnfAnswers member its answer goes to, so one loop can fill them all.
struct Question {
  std::string_view prompt;
  std::string CnfAnswers::*field;
};

constexpr std::array<Question, 9> questions = {{
    {"Enter your JNet work directory (e.g. E:\\TMP): ", &CnfAnswers::workDir},
    {"Enter your spitfire home directory (e.g. D:\\SF): ", &CnfAnswers::sfPath},
    {"Enter the Path where .QWK 's will be received: ", &CnfAnswers::qwkPath},
    {"Enter the Path where .REP 's will be created: ", &CnfAnswers::repPath},
    {"What is your name? (the sysops name): ", &CnfAnswers::sysopName},
    {"BBS Phone Number: ", &CnfAnswers::bbsPhone},
    {"BBS Name: ", &CnfAnswers::bbsName},
    {"BBS Node Number: ", &CnfAnswers::bbsNode},
    {"BBS Location (City): ", &CnfAnswers::bbsLocation},
}};

// The box: 72 columns over rows 1-3; its inside is 70 columns wide.
constexpr int boxInside = 70;
constexpr int answerRow = 2;
constexpr int answerColumn = 3;
// From column 3 this reaches column 69, leaving columns 70 and 71 and the right edge at 72 alone.
constexpr int answerBlanks = 67;

// A key of several bytes, such as a function key, passes unchanged and so cannot match Y or N.
Key inCapitals(Key key) {
  if (key.size() == 1) key[0] = upperCased(key[0]);
  return key;
}

}  // namespace

// The pointers lead into `answers`, which must outlive them. The array type also ties the table's
// length to nine: another number of questions does not compile.
std::array<std::string*, 9> answersInAskedOrder(CnfAnswers& answers) {
  std::array<std::string*, questions.size()> fields{};
  for (std::size_t i = 0; i < questions.size(); ++i) fields[i] = &(answers.*questions[i].field);
  return fields;
}

bool offerCnfFile(TextScreen& screen, Keyboard& keyboard) {
  screen.clearScreen();
  // Set after the clearing, so the cleared cells keep the earlier colour.
  screen.setColour(colour::brightWhiteOnBlack);
  for (;;) {
    for (std::string_view line : explanation) screen.printLine(line);
    Key key = inCapitals(keyboard.waitKey());
    if (key == "N") return false;
    if (key == "Y") return true;
  }
}

std::string askCnfHubName(TextScreen& screen, Keyboard& keyboard) {
  std::string name = keyboard.readLine(hubNamePrompt);
  // Here the colour comes first, so that the clearing fills the screen with it.
  screen.setColour(colour::brightWhiteOnBlack);
  screen.clearScreen();
  return name;
}

void drawQuestionBox(TextScreen& screen) {
  const std::string edge(boxInside, glyph::horizontal);
  screen.moveCursor(1, 1);
  screen.setColour(colour::brightWhiteOnBlue);
  screen.printLine(glyph::topLeft + edge);
  screen.printLine(std::string(1, glyph::vertical));
  screen.printLine(std::string(1, glyph::bottomLeft));
  // The left and top edges are already drawn in white; the right edge, inside and bottom follow in
  // black. Printing 70 blanks from column 2 puts the edge after them in column 72.
  screen.moveCursor(1, 72);
  screen.setColour(colour::blackOnBlue);
  screen.printLine(std::string(1, glyph::topRight));
  screen.moveCursor(2, 2);
  screen.printLine(std::string(boxInside, ' ') + glyph::vertical);
  screen.moveCursor(3, 2);
  screen.printLine(edge + glyph::bottomRight);
  screen.setColour(colour::lightMagentaOnBlue);
  screen.moveCursor(answerRow, answerColumn);
}

void clearAnswerLine(TextScreen& screen) {
  screen.moveCursor(answerRow, answerColumn);
  screen.setColour(colour::lightMagentaOnBlue);
  screen.printLine(std::string(answerBlanks, ' '));
  // printLine left the cursor on the next row, so it has to go back for the next prompt.
  screen.moveCursor(answerRow, answerColumn);
}

CnfAnswers askCnfAnswers(TextScreen& screen, Keyboard& keyboard) {
  CnfAnswers answers;
  for (const Question& question : questions) {
    answers.*question.field = keyboard.readLine(question.prompt);
    clearAnswerLine(screen);
  }
  screen.setColour(colour::blinkingYellowOnBlue);
  // Lands on the line cleared after the last answer.
  screen.printLine(closingLine);
  return answers;
}

}  // namespace quillset
