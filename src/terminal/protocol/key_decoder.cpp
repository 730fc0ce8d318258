#include "terminal/protocol/key_decoder.h"

#include <array>
#include <vector>

#include "console/cp437.h"
#include "terminal/protocol/parameter_numbers.h"
#include "text/letter_case.h"

namespace quillset {

namespace {

constexpr std::uint8_t escapeByte = 0x1B;
constexpr std::size_t longestParameters = 32;
constexpr std::size_t longestOsc = 64;

// The columns of the PC's key table. The BIOS looks at Alt first, then Ctrl, then Shift, so
// of several modifiers the highest column counts.
enum Column : std::uint8_t { plain, shift, ctrl, alt };
constexpr Column strongest(Column a, Column b) {
  return a > b ? a : b;
}

// The PC codes of a key in each column; 0: that combination has no PC code.
using PcCodes = std::array<std::uint8_t, 4>;

// A PC reports Shift with an arrow or the editing block as the plain key.
constexpr PcCodes upCodes = {scan::up, scan::up, 0, 0};
constexpr PcCodes downCodes = {scan::down, scan::down, 0, 0};
constexpr PcCodes rightCodes = {scan::right, scan::right, scan::ctrlRight, 0};
constexpr PcCodes leftCodes = {scan::left, scan::left, scan::ctrlLeft, 0};
constexpr PcCodes homeCodes = {scan::home, scan::home, scan::ctrlHome, 0};
constexpr PcCodes endCodes = {scan::end, scan::end, scan::ctrlEnd, 0};
constexpr PcCodes insertCodes = {scan::insert, scan::insert, 0, 0};
constexpr PcCodes deleteCodes = {scan::del, scan::del, 0, 0};
constexpr PcCodes pageUpCodes = {scan::pageUp, scan::pageUp, scan::ctrlPageUp, 0};
constexpr PcCodes pageDownCodes = {scan::pageDown, scan::pageDown, scan::ctrlPageDown, 0};
constexpr PcCodes backTabCodes = {scan::shiftTab, scan::shiftTab, 0, 0};
constexpr PcCodes f1Codes = {59, 84, 94, 104};
constexpr PcCodes f2Codes = {60, 85, 95, 105};
constexpr PcCodes f3Codes = {61, 86, 96, 106};
constexpr PcCodes f4Codes = {62, 87, 97, 107};
constexpr PcCodes f5Codes = {63, 88, 98, 108};
constexpr PcCodes f6Codes = {64, 89, 99, 109};
constexpr PcCodes f7Codes = {65, 90, 100, 110};
constexpr PcCodes f8Codes = {66, 91, 101, 111};
constexpr PcCodes f9Codes = {67, 92, 102, 112};
constexpr PcCodes f10Codes = {68, 93, 103, 113};
constexpr PcCodes f11Codes = {scan::f11, 135, 137, 139};
constexpr PcCodes f12Codes = {scan::f12, 136, 138, 140};

// The final byte of "CSI [1;m] X" and "SS3 [m] X".
struct FinalKey {
  char final;
  const PcCodes* codes;
};
constexpr FinalKey finalKeys[] = {
    {'A', &upCodes},   {'B', &downCodes}, {'C', &rightCodes},   {'D', &leftCodes},
    {'H', &homeCodes}, {'F', &endCodes},  {'P', &f1Codes},      {'Q', &f2Codes},
    {'R', &f3Codes},   {'S', &f4Codes},   {'Z', &backTabCodes},
};

// rxvt's lower-case cursor finals: Shift after CSI, Ctrl after SS3.
struct RxvtArrow {
  char final;
  const PcCodes* codes;
};
constexpr RxvtArrow rxvtArrows[] = {
    {'a', &upCodes}, {'b', &downCodes}, {'c', &rightCodes}, {'d', &leftCodes}};

// The numbered keys, "CSI n ~"; rxvt numbers Shift+F3 to Shift+F10 on from 25.
struct NumberedKey {
  int number;
  const PcCodes* codes;
  Column column;
};
constexpr NumberedKey numberedKeys[] = {
    {1, &homeCodes, plain}, {2, &insertCodes, plain}, {3, &deleteCodes, plain},
    {4, &endCodes, plain},  {5, &pageUpCodes, plain}, {6, &pageDownCodes, plain},
    {7, &homeCodes, plain}, {8, &endCodes, plain},    {11, &f1Codes, plain},
    {12, &f2Codes, plain},  {13, &f3Codes, plain},    {14, &f4Codes, plain},
    {15, &f5Codes, plain},  {17, &f6Codes, plain},    {18, &f7Codes, plain},
    {19, &f8Codes, plain},  {20, &f9Codes, plain},    {21, &f10Codes, plain},
    {23, &f11Codes, plain}, {24, &f12Codes, plain},   {25, &f3Codes, shift},
    {26, &f4Codes, shift},  {28, &f5Codes, shift},    {29, &f6Codes, shift},
    {31, &f7Codes, shift},  {32, &f8Codes, shift},    {33, &f9Codes, shift},
    {34, &f10Codes, shift},
};

// The final after a key number: xterm's '~' takes the modifier parameter, rxvt's finals
// carry their modifiers in themselves.
struct NumberedFinal {
  char final;
  bool modifierParameter;
  Column column;
};
constexpr NumberedFinal numberedFinals[] = {
    {'~', true, plain}, {'$', false, shift}, {'^', false, ctrl}, {'@', false, ctrl}};

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta taken as Alt); missing
// it is 0, plain too.
constexpr Column modifierColumns[] = {plain, plain, shift, alt, alt, ctrl, ctrl, alt, alt,
                                      alt,   alt,   alt,   alt, alt, alt,  alt,  alt};

// The Linux virtual terminal's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
constexpr const PcCodes* linuxFunctionKeys[] = {&f1Codes, &f2Codes, &f3Codes, &f4Codes, &f5Codes};

// The numeric keypad in application mode sends SS3 and these finals. Num Lock on, the
// terminals send the digits themselves; these forms come with Num Lock off, where the PC's
// keypad gives its editing keys (rxvt-unicode sends "SS3 w" for keypad Home, st "SS3 x" for
// keypad Up). The signs and Enter are the same either way.
constexpr PcCodes noCodes = {0, 0, 0, 0};
struct KeypadKey {
  char final;
  char character;  // 0: an editing key
  const PcCodes* codes;
};
constexpr KeypadKey keypadKeys[] = {
    {'p', 0, &insertCodes},   {'q', 0, &endCodes},    {'r', 0, &downCodes},
    {'s', 0, &pageDownCodes}, {'t', 0, &leftCodes},   {'u', 0, &noCodes},
    {'v', 0, &rightCodes},    {'w', 0, &homeCodes},   {'x', 0, &upCodes},
    {'y', 0, &pageUpCodes},   {'n', 0, &deleteCodes}, {'M', 13, nullptr},
    {'j', '*', nullptr},      {'k', '+', nullptr},    {'l', ',', nullptr},
    {'m', '-', nullptr},      {'o', '/', nullptr},    {'X', '=', nullptr},
};

// Alt with a character: the letters' scan codes, the top row's 120-131; 0 for none.
constexpr std::array<std::uint8_t, 128> altCodes = [] {
  std::array<std::uint8_t, 128> codes{};
  struct Row {
    std::string_view keys;
    std::uint8_t first;
  };
  constexpr Row rows[] = {{"qwertyuiop", scan::altQ},
                          {"asdfghjkl", scan::altA},
                          {"zxcvbnm", scan::altZ},
                          {"1234567890-=", scan::alt1}};
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      auto code = static_cast<std::uint8_t>(row.first + i);
      char key = row.keys[i];
      codes[static_cast<std::uint8_t>(key)] = code;
      if (isSmallLetter(key)) codes[static_cast<std::uint8_t>(upperCased(key))] = code;
    }
  }
  return codes;
}();

template <typename Entry, std::size_t n, typename Match>
const Entry* find(const Entry (&table)[n], Match match) {
  for (const Entry& entry : table)
    if (match(entry)) return &entry;
  return nullptr;
}

std::optional<Column> columnOfParameter(int parameter) {
  if (parameter < 0 || parameter >= static_cast<int>(std::size(modifierColumns)))
    return std::nullopt;
  return modifierColumns[parameter];
}

bool isPrivateMarker(char c) {
  return c >= '<' && c <= '?';
}

}  // namespace

// One key press as decoded: the key, and what it is with Alt when an Escape came before it.
struct KeyDecoder::Press {
  std::optional<Key> key;
  std::optional<Key> withAlt;

  static Press none() { return {}; }
  static Press character(std::uint8_t c) { return {characterKey(c), std::nullopt}; }
  static Press of(const PcCodes& codes, Column column) {
    Press press;
    if (codes[column] != 0) press.key = extendedKey(codes[column]);
    if (codes[alt] != 0) press.withAlt = extendedKey(codes[alt]);
    return press;
  }
};

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<std::uint8_t>(c);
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

void KeyDecoder::push(const Press& press) {
  if (escapeBefore_ && press.withAlt) {
    escapeBefore_ = false;
    push(*press.withAlt);
    return;
  }
  pushEscapeBefore();
  if (press.key) push(*press.key);
}

void KeyDecoder::pushEscapeBefore() {
  if (!escapeBefore_) return;
  escapeBefore_ = false;
  push(characterKey(escapeByte));
}

void KeyDecoder::timeout() {
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      pushEscapeBefore();
      push(characterKey(escapeByte));
      break;
    case State::csi:
      pushEscapeBefore();
      // ESC [ alone is Alt with a key that has no Alt code: Escape, then the key.
      if (parameters_.empty() && !overlong_) {
        push(characterKey(escapeByte));
        push(characterKey('['));
      }
      break;
    case State::ss3:
      pushEscapeBefore();
      if (parameters_.empty() && !overlong_) push(extendedKey(altCodes['o']));
      break;
    case State::linuxFunction:
      pushEscapeBefore();
      push(characterKey(escapeByte));
      push(characterKey('['));
      push(characterKey('['));
      break;
    case State::osc:
    case State::oscEscape: {
      // Answers come in one piece: this was Alt+] or Alt+P and the keys typed after it.
      bool escapeLast = state_ == State::oscEscape;
      std::string typed = std::move(parameters_);
      parameters_.clear();
      state_ = State::ground;
      auto introducer = static_cast<std::uint8_t>(stringIntroducer_);
      if (altCodes[introducer] != 0) {
        push(extendedKey(altCodes[introducer]));
      } else {
        push(characterKey(escapeByte));
        push(characterKey(introducer));
      }
      for (char c : typed) ground(static_cast<std::uint8_t>(c));
      if (escapeLast) push(characterKey(escapeByte));
      break;
    }
  }
  escapeBefore_ = false;
  state_ = State::ground;
}

void KeyDecoder::feedByte(std::uint8_t byte) {
  switch (state_) {
    case State::ground:
      ground(byte);
      return;
    case State::escape:
      escape(byte);
      return;
    case State::csi:
    case State::ss3:
      sequence(byte);
      return;
    case State::linuxFunction:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        push(Press::of(*linuxFunctionKeys[byte - 'A'], plain));
      } else {
        pushEscapeBefore();
        if (byte < 0x20 || byte > 0x7E) ground(byte);
      }
      return;
    case State::osc:
    case State::oscEscape:
      osc(byte);
      return;
  }
}

void KeyDecoder::escape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::csi : State::ss3;
    parameters_.clear();
    overlong_ = false;
  } else if ((byte == ']' || byte == 'P') && replies_.expectingStrings()) {
    pushEscapeBefore();
    state_ = State::osc;
    stringIntroducer_ = static_cast<char>(byte);
    parameters_.clear();
    overlong_ = false;
  } else if (byte == escapeByte) {
    pushEscapeBefore();
    escapeBefore_ = true;
  } else {
    pushEscapeBefore();
    state_ = State::ground;
    if (byte < 0x80 && altCodes[byte] != 0) {
      push(extendedKey(altCodes[byte]));
    } else {
      push(characterKey(escapeByte));
      ground(byte);
    }
  }
}

void KeyDecoder::sequence(std::uint8_t byte) {
  bool csi = state_ == State::csi;
  bool empty = parameters_.empty() && !overlong_;
  // rxvt ends its Shift forms with '$', which is an intermediate byte in answers.
  bool dollarFinal = csi && byte == '$' && !parameters_.empty() && !isPrivateMarker(parameters_[0]);
  if (csi && byte == '[' && empty) {
    state_ = State::linuxFunction;
  } else if (byte >= 0x20 && byte <= 0x3F && !dollarFinal) {
    if (parameters_.size() < longestParameters) {
      parameters_ += static_cast<char>(byte);
    } else {
      overlong_ = true;
    }
  } else if ((byte >= 0x40 && byte <= 0x7E) || dollarFinal) {
    state_ = State::ground;
    if (overlong_) {
      pushEscapeBefore();
    } else if (csi) {
      finishCsi(byte);
    } else {
      finishSs3(byte);
    }
  } else {
    // Not part of any sequence: the sequence so far is dropped, the byte is a key.
    state_ = State::ground;
    pushEscapeBefore();
    ground(byte);
  }
}

void KeyDecoder::osc(std::uint8_t byte) {
  if (state_ == State::oscEscape) {
    state_ = State::ground;
    if (byte == '\\') {
      finishOsc();
    } else {
      state_ = State::escape;  // a new sequence: the broken one is dropped
      escape(byte);
    }
    return;
  }
  if (byte == '\a') {
    state_ = State::ground;
    finishOsc();
  } else if (byte == escapeByte) {
    state_ = State::oscEscape;
  } else if (parameters_.size() < longestOsc) {
    parameters_ += static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::finishOsc() {
  if (!overlong_) replies_.string(stringIntroducer_, parameters_);
}

void KeyDecoder::ground(std::uint8_t byte) {
  if (utf8Left_ > 0) {
    utf8Byte(byte);
    return;
  }
  if (byte == escapeByte) {
    state_ = State::escape;
    escapeBefore_ = false;
  } else if (byte == 0x00) {
    push(extendedKey(scan::ctrl2));  // what a terminal sends for Ctrl+2 (Ctrl+@)
  } else if (byte == 0x7F || byte == 0x08) {
    push(characterKey(8));
  } else if (byte < 0x80 || encoding_ == InputEncoding::cp437) {
    push(characterKey(byte));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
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
    utf8Left_ = 0;  // the character broke off: it is dropped, the byte starts afresh
    ground(byte);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
  if (--utf8Left_ > 0) return;
  bool valid = utf8Value_ >= utf8Minimum_ && utf8Value_ <= 0x10FFFF &&
               !(utf8Value_ >= 0xD800 && utf8Value_ <= 0xDFFF);
  if (!valid) return;
  if (auto character = cp437FromUnicode(utf8Value_)) push(characterKey(*character));
}

void KeyDecoder::finishCsi(std::uint8_t final) {
  std::string_view parameters = parameters_;
  if (!parameters.empty() && isPrivateMarker(parameters.front())) {
    escapeBefore_ = false;  // an answer, never a key
    replies_.privateSequence(parameters, final);
    return;
  }
  auto numbers = parameterNumbers(parameters);
  if (!numbers) {
    pushEscapeBefore();
    return;
  }
  auto number = [&](std::size_t i) { return i < numbers->size() ? (*numbers)[i] : 0; };

  if (final == 'R' && !escapeBefore_ && numbers->size() == 2 &&
      replies_.cursorReport(number(0), number(1)))
    return;
  Press press = Press::none();
  if (auto* key = find(finalKeys, [&](const FinalKey& k) { return k.final == final; })) {
    auto column = columnOfParameter(number(1));
    if (number(0) <= 1 && column) press = Press::of(*key->codes, *column);
  } else if (auto* arrow = find(rxvtArrows, [&](const RxvtArrow& k) { return k.final == final; })) {
    if (parameters.empty()) press = Press::of(*arrow->codes, shift);
  } else if (auto* form =
                 find(numberedFinals, [&](const NumberedFinal& f) { return f.final == final; })) {
    auto* key = find(numberedKeys, [&](const NumberedKey& k) { return k.number == number(0); });
    auto column = form->modifierParameter ? columnOfParameter(number(1))
                                          : std::optional<Column>(form->column);
    bool fits = form->modifierParameter || numbers->size() == 1;
    if (key && column && fits) press = Press::of(*key->codes, strongest(key->column, *column));
  }
  push(press);
}

void KeyDecoder::finishSs3(std::uint8_t final) {
  auto numbers = parameterNumbers(parameters_);
  if (!numbers || numbers->size() != 1) {
    pushEscapeBefore();
    return;
  }
  // Old terminals put the modifier parameter straight after SS3 ("ESC O 2 P").
  auto column = columnOfParameter((*numbers)[0]);
  bool bare = parameters_.empty();
  Press press = Press::none();
  if (auto* key = find(finalKeys, [&](const FinalKey& k) { return k.final == final; })) {
    if (column) press = Press::of(*key->codes, *column);
  } else if (auto* arrow = find(rxvtArrows, [&](const RxvtArrow& k) { return k.final == final; })) {
    if (bare) press = Press::of(*arrow->codes, ctrl);
  } else if (auto* pad = find(keypadKeys, [&](const KeypadKey& k) { return k.final == final; })) {
    if (bare && pad->codes != nullptr) press = Press::of(*pad->codes, plain);
    if (bare && pad->codes == nullptr)
      press = Press::character(static_cast<std::uint8_t>(pad->character));
  }
  push(press);
}

}  // namespace quillset
