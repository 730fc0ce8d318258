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
  // in (an OSC or DCS string is one only then: Alt+] and Alt+P send their first two bytes).
  // Every batch of questions ends with the device attributes query, which a terminal answers
  // after all others: its answer ends that batch's expectation; the first cursor report ends
  // that part of it.
  void expect() {
    expectingReport_ = true;
    ++batchesOpen_;
  }
  // A batch of questions without the cursor position, whose answers may come in while the
  // run goes on.
  void expectMore() { ++batchesOpen_; }
  bool expectingStrings() const { return batchesOpen_ > 0; }

  // A control sequence with a private marker ("CSI ? ..."): an answer, never a key.
  void privateSequence(std::string_view parameters, std::uint8_t final);
  // "CSI row ; column R": false when no report is expected, so the bytes are a key.
  bool cursorReport(int row, int column);
  // An OSC (introducer ']') or DCS ('P') string, its text without the introducer and end.
  void string(char introducer, std::string_view text);

  std::optional<CursorReport> takeCursorReport();
  // Every batch asked so far is answered.
  bool attributesAnswered() const { return batchesOpen_ == 0; }
  // The first number of the first device attributes answer, the class of terminal it claims:
  // 1 a VT100, 6 a VT102, 62 to 65 a VT220 to VT520 (which parse device control strings).
  std::optional<int> deviceClass() const { return deviceClass_; }
  const ModeAnswers& modeAnswers() const { return modeAnswers_; }

 private:
  void modeAnswer(std::string_view parameters);
  void attributes(std::string_view parameters);
  void styleAnswer(std::string_view text);

  bool expectingReport_ = false;
  int batchesOpen_ = 0;
  std::optional<CursorReport> report_;
  std::optional<int> deviceClass_;
  // How many answers each mode the run changes has had: the first tells the mode as found,
  // the second (asked after setting it) whether the terminal tells the truth about it.
  int cursorKeysAnswers_ = 0;
  int keypadAnswers_ = 0;
  int metaAnswers_ = 0;
  ModeAnswers modeAnswers_;
};

}  // namespace quillset
