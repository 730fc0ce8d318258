/*
 * Reads lines, numbers and single keys from a KeySource, showing prompts and messages on a
 * TextScreen. Line input runs through LineEditor and reports the end of input as a RunFailure;
 * polling and waiting for a key filter out unreported keys and turn the same end into
 * KeyPollInputEnded.
 */
#include "console/keyboard.h"

#include <string>

#include "console/input_ends.h"
#include "console/line_editor.h"
#include "console/number_reader.h"
#include "failure/run_failure.h"

namespace quillset {

namespace {

constexpr std::string_view numberPromptEnd = "? ";
constexpr std::string_view redoText = "Redo from start";
constexpr std::string_view overflowText = "Overflow";

bool inRange(std::uint8_t code, int first, int last) {
  return code >= first && code <= last;
}

// The extended keys of the PC keyboard that a poll reports; any other is no key at all.
bool isReportedExtended(std::uint8_t code) {
  // The gaps between ranges matter: home to pageUp is 71 to 73, so 74, 76 and 78 are refused. The
  // span from shiftF1 to altF1 + 9 covers 84 to 113 in one go, as the Shift, Ctrl and Alt groups
  // adjoin.
  return code == scan::ctrl2 || code == scan::shiftTab ||
         inRange(code, scan::altQ, scan::altQ + 9) || inRange(code, scan::altA, scan::altA + 8) ||
         inRange(code, scan::altZ, scan::altZ + 6) || inRange(code, scan::f1, scan::f1 + 9) ||
         inRange(code, scan::home, scan::pageUp) || code == scan::left || code == scan::right ||
         inRange(code, scan::end, scan::del) || inRange(code, scan::shiftF1, scan::altF1 + 9) ||
         inRange(code, scan::ctrlPrintScreen, scan::ctrlHome) ||
         inRange(code, scan::alt1, scan::alt1 + 11) || code == scan::ctrlPageUp ||
         inRange(code, scan::f11, scan::shiftF11 + 5);
}

bool isReported(const Key& key) {
  if (key.size() == 1) return true;
  return key.size() == 2 && key[0] == '\0' && isReportedExtended(keyCode(key));
}

std::string editLine(TextScreen& screen, KeySource& source) {
  try {
    return LineEditor(screen, source).run();
  } catch (const KeySourceExhausted&) {
    throw RunFailure(failure::inputPastEnd, {Operation::readingKeyboardLine}, {},
                     Condition::inputEnded);
  }
}

}  // namespace

std::string Keyboard::readLine(std::string_view prompt) {
  printFlowing(screen_, prompt);
  return editLine(screen_, source_);
}

std::int32_t Keyboard::readNumber(std::string_view prompt) {
  for (;;) {
    printFlowing(screen_, prompt);
    printFlowing(screen_, numberPromptEnd);
    NumberAnswer answer = readNumberAnswer(editLine(screen_, source_));
    if (answer.status == NumberStatus::accepted) return answer.value;
    // A refused answer starts over with the whole prompt; an overflow prints its own line before
    // the redo line.
    screen_.printLine();
    if (answer.status == NumberStatus::overflow) screen_.printLine(overflowText);
    screen_.printLine(redoText);
  }
}

Key Keyboard::pollKey() {
  try {
    std::optional<Key> key = source_.nextKey();
    // An unreported key is used up and looks the same as no key; the source is not asked again
    // until the next poll.
    if (!key || !isReported(*key)) return Key{};
    return *key;
  } catch (const KeySourceExhausted&) {
    throw KeyPollInputEnded{};
  }
}

Key Keyboard::waitKey() {
  for (;;) {
    Key key;
    try {
      key = source_.awaitKey();
    } catch (const KeySourceExhausted&) {
      throw KeyPollInputEnded{};
    }
    // Unlike in pollKey, an unreported or empty key does not end the call.
    if (isReported(key)) return key;
  }
}

}  // namespace quillset
