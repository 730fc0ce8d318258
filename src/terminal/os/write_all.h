#pragma once

#include <string_view>

namespace quillset {

// Writes all of `bytes`, retrying short and interrupted writes; false when the terminal is
// gone.
bool writeAll(int descriptor, std::string_view bytes);

}  // namespace quillset
