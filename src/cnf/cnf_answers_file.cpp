/*
 * Splits a buffer into lines, demands nine of them, checks each for length and control bytes, and
 * only then copies them into the answer fields. The first failed check returns a problem text
 * without answers. A caller therefore gets nine checked answers or none.
 */
#include "cnf/cnf_answers_file.h"

#include <array>
#include <cstdint>
#include <vector>

#include "console/line_editor.h"

namespace quillset {

namespace {

constexpr std::size_t answerCount = 9;

std::string hex(std::uint8_t byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

std::string lineProblem(std::size_t number, std::string_view line) {
  if (line.size() > LineEditor::maxLength) {
    return "line " + std::to_string(number) + " has " + std::to_string(line.size()) +
           " bytes, more than the " + std::to_string(LineEditor::maxLength) + " an answer may have";
  }
  for (char c : line) {
    auto byte = static_cast<std::uint8_t>(c);
    if (!typedAsCharacter(byte)) {
      return "line " + std::to_string(number) + " holds the control byte " + hex(byte) +
             ", which cannot be typed into an answer";
    }
  }
  return {};
}

}  // namespace

CnfAnswersReading readCnfAnswers(std::string_view bytes) {
  std::vector<std::string_view> lines;
  // A final LF leaves start at the buffer's size and ends the loop, so "a\n" is one line and
  // "a\n\n" is two.
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
    // A CR counts as part of the end only right before an LF; elsewhere it stays and fails the
    // byte check.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  CnfAnswersReading reading;
  if (lines.size() != answerCount) {
    reading.problem = "holds " + std::to_string(lines.size()) +
                      (lines.size() == 1 ? " line" : " lines") + ", not the 9 answers, one a line";
    return reading;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::string problem = lineProblem(i + 1, lines[i]); !problem.empty()) {
      reading.problem = problem;
      return reading;
    }
  }
  CnfAnswers answers;
  // The pointers lead into answers, so the fields are filled before it is moved out.
  std::array<std::string*, answerCount> fields = answersInAskedOrder(answers);
  for (std::size_t i = 0; i < answerCount; ++i) *fields[i] = std::string(lines[i]);
  reading.answers = std::move(answers);
  return reading;
}

}  // namespace quillset
