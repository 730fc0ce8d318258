#pragma once

#include <cstddef>
#include <string>

#include "console/key_source.h"
#include "console/text_screen.h"

namespace quillset {

// Edits one line of at most 255 bytes, echoing it from the print position. Character keys are
// gathered in groups of up to 16 while more keys are already waiting, then put into the text at
// once (inserted or overwriting); a group that would pass 255 bytes is refused with a beep.
class LineEditor {
 public:
  static constexpr std::size_t maxLength = 255;
  static constexpr std::size_t maxPending = 16;

  LineEditor(TextScreen& screen, KeySource& source);

  // Runs until Enter; returns the text. Afterwards the print position is column 1 of the row
  // below the row on which the cursor stood when Enter was pressed (scrolling on row 24).
  // Throws BreakKey on Ctrl+C; lets InputExhausted through.
  std::string run();

  // State, for tests and invariant checks.
  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insertMode_; }

 private:
  TextScreen& screen_;
  KeySource& source_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insertMode_ = false;
  std::string pending_;
  int echoRow_;     // where the echo's first character stands (moves up when the area scrolls)
  int echoColumn_;
  std::uint64_t scrollsSeen_;
};

}  // namespace quillset
