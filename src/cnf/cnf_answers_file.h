#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cnf/questionnaire.h"

namespace quillset {

// The nine answers as a file gives them, one a line in the order the questions are asked,
// each taken byte for byte as if typed: exactly nine lines, each ended by LF or CR LF (the CR
// is no part of the answer; a last line without an end counts), each at most as long as the
// line editor takes and holding no control byte it would not take as a character.
struct CnfAnswersReading {
  std::optional<CnfAnswers> answers;
  std::string problem;  // when there are no answers: what is wrong, naming the line
};

CnfAnswersReading readCnfAnswers(std::string_view bytes);

}  // namespace quillset
