/*
 * Turns the bytes a terminal sends into PC keys, either characters of code page 437 or extended
 * keys with a scan code. feed() drives a state machine that keeps its place between calls, so an
 * escape sequence or a UTF-8 character may arrive in pieces. Finished keys queue up for takeKey(),
 * while an expected cursor position answer goes to takeCursorReport(). A lone Escape looks like
 * the start of a sequence, so timeout() has to be called when no more bytes follow; it decides
 * what the unfinished input meant.
 */
#include "platform/key_decoder.h"

#include <array>
#include <vector>

#include "platform/cp437.h"

namespace quillset {

namespace {

constexpr std::uint8_t escapeByte = 0x1B;
// Parameter bytes kept for one sequence. A longer one is still read to its final byte but gives no
// key, so endless parameters cannot make the buffer grow.
constexpr std::size_t longestParameters = 32;

// Keys a terminal names by sequence, with their PC codes plain and with each modifier
// (0: that combination has no PC code and the key is dropped).
struct PcCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// The order matters: namedCodes is indexed by these values, and the function keys are reached by
// counting on from f1 and f6.
enum class Named {
  up,
  down,
  right,
  left,
  home,
  end,
  insert,
  del,
  pageUp,
  pageDown,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
};

// Counts from 0, so functionKey(0) is F1. The codes of F1 to F10 run on from one base per
// modifier. F11 and F12 lie elsewhere as pairs: functionKey(11) gives f11 + 1 plain, and shiftF11
// + 1, + 3 and + 5 for Shift, Ctrl and Alt.
constexpr PcCodes functionKey(int n) {
  // A PC reports Shift with an arrow or the editing block as the plain key.
  if (n < 10) {
    auto add = [n](std::uint8_t base) { return static_cast<std::uint8_t>(base + n); };
    return {add(scan::f1), add(scan::shiftF1), add(scan::ctrlF1), add(scan::altF1)};
  }
  auto add = [n](int base) { return static_cast<std::uint8_t>(base + (n - 10)); };
  return {add(scan::f11), add(scan::shiftF11), add(scan::shiftF11 + 2), add(scan::shiftF11 + 4)};
}

// One row per value of Named, in the same order; a key added there needs its row at the same place
// here.
constexpr std::array<PcCodes, 22> namedCodes = {{
    {scan::up, scan::up, 0, 0},
    {scan::down, scan::down, 0, 0},
    {scan::right, scan::right, scan::ctrlRight, 0},
    {scan::left, scan::left, scan::ctrlLeft, 0},
    {scan::home, scan::home, scan::ctrlHome, 0},
    {scan::end, scan::end, scan::ctrlEnd, 0},
    {scan::insert, scan::insert, 0, 0},
    {scan::del, scan::del, 0, 0},
    {scan::pageUp, scan::pageUp, scan::ctrlPageUp, 0},
    {scan::pageDown, scan::pageDown, scan::ctrlPageDown, 0},
    functionKey(0),
    functionKey(1),
    functionKey(2),
    functionKey(3),
    functionKey(4),
    functionKey(5),
    functionKey(6),
    functionKey(7),
    functionKey(8),
    functionKey(9),
    functionKey(10),
    functionKey(11),
}};

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta taken as Alt).
Modifiers modifiersFrom(int parameter) {
  // A missing parameter (0) and 1 both mean no modifier. For example 6 gives bits 5, which is
  // Shift and Ctrl. The mask 10 joins Alt (2) and Meta (8).
  int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// The BIOS looks at Alt first, then Ctrl, then Shift.
std::optional<Key> pcKey(Named key, Modifiers modifiers) {
  const PcCodes& codes = namedCodes[static_cast<std::size_t>(key)];
  std::uint8_t code = modifiers.alt     ? codes.alt
                      : modifiers.ctrl  ? codes.ctrl
                      : modifiers.shift ? codes.shift
                                        : codes.plain;
  // There is no falling back to another modifier or the plain key: Ctrl+Alt+Right looks only at
  // the Alt code, finds 0 and is dropped.
  if (code == 0) return std::nullopt;
  return extendedKey(code);
}

// Alt with the keys that have an Alt code: the letter's scan code, the top row's 120-131.
std::optional<std::uint8_t> altCode(std::uint8_t byte) {
  static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t rowStart[] = {scan::altQ, scan::altA, scan::altZ};
  // Alt with Shift and a letter gives the same code as Alt with the letter.
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    // Scan codes run on along a keyboard row, so the place in the row is the offset: "e" is at 2
    // in the first row, which makes altQ + 2.
    auto at = rows[r].find(static_cast<char>(byte));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(rowStart[r] + at);
  }
  static constexpr std::string_view topRow = "1234567890-=";
  auto at = topRow.find(static_cast<char>(byte));
  if (at != std::string_view::npos) return static_cast<std::uint8_t>(scan::alt1 + at);
  return std::nullopt;
}

// The numbers of "CSI 1;5~" and the like; a missing number is 0. Anything else than digits
// and ';' makes the sequence one no key uses.
std::optional<std::vector<int>> numbersOf(std::string_view parameters) {
  // Starting with one 0 means the result is never empty: "" gives {0}, ";5" gives {0, 5} and "1;5"
  // gives {1, 5}.
  std::vector<int> numbers(1, 0);
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& n = numbers.back();
      // Further digits are ignored once the number has reached 100000. It can't pass 999999, so
      // the int never overflows.
      if (n < 100000) n = n * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// The VT220 numbered keys ("CSI n ~").
std::optional<Named> tildeKey(int code) {
  switch (code) {
    case 1:
    case 7:
      return Named::home;
    case 4:
    case 8:
      return Named::end;
    case 2:
      return Named::insert;
    case 3:
      return Named::del;
    case 5:
      return Named::pageUp;
    case 6:
      return Named::pageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The numbering skips 16 and 22, hence separate runs: 15 is f1 + 4, F5, and 21 is f6 + 4,
      // F10.
      return static_cast<Named>(static_cast<int>(Named::f1) + code - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<Named>(static_cast<int>(Named::f6) + code - 17);
    case 23:
      return Named::f11;
    case 24:
      return Named::f12;
    default:
      return std::nullopt;
  }
}

// Final bytes shared by CSI and SS3: cursor keys, Home/End, F1-F4.
std::optional<Named> letterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return Named::up;
    case 'B':
      return Named::down;
    case 'C':
      return Named::right;
    case 'D':
      return Named::left;
    case 'H':
      return Named::home;
    case 'F':
      return Named::end;
    case 'P':
      return Named::f1;
    case 'Q':
      return Named::f2;
    // Also the final byte of a cursor report, which finishCsi() looks for before it asks here.
    case 'R':
      return Named::f3;
    case 'S':
      return Named::f4;
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case cursor finals (Shift after CSI, Ctrl after SS3).
std::optional<Named> rxvtArrow(std::uint8_t final) {
  switch (final) {
    case 'a':
      return Named::up;
    case 'b':
      return Named::down;
    case 'c':
      return Named::right;
    case 'd':
      return Named::left;
    default:
      return std::nullopt;
  }
}

// The numeric keypad in application mode.
std::optional<std::uint8_t> keypadCharacter(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return 13;
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
    // Counts bytes, not line feeds. While it runs, a line feed is read as a carriage return;
    // afterwards it stays character 10.
    if (translatedAhead_ > 0) {
      --translatedAhead_;
      if (byte == '\n') byte = '\r';
    }
    feedByte(byte);
  }
}

std::optional<Key> KeyDecoder::takeKey() {
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

// Hands a report out once. One that was not taken is replaced when the next arrives.
std::optional<CursorReport> KeyDecoder::takeCursorReport() {
  auto report = report_;
  report_.reset();
  return report;
}

// Settles a sequence that stopped halfway as the keys that could have been typed to produce it,
// then starts afresh. In the ground state nothing changes, and a UTF-8 character still missing
// bytes goes on waiting.
void KeyDecoder::timeout() {
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      push(characterKey(escapeByte));
      break;
    case State::csi:
      // ESC [ alone is Alt with a key that has no Alt code: Escape, then the key.
      if (parameters_.empty() && !overlong_) {
        push(characterKey(escapeByte));
        push(characterKey('['));
      }
      // Once parameters have come it was no typed key, and the fragment is dropped.
      break;
    case State::ss3:
      // ESC O alone is Alt+O. The letter is in altCode()'s first row, so the result always holds a
      // value.
      if (parameters_.empty() && !overlong_) push(extendedKey(*altCode('o')));
      break;
    case State::linuxFunction:
      push(characterKey(escapeByte));
      push(characterKey('['));
      push(characterKey('['));
      break;
  }
  state_ = State::ground;
}

void KeyDecoder::feedByte(std::uint8_t byte) {
  switch (state_) {
    case State::ground:
      ground(byte);
      return;
    case State::escape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::csi : State::ss3;
        parameters_.clear();
        overlong_ = false;
      } else if (byte == escapeByte) {
        // The first Escape was a key of its own. The state stays as it is, because the second may
        // still begin a sequence.
        push(characterKey(escapeByte));
      } else if (auto code = altCode(byte)) {
        push(extendedKey(*code));
        state_ = State::ground;
      } else {
        push(characterKey(escapeByte));
        state_ = State::ground;
        ground(byte);
      }
      return;
    case State::csi:
    case State::ss3: {
      bool csi = state_ == State::csi;
      // "[" also lies in the range of final bytes, so this test must come first, or ESC [ [ A (F1
      // on the Linux console) would end at the second bracket.
      if (csi && byte == '[' && parameters_.empty() && !overlong_) {
        state_ = State::linuxFunction;
      } else if (byte >= 0x20 && byte <= 0x3F && !(csi && byte == '$' && !parameters_.empty())) {
        if (parameters_.size() < longestParameters) {
          parameters_ += static_cast<char>(byte);
        } else {
          overlong_ = true;
        }
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::ground;
        if (!overlong_) csi ? finishCsi(byte) : finishSs3(byte);
      } else if (csi && byte == '$') {
        // "$" lies in the parameter range but ends rxvt's sequences for Shift, as in ESC [ 3 $ for
        // Shift+Delete. The condition for parameter bytes leaves it out once a parameter has been
        // read, so it arrives here.
        state_ = State::ground;
        if (!overlong_) finishCsi(byte);
      } else {
        // Not part of any sequence: the sequence so far is dropped, the byte is a key.
        state_ = State::ground;
        // The state has to be reset before this call: the byte may be an Escape, for which
        // ground() sets the state anew.
        ground(byte);
      }
      return;
    }
    case State::linuxFunction:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        // "A" to "E" are F1 to F5. Other printable bytes end the sequence without a key; control
        // bytes and those above 0x7E are read as new input.
        push(*pcKey(static_cast<Named>(static_cast<int>(Named::f1) + (byte - 'A')), {}));
      } else if (byte < 0x20 || byte > 0x7E) {
        ground(byte);
      }
      return;
  }
}

void KeyDecoder::ground(std::uint8_t byte) {
  // Comes before all other tests, since a byte following an unfinished character belongs to
  // utf8Byte() first, which returns it if it doesn't fit.
  if (utf8Left_ > 0) {
    utf8Byte(byte);
    return;
  }
  if (byte == escapeByte) {
    state_ = State::escape;
  } else if (byte == 0x00) {
    push(extendedKey(scan::ctrl2));  // what a terminal sends for Ctrl+2 (Ctrl+@)
  } else if (byte == 0x7F || byte == 0x08) {
    push(characterKey(8));
  } else if (byte < 0x80 || encoding_ == InputEncoding::cp437) {
    // In code page 437 a byte from 0x80 up is a whole character, so the UTF-8 branches below are
    // for the other encoding only.
    push(characterKey(byte));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    // The lead byte gives the top bits and the number of bytes to come. The minimum is the
    // smallest value that needs this length; utf8Byte() uses it to refuse longer spellings of
    // smaller values.
    utf8Value_ = byte & 0x1F;
    utf8Left_ = 1;
    utf8Minimum_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Value_ = byte & 0x0F;
    utf8Left_ = 2;
    utf8Minimum_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Value_ = byte & 0x07;
    utf8Left_ = 3;
    utf8Minimum_ = 0x10000;
  }
  // Any other byte is no valid start of a character and is ignored.
}

void KeyDecoder::utf8Byte(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    // Must be 0 before ground() is called, or ground() would pass the byte straight back here
    // without end.
    utf8Left_ = 0;  // the character broke off: it is dropped, the byte starts afresh
    ground(byte);
    return;
  }
  // Each byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 makes 0xE9, "é".
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  bool valid = utf8Value_ >= utf8Minimum_ && utf8Value_ <= 0x10FFFF &&
               !(utf8Value_ >= 0xD800 && utf8Value_ <= 0xDFFF);
  if (!valid) return;
  // A character that code page 437 lacks gives no key.
  if (auto character = cp437FromUnicode(utf8Value_)) push(characterKey(*character));
}

void KeyDecoder::finishCsi(std::uint8_t final) {
  std::string_view parameters = parameters_;
  if (!parameters.empty() && parameters.front() >= '<' && parameters.front() <= '?') {
    // A private marker: the terminal's device attributes, never a key.
    if (final == 'c') {
      attributesAnswered_ = true;
      // The answer ends the wait for a cursor report, so from here on ESC [ 1;5R is Ctrl+F3 again.
      expectingReport_ = false;
    }
    return;
  }
  auto numbers = numbersOf(parameters);
  if (!numbers) return;
  auto number = [&](std::size_t i) { return i < numbers->size() ? (*numbers)[i] : 0; };

  // ESC [ 1;5R can mean row 1, column 5 or Ctrl+F3. Only an expected report is read as a position,
  // and the flag is cleared so that the next one is a key.
  if (final == 'R' && expectingReport_ && numbers->size() == 2) {
    report_ = CursorReport{number(0), number(1)};
    expectingReport_ = false;
    return;
  }
  std::optional<Key> key;
  if (auto named = letterKey(final)) {
    // ESC [ 1;5C has 5 as its modifier parameter, bits 4, and gives Ctrl+Right. A first number
    // above 1 belongs to no key here.
    if (number(0) <= 1) key = pcKey(*named, modifiersFrom(number(1)));
  } else if (auto arrow = rxvtArrow(final)) {
    if (parameters.empty()) key = pcKey(*arrow, Modifiers{true, false, false});
  } else if (final == 'Z') {
    if (number(1) <= 1) key = extendedKey(scan::shiftTab);
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    // After "~" the modifiers are a second number; rxvt puts them in the final byte instead: "$"
    // Shift, "^" Ctrl, "@" both. ESC [ 5 ^ is thus Ctrl+PageUp, and a second number with such a
    // final makes the sequence no key.
    if (auto named = tildeKey(number(0))) {
      Modifiers modifiers = final == '~'   ? modifiersFrom(number(1))
                            : final == '$' ? Modifiers{true, false, false}
                            : final == '^' ? Modifiers{false, false, true}
                                           : Modifiers{true, false, true};
      if (final == '~' || numbers->size() == 1) key = pcKey(*named, modifiers);
    }
  }
  if (key) push(std::move(*key));
}

void KeyDecoder::finishSs3(std::uint8_t final) {
  auto numbers = numbersOf(parameters_);
  // The single number is 0 when there are no parameters, which means no modifier.
  if (!numbers || numbers->size() != 1) return;
  // Old terminals put the modifier parameter straight after SS3 ("ESC O 2 P").
  Modifiers modifiers = modifiersFrom((*numbers)[0]);
  std::optional<Key> key;
  if (auto named = letterKey(final)) {
    // For ESC O 2 P the parameter 2 gives bits 1, so the key is Shift+F1.
    key = pcKey(*named, modifiers);
  } else if (auto arrow = rxvtArrow(final)) {
    // ESC O c becomes Ctrl+Right, while ESC O a is dropped because Ctrl+Up has no PC code.
    if (parameters_.empty()) key = pcKey(*arrow, Modifiers{false, false, true});
  } else if (auto character = keypadCharacter(final)) {
    if (parameters_.empty()) key = characterKey(*character);
  }
  if (key) push(std::move(*key));
}

}  // namespace quillset
