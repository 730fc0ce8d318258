#pragma once

#include <string>
#include <string_view>

#include "console/cp437.h"
#include "text/printable.h"

namespace quillset {

// How the lines written beside the screen show text that came from outside the program, on a
// terminal set up for the locale. Two kinds of it differ: names read from a hub list or a
// record are code page 437, as every byte of those files, so they keep their letters (0x82 is
// é) as the reports show them; everything else (arguments, file names, system messages) is
// in the locale's own encoding and only escaped.
struct TerminalText {
  TextEncoding encoding = TextEncoding::utf8;
  GlyphMode glyphs = GlyphMode::utf8;

  std::string outside(std::string_view text) const { return printable(text, encoding); }
  std::string name(std::string_view bytes) const;
};

}  // namespace quillset
