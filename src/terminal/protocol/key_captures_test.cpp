// What real terminals send for the PC's keys, captured by tools/capture-terminal-keys: each
// press gives exactly the PC key, or nothing where the PC has no code for it, and never two
// keys. The presses where a terminal falls short are listed here as they are in the manual
// page, so a change either way shows.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/protocol/key_decoder.h"

namespace quillset {
namespace {

std::vector<Key> decoded(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  decoder.timeout();
  std::vector<Key> keys;
  while (auto key = decoder.takeKey()) keys.push_back(*key);
  return keys;
}

Key ch(int code) {
  return characterKey(static_cast<std::uint8_t>(code));
}
Key ext(int code) {
  return extendedKey(static_cast<std::uint8_t>(code));
}

// The PC key for a press written "modifier+key" as xdotool names it; nullopt: the PC has no
// code for it.
std::optional<Key> pcKey(const std::string& press) {
  std::string modifier;
  std::string key = press;
  if (auto plus = press.find('+'); plus != std::string::npos) {
    modifier = press.substr(0, plus);
    key = press.substr(plus + 1);
  }
  int column = modifier.empty() ? 0 : modifier == "shift" ? 1 : modifier == "ctrl" ? 2 : 3;
  auto pick = [column](std::optional<Key> plain, std::optional<Key> shift, std::optional<Key> ctrl,
                       std::optional<Key> alt) {
    std::optional<Key> columns[] = {plain, shift, ctrl, alt};
    return columns[column];
  };
  const std::optional<Key> none;
  if (key.size() > 1 && key[0] == 'F') {
    int n = std::stoi(key.substr(1));
    if (n <= 10) return pick(ext(58 + n), ext(83 + n), ext(93 + n), ext(103 + n));
    return pick(ext(133 + n - 11), ext(135 + n - 11), ext(137 + n - 11), ext(139 + n - 11));
  }
  // Shift with the editing keys gives the plain key.
  static const std::map<std::string, std::pair<int, int>> editing = {
      {"Home", {71, 119}},  {"Up", {72, 0}},     {"Prior", {73, 132}}, {"Left", {75, 115}},
      {"Right", {77, 116}}, {"End", {79, 117}},  {"Down", {80, 0}},    {"Next", {81, 118}},
      {"Insert", {82, 0}},  {"Delete", {83, 0}},
  };
  if (auto found = editing.find(key); found != editing.end()) {
    auto [plain, ctrl] = found->second;
    return pick(ext(plain), ext(plain), ctrl ? std::optional<Key>(ext(ctrl)) : none, none);
  }
  if (key == "Print") return pick(none, none, ext(114), none);
  if (key == "Tab") return pick(ch(9), ext(15), none, none);
  if (key == "Return") return pick(ch(13), ch(13), ch(10), none);
  if (key == "BackSpace") return pick(ch(8), ch(8), ch(127), none);
  if (key == "Escape") return pick(ch(27), ch(27), ch(27), none);
  if (key == "minus") return pick(ch('-'), ch('_'), ch(31), ext(130));
  if (key == "equal") return pick(ch('='), ch('+'), none, ext(131));
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
    static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first[] = {16, 30, 44};
    int scan = 0;
    for (int r = 0; r < 3; ++r)
      if (auto at = rows[r].find(key[0]); at != std::string::npos)
        scan = first[r] + static_cast<int>(at);
    return pick(ch(key[0]), ch(key[0] - 'a' + 'A'), ch(key[0] - 'a' + 1), ext(scan));
  }
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    int index = key[0] == '0' ? 9 : key[0] - '1';
    const std::string shifted = "!@#$%^&*()";
    std::optional<Key> ctrl = key == "2"   ? std::optional<Key>(ext(3))
                              : key == "6" ? std::optional<Key>(ch(30))
                                           : none;
    return pick(ch(key[0]), ch(shifted[index]), ctrl, ext(120 + index));
  }
  ADD_FAILURE() << "no PC key for " << press;
  return none;
}

struct Capture {
  std::string version;
  std::vector<std::pair<std::string, std::string>> presses;  // name, bytes
};

Capture readCapture(const std::string& terminal) {
  std::ifstream in(std::string(QUILLSET_KEY_CAPTURES) + "/" + terminal + ".txt");
  Capture capture;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (capture.version.empty()) capture.version = line.substr(2);
      continue;
    }
    auto tab = line.find('\t');
    std::istringstream hex(line.substr(tab + 1));
    std::string bytes;
    for (unsigned value; hex >> std::hex >> value;) bytes += static_cast<char>(value);
    capture.presses.emplace_back(line.substr(0, tab), bytes);
  }
  return capture;
}

// Presses that do not give their PC key, by what they give instead.
struct Shortfalls {
  std::set<std::string> nothing;     // the terminal keeps it or sends nothing
  std::set<std::string> anotherKey;  // it arrives as another key, where the PC has one or none
  std::set<std::string> twoKeys;     // Escape, then the key
};

// Every key of the PC's table, as the capture tool presses them.
std::vector<std::string> allPresses() {
  std::istringstream keys(
      "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Home Up Prior Left Right End Down Next Insert "
      "Delete Print Tab Return BackSpace Escape a b c d e f g h i j k l m n o p q r s t u v w x "
      "y z 1 2 3 4 5 6 7 8 9 0 minus equal");
  std::vector<std::string> presses;
  for (std::string key; keys >> key;)
    for (const char* modifier : {"", "shift+", "ctrl+", "alt+"}) presses.push_back(modifier + key);
  return presses;
}

Shortfalls shortfallsOf(const Capture& capture) {
  Shortfalls found;
  std::set<std::string> captured;
  for (const auto& press : capture.presses) captured.insert(press.first);
  // A key the tool did not press, since the terminal takes it for a command of its own,
  // gives the program nothing.
  for (const std::string& press : allPresses())
    if (captured.count(press) == 0) found.nothing.insert(press);
  for (const auto& [press, bytes] : capture.presses) {
    std::vector<Key> keys = decoded(bytes);
    std::optional<Key> wanted = pcKey(press);
    if (wanted ? keys == std::vector<Key>{*wanted} : keys.empty()) continue;
    if (keys.empty()) {
      found.nothing.insert(press);
    } else if (keys.size() > 1) {
      found.twoKeys.insert(press);
    } else {
      found.anotherKey.insert(press);
    }
  }
  return found;
}

std::string joined(const std::set<std::string>& presses) {
  std::string text;
  for (const auto& press : presses) text += (text.empty() ? "" : " ") + press;
  return text;
}

std::set<std::string> operator+(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

std::set<std::string> operator-(std::set<std::string> a, const std::set<std::string>& b) {
  for (const auto& press : b) a.erase(press);
  return a;
}

using Presses = std::set<std::string>;

// Where most terminals fall short. Ctrl+Print Screen reaches no program; Shift with Insert,
// Page Up and Page Down pastes and scrolls; Ctrl with a digit, Tab, Backspace, Enter, minus
// or equals sends the plain key or the control character sharing its key (Ctrl+3 is Escape).
const Presses printScreen = {"ctrl+Print"};
const Presses pasteAndScroll = {"shift+Insert", "shift+Next", "shift+Prior"};
const Presses ctrlDigits = {"ctrl+0", "ctrl+1", "ctrl+3", "ctrl+4",
                            "ctrl+5", "ctrl+7", "ctrl+8", "ctrl+9"};
const Presses ctrlEditing = {"ctrl+BackSpace", "ctrl+Return"};
const Presses ctrlTabAndSigns = {"ctrl+Tab", "ctrl+equal", "ctrl+minus"};
// Alt as Escape before a key without an Alt code.
const Presses altWithoutCode = {"alt+BackSpace", "alt+Escape", "alt+Tab"};
const Presses altEditing = {"alt+Delete", "alt+End",  "alt+Home",
                            "alt+Insert", "alt+Next", "alt+Prior"};
const Presses altArrows = {"alt+Down", "alt+Left", "alt+Right", "alt+Up"};
// Inside an xterm that does not send Escape for Alt, which tmux and screen do not change: Alt
// with a letter, digit or sign arrives as an accented character, or as nothing where that
// character is not in code page 437. Alt+A and Alt+B are listed with each multiplexer, as
// one of them follows that multiplexer's prefix.
const Presses altAccented = {
    "alt+0", "alt+1", "alt+2", "alt+5", "alt+7", "alt+BackSpace", "alt+d", "alt+e", "alt+equal",
    "alt+f", "alt+g", "alt+h", "alt+i", "alt+j", "alt+k",         "alt+l", "alt+m", "alt+n",
    "alt+o", "alt+q", "alt+r", "alt+s", "alt+t", "alt+v",         "alt+w", "alt+y", "alt+z"};
const Presses altOutsideCodePage = {"alt+3", "alt+4",     "alt+6", "alt+8", "alt+9",
                                    "alt+c", "alt+minus", "alt+p", "alt+u", "alt+x"};

struct TerminalCase {
  const char* name;
  Shortfalls listed;
  friend std::ostream& operator<<(std::ostream& out, const TerminalCase& c) {
    return out << c.name;
  }
};

class CapturedKeys : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(CapturedKeys, EachPressGivesItsPcKeyOrIsListed) {
  Capture capture = readCapture(GetParam().name);
  ASSERT_GT(capture.presses.size(), 200u) << "capture of " << GetParam().name << " missing";
  for (const auto& press : capture.presses) pcKey(press.first);  // every press is a PC key
  Shortfalls found = shortfallsOf(capture);
  const Shortfalls& listed = GetParam().listed;
  EXPECT_EQ(joined(found.nothing), joined(listed.nothing)) << capture.version;
  EXPECT_EQ(joined(found.anotherKey), joined(listed.anotherKey)) << capture.version;
  EXPECT_EQ(joined(found.twoKeys), joined(listed.twoKeys)) << capture.version;
  // Two keys only where Alt is sent as Escape before a key without an Alt code: the same
  // bytes as Escape typed ahead and then the key, which must never be lost.
  for (const std::string& press : found.twoKeys) {
    EXPECT_EQ(press.rfind("alt+", 0), 0u) << press;
    EXPECT_FALSE(pcKey(press).has_value()) << press;
  }
}

const Shortfalls xtermShortfalls = {printScreen + pasteAndScroll,
                                    ctrlDigits + ctrlEditing + ctrlTabAndSigns, altWithoutCode};

INSTANTIATE_TEST_SUITE_P(
    Terminals, CapturedKeys,
    ::testing::Values(
        TerminalCase{"xterm", xtermShortfalls}, TerminalCase{"xterm-meta", xtermShortfalls},
        // Ctrl+Home and Alt with the editing keys send the plain key.
        TerminalCase{
            "st",
            {printScreen + Presses{"shift+Insert"},
             ctrlDigits + ctrlEditing + ctrlTabAndSigns + altEditing + Presses{"ctrl+Home"},
             altWithoutCode + Presses{"alt+Return"}}},
        // Shift with the arrows, Home and End, Shift+F1 (its pointer help, which takes the key
        // after it), F11 and Ctrl+minus are konsole's own.
        TerminalCase{"konsole",
                     {printScreen + pasteAndScroll +
                          Presses{"F11", "shift+F1", "ctrl+minus", "shift+End", "shift+Home",
                                  "shift+Down", "shift+Left", "shift+Right", "shift+Up"},
                      ctrlDigits + ctrlEditing, altWithoutCode + Presses{"alt+Return"}}},
        // Ctrl+B is tmux's prefix, and the Alt+B pressed after it is taken by tmux too.
        TerminalCase{
            "tmux",
            {printScreen + pasteAndScroll + altOutsideCodePage + Presses{"ctrl+b", "alt+b"},
             ctrlDigits + ctrlEditing + ctrlTabAndSigns + altAccented + Presses{"alt+a"},
             {}}},
        // Ctrl+A is screen's prefix, and the Alt+A pressed after it is taken by screen too.
        TerminalCase{
            "screen",
            {printScreen + pasteAndScroll + altOutsideCodePage + Presses{"ctrl+a", "alt+a"},
             ctrlDigits + ctrlEditing + ctrlTabAndSigns + altAccented + Presses{"alt+b"},
             {}}},
        // Alt+S opens rxvt-unicode's scrollback search; Shift+F1 and Shift+F2 send F11 and
        // F12. Alt sends Escape before the whole sequence.
        TerminalCase{
            "rxvt-unicode",
            {printScreen + pasteAndScroll + Presses{"alt+s"},
             ctrlDigits + ctrlEditing + Presses{"ctrl+Tab", "ctrl+equal", "shift+F1", "shift+F2"},
             altWithoutCode + altEditing + altArrows + Presses{"alt+Return"}}},
        // Shift+F1 to Shift+F7 and Ctrl+F1 to Ctrl+F4 are mlterm's commands for its screens;
        // Alt with the arrows and editing keys sends the plain key.
        TerminalCase{
            "mlterm",
            {printScreen + pasteAndScroll +
                 Presses{"ctrl+F1", "ctrl+F2", "ctrl+F3", "ctrl+F4", "shift+F1", "shift+F2",
                         "shift+F3", "shift+F4", "shift+F5", "shift+F6", "shift+F7"},
             ctrlDigits + ctrlEditing + ctrlTabAndSigns + altEditing + altArrows,
             altWithoutCode + Presses{"alt+Return"}}},
        // F1 is xfce4-terminal's help; F10, Shift+F10 and Alt with the menus' letters open its
        // menus; F11 is its full screen, Ctrl+minus its zoom.
        TerminalCase{
            "xfce4-terminal",
            {printScreen + pasteAndScroll +
                 Presses{"F1", "F10", "shift+F10", "alt+a", "alt+e", "alt+f", "alt+h", "alt+t",
                         "alt+v", "F11", "ctrl+minus", "shift+End", "shift+Home"},
             ctrlDigits - Presses{"ctrl+0"} + ctrlEditing + Presses{"ctrl+Tab", "ctrl+equal"},
             altWithoutCode + Presses{"alt+Return"}}},
        // PuTTY's defaults: Ctrl with the arrows, Delete and the function keys sends the plain
        // key, Ctrl with Home, End, Page Up and Page Down nothing; Shift+F1 and Shift+F2 send
        // F11 and F12, Shift+F11 and Shift+F12 another F-key's bytes. Alt+F4 closes it.
        TerminalCase{
            "pterm",
            {printScreen + pasteAndScroll +
                 Presses{"alt+F4", "ctrl+End", "ctrl+Home", "ctrl+Next", "ctrl+Prior"},
             ctrlDigits + ctrlEditing + ctrlTabAndSigns + altEditing +
                 Presses{"ctrl+Delete", "ctrl+Down", "ctrl+Left", "ctrl+Right", "ctrl+Up",
                         "ctrl+F1",     "ctrl+F2",   "ctrl+F3",   "ctrl+F4",    "ctrl+F5",
                         "ctrl+F6",     "ctrl+F7",   "ctrl+F8",   "ctrl+F9",    "ctrl+F10",
                         "ctrl+F11",    "ctrl+F12",  "shift+F1",  "shift+F2",   "shift+F11",
                         "shift+F12"},
             altWithoutCode + altArrows + Presses{"alt+Return"}}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
}  // namespace quillset
