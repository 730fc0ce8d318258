#include "terminal/protocol/terminal_modes.h"

namespace quillset {

namespace {

constexpr const char* applicationKeys = "\x1b[?1h\x1b=";
// Set and reset, never xterm's save and restore pair: a terminal that drops the '?' takes
// "CSI 1036 r" for a scroll region and homes the cursor over the last screen.
constexpr const char* metaOn = "\x1b[?1036h";
constexpr const char* metaOff = "\x1b[?1036l";
// The PC's light grey, the colour of most of the program's text.
constexpr const char* visibleCursor = "\x1b]12;rgb:aaaa/aaaa/aaaa\a";
constexpr std::size_t longestColourName = 48;
constexpr const char* attributesQuery = "\x1b[c";
constexpr int vt102 = 6;
constexpr int vt220 = 62;

// Measured on the terminals that never tell their cursor style. The others (xterm, mlterm,
// kitty, xfce4-terminal) answer the question, and an end that heard the answer sends it back.
struct UsualStyle {
  std::string_view termPrefix;
  int style;
};
constexpr UsualStyle usualStyles[] = {
    {"rxvt", 2},  // rxvt-unicode: a steady block
};

}  // namespace

std::string modeQueries(bool askStrings) {
  return askStrings ? "\x1b]12;?\a" : "";
}

bool asksModes(int deviceClass) {
  return deviceClass != vt102;
}

std::string laterQueries(int deviceClass) {
  std::string out;
  if (asksModes(deviceClass)) out += "\x1b[?1036$p\x1b[?1$p\x1b[?66$p\x1b[?25$p";
  if (deviceClass >= vt220) out += "\x1bP$q q\x1b\\";
  if (!out.empty()) out += attributesQuery;
  return out;
}

std::string modeChecks() {
  return std::string("\x1b[?1036$p\x1b[?1$p\x1b[?66$p") + attributesQuery;
}

int usualCursorStyle(std::string_view term) {
  for (const UsualStyle& usual : usualStyles)
    if (term.starts_with(usual.termPrefix)) return usual.style;
  return 0;
}

std::string modesOn(const ModeAnswers& answers) {
  std::string out = applicationKeys;
  out += metaOn;
  if (answers.cursorColour) out += visibleCursor;
  return out;
}

std::string modesOff(const ModeAnswers& answers) {
  std::string out;
  if (!answers.cursorKeysKept)
    out += answers.applicationCursorKeys.value_or(false) ? "\x1b[?1h" : "\x1b[?1l";
  if (!answers.keypadKept) out += answers.applicationKeypad.value_or(false) ? "\x1b=" : "\x1b>";
  if (!answers.metaKept) out += answers.metaSendsEscape.value_or(false) ? metaOn : metaOff;
  if (answers.cursorColour) out += "\x1b]12;" + *answers.cursorColour + '\a';
  return out;
}

bool isPlainColourName(const std::string& name) {
  if (name.empty() || name.size() > longestColourName) return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != ':' && c != '/' && c != '#' && c != '.' && c != ',') return false;
  }
  return true;
}

}  // namespace quillset
