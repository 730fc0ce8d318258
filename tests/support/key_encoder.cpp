/*
 * Turns key names into the bytes a terminal sends, by pressing the keys on a libvterm terminal and
 * collecting its output through a callback. key() and character() empty the shared buffer before
 * each press, so what they return belongs to that press alone. script() splits tokens into presses
 * and named() resolves the names, taking those with a "tmux:" prefix from a capture file instead
 * of libvterm.
 */
#include "key_encoder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillset::test {
namespace {

// Appends, so that a press delivered in several pieces stays whole.
void collect(const char* bytes, size_t length, void* user) {
  static_cast<std::string*>(user)->append(bytes, length);
}

struct NamedKey {
  std::string_view name;
  VTermKey key;
};

constexpr NamedKey namedKeys[] = {
    {"Enter", VTERM_KEY_ENTER}, {"Tab", VTERM_KEY_TAB},       {"BS", VTERM_KEY_BACKSPACE},
    {"Esc", VTERM_KEY_ESCAPE},  {"Up", VTERM_KEY_UP},         {"Down", VTERM_KEY_DOWN},
    {"Left", VTERM_KEY_LEFT},   {"Right", VTERM_KEY_RIGHT},   {"Ins", VTERM_KEY_INS},
    {"Del", VTERM_KEY_DEL},     {"Home", VTERM_KEY_HOME},     {"End", VTERM_KEY_END},
    {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
};

}  // namespace

// The terminal keeps the address of output_, so the encoder must stay where it was built. UTF-8
// mode makes characters beyond ASCII come out as UTF-8.
KeyEncoder::KeyEncoder() : terminal_(vterm_new(25, 80)) {
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, collect, &output_);
  vterm_state_reset(vterm_obtain_state(terminal_), 1);
}

KeyEncoder::~KeyEncoder() {
  vterm_free(terminal_);
}

std::string KeyEncoder::key(VTermKey key, VTermModifier modifiers) {
  output_.clear();
  vterm_keyboard_key(terminal_, key, modifiers);
  return output_;
}

std::string KeyEncoder::function(int number, VTermModifier modifiers) {
  return key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)), modifiers);
}

std::string KeyEncoder::character(char32_t codePoint, VTermModifier modifiers) {
  output_.clear();
  vterm_keyboard_unichar(terminal_, codePoint, modifiers);
  return output_;
}

std::string KeyEncoder::text(std::string_view ascii) {
  std::string bytes;
  // The cast keeps a byte above 127 from turning into a huge code point where char is signed.
  for (char c : ascii) bytes += character(static_cast<unsigned char>(c));
  return bytes;
}

std::string KeyEncoder::named(std::string_view name) {
  if (name.starts_with("tmux:")) {
    auto found = tmuxKeys().find(std::string(name.substr(5)));
    if (found == tmuxKeys().end())
      throw std::invalid_argument("no tmux fixture " + std::string(name));
    return found->second;
  }
  if (name.starts_with("U+")) {
    // The digits are hexadecimal: "U+00E9" is code point 233. This form takes no modifiers, so
    // "C-U+00E9" ends in the exception below.
    return character(static_cast<char32_t>(std::stoul(std::string(name.substr(2)), nullptr, 16)));
  }
  int modifiers = VTERM_MOD_NONE;
  // "C-S-Up" sets Ctrl and Shift and leaves "Up". Asking for more than two characters keeps the
  // key itself, so "C--" is Ctrl with the minus key.
  while (name.size() > 2 && name[1] == '-') {
    if (name[0] == 'C')
      modifiers |= VTERM_MOD_CTRL;
    else if (name[0] == 'S')
      modifiers |= VTERM_MOD_SHIFT;
    else if (name[0] == 'A')
      modifiers |= VTERM_MOD_ALT;
    else
      break;
    name.remove_prefix(2);
  }
  auto mods = static_cast<VTermModifier>(modifiers);
  // Tested before the function keys, so a lone "F" is the letter.
  if (name.size() == 1) return character(static_cast<unsigned char>(name[0]), mods);
  if (name.size() >= 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9')
    return function(std::stoi(std::string(name.substr(1))), mods);
  for (const auto& known : namedKeys)
    if (known.name == name) return key(known.key, mods);
  throw std::invalid_argument("unknown key name " + std::string(name));
}

std::vector<std::string> KeyEncoder::script(const std::vector<std::string>& tokens) {
  std::vector<std::string> presses;
  for (const auto& token : tokens) {
    // {"ab", "<Enter>"} gives three presses. "<>" is too short to be a name and is typed as two
    // characters.
    if (token.size() > 2 && token.front() == '<' && token.back() == '>') {
      presses.push_back(named(std::string_view(token).substr(1, token.size() - 2)));
    } else {
      for (char c : token) presses.push_back(character(static_cast<unsigned char>(c)));
    }
  }
  return presses;
}

const std::map<std::string, std::string>& tmuxKeys() {
  // Read once, on the first call; if that throws, the next call tries again.
  static const auto keys = [] {
    std::map<std::string, std::string> map;
    std::ifstream in(QUILLSET_KEY_CAPTURES "/tmux.txt");
    if (!in) throw std::runtime_error("missing " QUILLSET_KEY_CAPTURES "/tmux.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      auto tab = line.find('\t');
      if (tab == std::string::npos) throw std::runtime_error("no tab in capture line " + line);
      std::string name = line.substr(0, tab);
      // The bytes follow the tab as hexadecimal numbers: "1b 5b 41" becomes three bytes. A name
      // that occurs twice keeps its last line.
      std::istringstream fields(line.substr(tab + 1));
      std::string bytes;
      unsigned value = 0;
      while (fields >> std::hex >> value) bytes += static_cast<char>(value);
      map[name] = bytes;
    }
    return map;
  }();
  return keys;
}

}  // namespace quillset::test
