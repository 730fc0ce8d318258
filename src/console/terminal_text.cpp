#include "console/terminal_text.h"

namespace quillset {

std::string TerminalText::name(std::string_view bytes) const {
  std::string shown = shownText(bytes, glyphs);
  // A locale neither UTF-8 nor code page 437 still gets UTF-8 glyphs, as the reports give it;
  // bytes of those in 0x80-0x9F would be C1 controls to its terminal.
  if (encoding == TextEncoding::eightBit && glyphs == GlyphMode::utf8) {
    return printable(shown, encoding);
  }
  return shown;
}

}  // namespace quillset
