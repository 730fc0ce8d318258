#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "terminal/protocol/terminal_modes.h"

namespace quillset {

struct CursorReport {
  int row;
  int column;
};

// What the terminal's answers to the start-up query say: where its cursor is, its modes,
// cursor style and colour, and that its device attributes came. The key decoder tells the
// answers from the keys by their form and hands them over here. Pure, as the decoder is.
class ReplyParser {
 public:
  // While expected, "CSI row ; column R" is the answer to the cursor position query (the
  // same bytes are Shift/Ctrl/Alt+F3 otherwise), and the answers about the modes are taken
  // in (an OSC or DCS string is one only then: Alt+] and Alt+P send their first two bytes). The
  // device attributes answer, which a terminal sends after all others, ends the expectation; the
  // first cursor report ends that part of it.
  void expect() {
    expectingReport_ = expectingStrings_ = true;
    attributesAnswered_ = false;
  }
  bool expectingStrings() const { return expectingStrings_; }

  // A control sequence with a private marker ("CSI ? ..."): an answer, never a key.
  void privateSequence(std::string_view parameters, std::uint8_t final);
  // "CSI row ; column R": false when no report is expected, so the bytes are a key.
  bool cursorReport(int row, int column);
  // An OSC (introducer ']') or DCS ('P') string, its text without the introducer and end.
  void string(char introducer, std::string_view text);

  std::optional<CursorReport> takeCursorReport();
  bool attributesAnswered() const { return attributesAnswered_; }
  const ModeAnswers& modeAnswers() const { return modeAnswers_; }

 private:
  void modeAnswer(std::string_view parameters);
  void styleAnswer(std::string_view text);

  bool expectingReport_ = false;
  bool expectingStrings_ = false;
  std::optional<CursorReport> report_;
  bool attributesAnswered_ = false;
  ModeAnswers modeAnswers_;
};

}  // namespace quillset
