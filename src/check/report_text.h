#pragma once

#include <string>
#include <string_view>

#include "console/cp437.h"

namespace quillset {

enum class ReportFormat { text, tsv };

// `bytes` shown, then blanks up to `width` cells (one cell per byte shown).
std::string paddedCell(std::string_view bytes, std::size_t width, GlyphMode mode);

}  // namespace quillset
