#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/text_screen.h"

namespace quillset {

// The nine answers, each the typed line unchanged.
struct CnfAnswers {
  std::string workDir;
  std::string sfPath;
  std::string qwkPath;
  std::string repPath;
  std::string sysopName;
  std::string bbsPhone;
  std::string bbsName;
  std::string bbsNode;
  std::string bbsLocation;
};

// The nine answers' fields in the order the questions ask them.
std::array<std::string*, 9> answersInAskedOrder(CnfAnswers& answers);

// The explanation and the Y/N wait. True on Y; false on N (the run then ends, the
// explanation left on the screen).
bool offerCnfFile(TextScreen& screen, Keyboard& keyboard);

std::string askCnfHubName(TextScreen& screen, Keyboard& keyboard);

void drawQuestionBox(TextScreen& screen);
void clearAnswerLine(TextScreen& screen);
CnfAnswers askCnfAnswers(TextScreen& screen, Keyboard& keyboard);

}  // namespace quillset
