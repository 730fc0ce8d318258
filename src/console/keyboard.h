#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key.h"
#include "console/key_source.h"
#include "console/text_screen.h"

namespace quillset {

// All keyboard input of the program: line and numeric input through the line editor, and
// key polling. Prompts and echo go to the screen at the print position.
class Keyboard {
 public:
  Keyboard(TextScreen& screen, KeySource& source) : screen_(screen), source_(source) {}

  // Prints the prompt as given, edits one line, then moves to column 1 of the row below the
  // row the cursor stood on at Enter. Returns the text unchanged.
  // Throws BreakKey on Ctrl+C, RunFailure("Input past end") when redirected input runs out.
  std::string readLine(std::string_view prompt);

  // Prompt followed by "? "; asks again ("Redo from start", "Overflow") until accepted.
  std::int32_t readNumber(std::string_view prompt);

  // The next key or the empty key when none is waiting; keys without a PC code are passed
  // over as empty. Throws KeyPollInputEnded when redirected input has run out.
  Key pollKey();

  // Blocks (never spins) until pollKey would give a non-empty key, and returns it.
  Key waitKey();

  KeySource& source() { return source_; }

 private:
  TextScreen& screen_;
  KeySource& source_;
};

}  // namespace quillset
