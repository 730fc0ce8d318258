#pragma once

#include <vterm.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillset::test {

// What a terminal sends for a key press, taken from the emulator's own keyboard encoder (an
// emulator instance used for nothing else) or from sequences captured from tmux.
class KeyEncoder {
 public:
  KeyEncoder();
  ~KeyEncoder();
  KeyEncoder(const KeyEncoder&) = delete;
  KeyEncoder& operator=(const KeyEncoder&) = delete;

  std::string key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  std::string function(int number, VTermModifier modifiers = VTERM_MOD_NONE);
  std::string character(char32_t codePoint, VTermModifier modifiers = VTERM_MOD_NONE);
  // Each character typed in turn, as one burst.
  std::string text(std::string_view ascii);

  // A key script: "<Name>" tokens are keys, anything else is typed as text. Names: Enter Tab
  // S-Tab BS Esc Up Down Left Right Ins Del Home End PgUp PgDn, C-/S-/A- with those and with
  // F1-F12, C-x and A-x for one character, U+hex for a typed character, tmux:press for what
  // tmux sent for a press of the key capture ("tmux:ctrl+Left"). Each element of the result is
  // one key press.
  std::vector<std::string> script(const std::vector<std::string>& tokens);

 private:
  std::string named(std::string_view name);
  VTerm* terminal_;
  std::string output_;
};

// What tmux sent to its pane for each press, by the press's name ("F5", "ctrl+Left"), from the
// capture tools/capture-terminal-keys made of it.
const std::map<std::string, std::string>& tmuxKeys();

}  // namespace quillset::test
