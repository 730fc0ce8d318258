#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_source.h"
#include "console/text_screen.h"

namespace quillset {

// Prints text as one flow of characters from the print position, continuing on the next row
// after column 80. Unlike printText it never moves a text that does not fit to a new row first:
// prompts and the echo continue right where the print position is.
void printFlowing(TextScreen& screen, std::string_view text);

// The byte, as a key, goes into the line as a character (every byte from 32 up, and the few
// control bytes the editor has no use for); the others edit, beep or are ignored.
bool typedAsCharacter(std::uint8_t byte);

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
  // Throws BreakKey on Ctrl+C; lets KeySourceExhausted through.
  std::string run();

  // State, for tests and invariant checks.
  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insertMode_; }

 private:
  // A screen place of the echo; column 81 is the place just after a character in column 80.
  struct Place {
    int row;
    int column;
  };

  Key awaitKeyShowingCursor();
  // Returns true when the key was Enter.
  bool carryOut(const Key& key);
  void putPending();
  void put(const std::string& group);
  void erase(std::size_t from, std::size_t count);
  void echoFrom(std::size_t from, std::size_t oldLength);
  void followScrolls();
  Place placeOfIndex(std::size_t index) const;
  Place cursorPlace() const;
  void moveTo(Place place);
  void finish();

  TextScreen& screen_;
  KeySource& source_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insertMode_ = false;
  std::string pending_;
  int echoRow_;  // where the echo's first character stands (moves up when the area scrolls)
  int echoColumn_;
  std::uint64_t scrollsSeen_;
};

}  // namespace quillset
