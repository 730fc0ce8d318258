#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quillset {

// The numbers of a control sequence's parameters ("1;5" of "CSI 1;5~"); a missing number is
// 0. Anything else than digits and ';' makes the sequence one no key or answer uses.
std::optional<std::vector<int>> parameterNumbers(std::string_view parameters);

}  // namespace quillset
