#pragma once

#include <cstddef>
#include <string>

namespace quillset {

// A cell of a report's column: blanks before (numbers) or after (words) up to `width` bytes;
// a longer text stays whole, so a value is never cut to fit.
std::string rightAligned(std::string text, std::size_t width);
std::string leftAligned(std::string text, std::size_t width);

}  // namespace quillset
