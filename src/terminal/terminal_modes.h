#pragma once

#include <optional>
#include <string>

namespace quillset {

// What the terminal said at start about the settings the program changes, so that every end
// can put them back as they were.
struct ModeAnswers {
  // Whether Alt sent Escape before the key (xterm's mode 1036); nullopt: no answer.
  std::optional<bool> metaSendsEscape;
  // The cursor colour as the terminal named it; nullopt: it did not say.
  std::optional<std::string> cursorColour;
};

// The questions sent with the start-up query, before the cursor position and the device
// attributes, which every terminal answers last. The Linux console takes the colour query for
// text, so it is not asked there.
std::string modeQueries(bool askCursorColour);

// The modes for the program's run: cursor keys and keypad in application mode (so editing
// keys arrive in their full forms), Alt as Escape before the key, and a cursor colour that
// shows over black cells where the terminal told its own.
std::string modesOn(const ModeAnswers& answers);
// Puts back all that modesOn changed.
std::string modesOff(const ModeAnswers& answers);

// A colour as a terminal answers it, if it is safe to send back: letters, digits and
// ":/#.,", at most 48 of them.
bool isPlainColourName(const std::string& name);

}  // namespace quillset
