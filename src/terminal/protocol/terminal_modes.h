#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillset {

// What the terminal said at start about the settings the program changes, so that every end
// can put them back as they were.
// nullopt wherever the terminal did not answer.
struct ModeAnswers {
  // Whether Alt sent Escape before the key (xterm's mode 1036).
  std::optional<bool> metaSendsEscape;
  // Whether the cursor keys and the keypad were in application mode (DEC modes 1 and 66).
  std::optional<bool> applicationCursorKeys;
  std::optional<bool> applicationKeypad;
  std::optional<bool> cursorVisible;
  // The cursor's style as DECSCUSR numbers it: shape and blink.
  std::optional<int> cursorStyle;
  // The cursor colour as the terminal named it.
  std::optional<std::string> cursorColour;
  // Asked again once the run had set them, the terminal did not show these set: what it said
  // at start is not to be believed, and the end leaves them as the run set them.
  bool cursorKeysKept = false;
  bool keypadKept = false;
  bool metaKept = false;
  bool operator==(const ModeAnswers&) const = default;
};

// The questions sent with the start-up query, before the cursor position and the device
// attributes, which every terminal answers last. The Linux virtual terminal takes the colour
// question (a string) for text, so it is asked only with `askStrings`.
std::string modeQueries(bool askStrings);
// What is asked once the device attributes tell the class of terminal (see
// ReplyParser::deviceClass), ended by the device attributes query again: the modes, unless
// the terminal claims a VT102 (those measured answer none, and some draw the questions as
// text), and the cursor style, a device control string, only from a VT220 or later. Empty
// when there is nothing to ask.
std::string laterQueries(int deviceClass);
// Whether laterQueries asks about the modes, so that they can be asked again once set.
bool asksModes(int deviceClass);
// The modes asked again after modesOn, ended by the device attributes query.
std::string modeChecks();

// The cursor style (a DECSCUSR number) a terminal of this TERM shows as shipped, for an end
// that never heard the terminal's own: 0, the terminal's default, where none is known.
int usualCursorStyle(std::string_view term);

// The modes for the program's run: cursor keys and keypad in application mode (so editing
// keys arrive in their full forms), Alt as Escape before the key, and a cursor colour that
// shows over black cells where the terminal told its own.
std::string modesOn(const ModeAnswers& answers);
// Puts back all that modesOn changed: as answered, else in the terminals' usual state.
std::string modesOff(const ModeAnswers& answers);

// A colour as a terminal answers it, if it is safe to send back: letters, digits and
// ":/#.,", at most 48 of them.
bool isPlainColourName(const std::string& name);

}  // namespace quillset
