/*
 * Turns a stream of keys into one edited line and keeps its echo on the screen in step. run
 * fetches keys and carryOut sorts them: characters collect in pending_, while an editing key first
 * has that group put into text_ and then acts on the result. Changes to the text go through put or
 * erase, which alter text_ first and then let echoFrom repaint from the first changed index.
 * Screen places are computed from where the echo began, so followScrolls must correct that row
 * after each echo.
 */
#include "console/line_editor.h"

#include <algorithm>
#include <optional>

#include "console/input_ends.h"
#include "console/key.h"

namespace quillset {

namespace {

enum class Action {
  none,
  character,
  enter,
  backspace,
  deleteUnder,
  left,
  right,
  home,
  end,
  wordLeft,
  wordRight,
  deleteToEnd,
  eraseAll,
  tab,
  toggleInsert,
  insertOff,
  // Has no effect of its own but still closes the group of characters before it, whereas none
  // leaves the group open.
  quiet,
  beep,
  breakKey,
};

bool inRange(std::uint8_t code, std::uint8_t first, std::uint8_t last) {
  return code >= first && code <= last;
}

Action extendedAction(std::uint8_t code) {
  switch (code) {
    case scan::home:
      return Action::home;
    case scan::end:
      return Action::end;
    case scan::left:
      return Action::left;
    case scan::right:
      return Action::right;
    case scan::insert:
      return Action::toggleInsert;
    case scan::del:
      return Action::deleteUnder;
    case scan::ctrlLeft:
      return Action::wordLeft;
    case scan::ctrlRight:
      return Action::wordRight;
    case scan::ctrlEnd:
      return Action::deleteToEnd;
    case scan::f11:
    case scan::f12:
      return Action::quiet;
    case scan::up:
    case scan::down:
    case scan::pageUp:
    case scan::pageDown:
    case scan::ctrlHome:
    case scan::ctrlPageUp:
    case scan::ctrlPageDown:
    case scan::ctrlPrintScreen:
    case scan::shiftTab:
    case scan::ctrl2:
      return Action::beep;
    default:
      break;
  }
  if (inRange(code, scan::f1, scan::f1 + 9)) return Action::quiet;
  // Both ends of a range count, so + 9 covers ten codes. A code outside these ranges and the cases
  // above is dropped as none.
  if (inRange(code, scan::altQ, scan::altQ + 9) || inRange(code, scan::altA, scan::altA + 8) ||
      inRange(code, scan::altZ, scan::altZ + 6) || inRange(code, scan::alt1, scan::alt1 + 11) ||
      inRange(code, scan::shiftF1, scan::altF1 + 9) ||
      inRange(code, scan::shiftF11, scan::shiftF11 + 5)) {
    return Action::beep;
  }
  return Action::none;
}

// Callers pass only codes below 32; a larger one would fall into the default and count as a
// character.
Action controlAction(std::uint8_t code) {
  switch (code) {
    case 0:
      return Action::none;  // only redirected input delivers a lone 0
    case 2:
      return Action::wordLeft;
    case 3:
      return Action::breakKey;
    case 5:
      return Action::deleteToEnd;
    case 6:
      return Action::wordRight;
    case 7:
    case 12:
    case 30:
    case 31:
      return Action::beep;
    case 8:
      return Action::backspace;
    case 9:
      return Action::tab;
    case 10:
      return Action::insertOff;
    case 11:
      return Action::home;
    case 13:
      return Action::enter;
    case 14:
      return Action::end;
    case 18:
      return Action::toggleInsert;
    case 20:
      return Action::quiet;
    case 21:
    case 27:
      return Action::eraseAll;
    case 28:
      return Action::right;
    case 29:
      return Action::left;
    default:
      return Action::character;  // 1, 4, 15-17, 19, 22-26
  }
}

// An extended key is two bytes with a leading 0, so a lone 0 byte goes to controlAction instead.
// The empty key and other lengths do nothing.
Action actionOf(const Key& key) {
  if (key.size() == 2 && key[0] == '\0') return extendedAction(keyCode(key));
  if (key.size() != 1) return Action::none;
  std::uint8_t code = keyCode(key);
  return code >= 32 ? Action::character : controlAction(code);
}

}  // namespace

// Asks the same table the editor uses, so the two cannot disagree about a control byte.
bool typedAsCharacter(std::uint8_t byte) {
  return byte >= 32 || controlAction(byte) == Action::character;
}

namespace {

// Only ASCII letters and digits count, whatever the locale; bytes from 128 up separate words.
bool isWordCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits an attribute byte into the arguments of setColour, with bit 7 passed as 16 on top of the
// foreground. For example 158 gives foreground 14 + 16 = 30 and background 1.
void setAttribute(TextScreen& screen, std::uint8_t attribute) {
  screen.setColour((attribute & 15) | ((attribute & 128) != 0 ? 16 : 0), (attribute >> 4) & 7);
}

}  // namespace

void printFlowing(TextScreen& screen, std::string_view text) {
  // Each piece fits the rest of its row, so the screen's fit rule never applies; from column
  // 81 a piece starts by ending the row, exactly as the next character would.
  while (!text.empty()) {
    // In column 75 the room is 6, so "Hub name: " is printed as "Hub na" and then "me: ".
    int room = std::min(TextScreen::columns, TextScreen::columns - screen.column() + 1);
    // In column 81 the room is 0; without this the piece would be empty and the loop would never
    // end.
    if (room <= 0) room = TextScreen::columns;
    std::size_t length = std::min(static_cast<std::size_t>(room), text.size());
    screen.printText(text.substr(0, length));
    text.remove_prefix(length);
  }
}

// The echo starts wherever the print position is now, so a prompt has to be printed before the
// editor is constructed.
LineEditor::LineEditor(TextScreen& screen, KeySource& source)
    : screen_(screen),
      source_(source),
      echoRow_(screen.row()),
      echoColumn_(screen.column()),
      scrollsSeen_(screen.scrollCount()) {}

std::string LineEditor::run() {
  for (;;) {
    // While keys are already waiting the loop neither echoes a partial group nor shows the cursor,
    // which is what lets a paste go in by groups.
    std::optional<Key> waiting = source_.nextKey();
    Key key;
    if (waiting) {
      key = std::move(*waiting);
    } else {
      // The line must be up to date on the screen before the editor blocks for the next key.
      putPending();
      key = awaitKeyShowingCursor();
    }
    if (carryOut(key)) break;
  }
  finish();
  return text_;
}

Key LineEditor::awaitKeyShowingCursor() {
  moveTo(cursorPlace());
  screen_.showCursor(insertMode_ ? CursorShape::block : CursorShape::underline);
  Key key;
  try {
    key = source_.awaitKey();
  } catch (...) {
    // When the input runs out awaitKey throws, and the cursor must not stay visible after that.
    screen_.hideCursor();
    throw;
  }
  screen_.hideCursor();
  return key;
}

bool LineEditor::carryOut(const Key& key) {
  Action action = actionOf(key);
  switch (action) {
    case Action::none:
      return false;
    case Action::character:
      pending_ += key[0];
      // A paste of 260 bytes into an empty line puts 15 groups, 240 bytes; the 16th would make 256
      // and is refused, and the last 4 bytes still fit.
      if (pending_.size() >= maxPending) putPending();
      return false;
    case Action::breakKey:
      // Like every editing key it comes after the characters typed before it; the break
      // sequence then writes its text where the cursor stands.
      putPending();
      moveTo(cursorPlace());
      throw BreakKey{};
    default:
      break;
  }
  // Editing keys work on text_ and cursor_, so earlier characters must be in place first: "abc",
  // Home, X in one burst gives "Xbc".
  putPending();
  switch (action) {
    case Action::enter:
      insertMode_ = false;
      return true;
    case Action::backspace:
      if (cursor_ > 0) {
        --cursor_;
        erase(cursor_, 1);
      } else {
        // At the start of the line Backspace deletes the character under the cursor; with no text
        // the count is 0 and erase returns at once.
        erase(0, std::min<std::size_t>(1, text_.size()));
      }
      break;
    case Action::deleteUnder:
      if (cursor_ < text_.size()) erase(cursor_, 1);
      break;
    case Action::left:
      insertMode_ = false;
      if (cursor_ > 0) --cursor_;
      break;
    case Action::right:
      insertMode_ = false;
      if (cursor_ < text_.size()) {
        ++cursor_;
      } else {
        // At the end of the text Right types a blank, which put refuses with a beep when the line
        // is full.
        put(" ");
      }
      break;
    case Action::home:
      insertMode_ = false;
      cursor_ = 0;
      break;
    case Action::end:
      insertMode_ = false;
      cursor_ = text_.size();
      break;
    case Action::wordLeft:
      // Skipping separators before the word lands on a word's first character: in "foo, bar9 baz"
      // the cursor goes from 13 to 10, then 5, then 0.
      insertMode_ = false;
      while (cursor_ > 0 && !isWordCharacter(text_[cursor_ - 1])) --cursor_;
      while (cursor_ > 0 && isWordCharacter(text_[cursor_ - 1])) --cursor_;
      break;
    case Action::wordRight:
      insertMode_ = false;
      while (cursor_ < text_.size() && isWordCharacter(text_[cursor_])) ++cursor_;
      while (cursor_ < text_.size() && !isWordCharacter(text_[cursor_])) ++cursor_;
      break;
    case Action::deleteToEnd:
      insertMode_ = false;
      erase(cursor_, text_.size() - cursor_);
      break;
    case Action::eraseAll:
      insertMode_ = false;
      cursor_ = 0;
      erase(0, text_.size());
      break;
    case Action::tab:
      // Stops are counted from the start of the text, not from the screen column: cursor 3 gives 5
      // blanks, cursor 8 gives 8. In overwrite mode they replace characters.
      put(std::string(8 - cursor_ % 8, ' '));
      break;
    case Action::toggleInsert:
      insertMode_ = !insertMode_;
      break;
    case Action::insertOff:
      insertMode_ = false;
      break;
    case Action::beep:
      screen_.soundBell();
      break;
    default:
      break;
  }
  return false;
}

void LineEditor::putPending() {
  if (pending_.empty()) return;
  std::string group;
  // Empties pending_ before put runs, so a refused group is dropped and not tried again.
  group.swap(pending_);
  put(group);
}

void LineEditor::put(const std::string& group) {
  const std::size_t oldLength = text_.size();
  // Overwriting may run past the end: "XYZ" at index 1 of "abc" needs max(3, 4) = 4 bytes,
  // replaces two characters and gives "aXYZ".
  const std::size_t newLength =
      insertMode_ ? oldLength + group.size() : std::max(oldLength, cursor_ + group.size());
  if (newLength > maxLength) {
    screen_.soundBell();
    return;
  }
  if (insertMode_) {
    text_.insert(cursor_, group);
  } else {
    text_.replace(cursor_, std::min(group.size(), oldLength - cursor_), group);
  }
  // Uses cursor_ before it advances, because the first changed character stands there.
  echoFrom(cursor_, oldLength);
  cursor_ += group.size();
}

// Leaves cursor_ alone, so callers move it themselves. The start index must not lie beyond the end
// of the text.
void LineEditor::erase(std::size_t from, std::size_t count) {
  if (count == 0) return;
  const std::size_t oldLength = text_.size();
  text_.erase(from, count);
  echoFrom(from, oldLength);
}

void LineEditor::echoFrom(std::size_t from, std::size_t oldLength) {
  std::string out = text_.substr(from);
  // Blanks cover the cells the shorter text no longer reaches: deleting one of 8 characters at
  // index 0 prints 7 characters and one blank.
  if (oldLength > text_.size()) out.append(oldLength - text_.size(), ' ');
  if (out.empty()) return;
  moveTo(placeOfIndex(from));
  printFlowing(screen_, out);
  followScrolls();
}

void LineEditor::followScrolls() {
  const std::uint64_t now = screen_.scrollCount();
  echoRow_ -= static_cast<int>(now - scrollsSeen_);
  scrollsSeen_ = now;
}

// Counts cells from the top left of the screen. With the echo starting at row 5, column 76, index
// 5 has offset 320 + 75 + 5 = 400, which is row 6, column 1.
LineEditor::Place LineEditor::placeOfIndex(std::size_t index) const {
  const long long offset = static_cast<long long>(echoRow_ - 1) * TextScreen::columns +
                           (echoColumn_ - 1) + static_cast<long long>(index);
  long long row = offset / TextScreen::columns;
  long long column = offset % TextScreen::columns;
  // Division rounds toward zero, so a place above row 1 has a negative remainder and is moved back
  // into the row before.
  if (column < 0) {
    column += TextScreen::columns;
    --row;
  }
  return Place{static_cast<int>(row + 1), static_cast<int>(column + 1)};
}

LineEditor::Place LineEditor::cursorPlace() const {
  if (cursor_ < text_.size()) return placeOfIndex(cursor_);
  // May be column 81 after a prompt that fills its row; placeOfIndex would already give the next
  // row.
  if (text_.empty()) return Place{echoRow_, echoColumn_};
  // Right after the last character, which keeps a full last row from counting as two.
  Place last = placeOfIndex(text_.size() - 1);
  return Place{last.row, last.column + 1};
}

void LineEditor::moveTo(Place place) {
  // Just below the print area is the place after its last cell.
  if (place.row > TextScreen::printRows)
    place = Place{TextScreen::printRows, TextScreen::columns + 1};
  place.row = std::max(place.row, 1);
  // Also spares the reprinting below when the print position already stands in column 81.
  if (screen_.row() == place.row && screen_.column() == place.column) return;
  if (place.column <= TextScreen::columns) {
    screen_.moveCursor(place.row, place.column);
    return;
  }
  // The print position can reach column 81 only by printing column 80, so that cell is
  // printed again as it stands.
  const Cell cell = screen_.cell(place.row, TextScreen::columns);
  const std::uint8_t colour = screen_.attribute();
  setAttribute(screen_, cell.attribute);
  screen_.moveCursor(place.row, TextScreen::columns);
  screen_.printText(std::string(1, static_cast<char>(cell.character)));
  // Printing the cell needed its own colours; later output must go on in the colour set before.
  setAttribute(screen_, colour);
}

void LineEditor::finish() {
  Place place = cursorPlace();
  // Starting from column 1 makes printLine leave the cursor's row just once, even when the cursor
  // stood in column 81.
  screen_.moveCursor(std::clamp(place.row, 1, static_cast<int>(TextScreen::printRows)), 1);
  screen_.printLine();
}

}  // namespace quillset
