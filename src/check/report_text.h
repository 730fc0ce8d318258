#pragma once

#include <string>
#include <string_view>

#include "console/cp437.h"

namespace quillset {

enum class ReportFormat { text, tsv };

// File bytes as the screen shows them: every byte its code page 437 glyph, so no byte of a
// file reaches the terminal as a control byte (and none as a tab or a line end in a table).
std::string shownText(std::string_view bytes, GlyphMode mode);

// `bytes` shown, then blanks up to `width` cells (one cell per byte shown).
std::string paddedCell(std::string_view bytes, std::size_t width, GlyphMode mode);

}  // namespace quillset
