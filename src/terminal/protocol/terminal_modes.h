#pragma once

#include <optional>
#include <string>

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
  bool operator==(const ModeAnswers&) const = default;
};

// The questions sent with the start-up query, before the cursor position and the device
// attributes, which every terminal answers last. The Linux virtual terminal takes the colour and
// style questions (strings) for text, so they are asked only with `askStrings`.
std::string modeQueries(bool askStrings);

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
