#include "terminal/protocol/reply_parser.h"

#include <string>

#include "terminal/protocol/parameter_numbers.h"

namespace quillset {

void ReplyParser::privateSequence(std::string_view parameters, std::uint8_t final) {
  if (final == 'c') {
    attributes(parameters);
    return;
  }
  if (final == 'y' && expectingStrings() && parameters.ends_with('$')) modeAnswer(parameters);
}

bool ReplyParser::cursorReport(int row, int column) {
  if (!expectingReport_) return false;
  report_ = CursorReport{row, column};
  expectingReport_ = false;
  return true;
}

void ReplyParser::string(char introducer, std::string_view text) {
  if (introducer == 'P') {
    styleAnswer(text);
    return;
  }
  if (text.substr(0, 3) != "12;") return;
  std::string colour(text.substr(3));
  if (isPlainColourName(colour)) modeAnswers_.cursorColour = colour;
}

std::optional<CursorReport> ReplyParser::takeCursorReport() {
  auto report = report_;
  report_.reset();
  return report;
}

void ReplyParser::attributes(std::string_view parameters) {
  expectingReport_ = false;
  if (batchesOpen_ > 0) --batchesOpen_;
  if (deviceClass_ || !parameters.starts_with('?')) return;
  auto numbers = parameterNumbers(parameters.substr(1));
  if (numbers) deviceClass_ = numbers->front();
}

void ReplyParser::modeAnswer(std::string_view parameters) {
  // DECRQM's answer "? mode ; state $ y": 1 set, 2 reset, 3 always set, 4 always reset,
  // 0 unknown.
  auto numbers = parameterNumbers(parameters.substr(1, parameters.size() - 2));
  if (!numbers || numbers->size() != 2) return;
  int state = (*numbers)[1];
  bool known = state >= 1 && state <= 4;
  bool set = state == 1 || state == 3;
  // A second answer comes after the run set the mode: one that does not show it set means the
  // first cannot be believed either, and the end leaves the mode as the run set it.
  auto take = [&](int& answers, std::optional<bool>& found, bool& kept) {
    ++answers;
    if (answers == 1 && known) found = set;
    if (answers == 2 && found && !set) kept = true;
  };
  switch ((*numbers)[0]) {
    case 1:
      take(cursorKeysAnswers_, modeAnswers_.applicationCursorKeys, modeAnswers_.cursorKeysKept);
      break;
    case 25:
      if (known) modeAnswers_.cursorVisible = set;
      break;
    case 66:
      take(keypadAnswers_, modeAnswers_.applicationKeypad, modeAnswers_.keypadKept);
      break;
    case 1036:
      take(metaAnswers_, modeAnswers_.metaSendsEscape, modeAnswers_.metaKept);
      break;
    default:
      break;
  }
}

void ReplyParser::styleAnswer(std::string_view text) {
  // DECRQSS's answer "validity $ r setting": the validity digit's meaning was swapped in
  // older terminals, so the setting alone tells, a DECSCUSR number of one or two digits.
  if (text.size() < 4 || (text[0] != '0' && text[0] != '1') || text.substr(1, 2) != "$r") return;
  std::string_view setting = text.substr(3);
  if (!setting.ends_with(" q")) return;
  auto numbers = parameterNumbers(setting.substr(0, setting.size() - 2));
  if (setting.size() < 3 || setting.size() > 4 || !numbers || numbers->size() != 1) return;
  int style = (*numbers)[0];
  if (style >= 0 && style <= 6) modeAnswers_.cursorStyle = style;
}

}  // namespace quillset
