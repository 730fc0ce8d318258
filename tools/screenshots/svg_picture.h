#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/text_screen.h"

namespace quillset::screens {

// Cell size of a picture, in pixels.
inline constexpr int cellWidth = 10;
inline constexpr int cellHeight = 20;
inline constexpr int padding = 8;

// A picture of the screen model as SVG: one text run per stretch of cells of one colour, every
// character pinned to its cell, backgrounds as rectangles, blinking text in the class "blink",
// the line editor's cursor when it is shown. `shellRows` is what the terminal showed before the
// run (plain ASCII, row 1 first); it appears in the cells the program never wrote.
std::string svgPicture(const TextScreen& screen, std::string_view title,
                       const std::vector<std::string>& shellRows = {});

}  // namespace quillset::screens
