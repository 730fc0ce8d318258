/*
 * Splits at ';' into ints; empty input gives one 0.
 */
#include "terminal/protocol/parameter_numbers.h"

namespace quillset {

std::optional<std::vector<int>> parameterNumbers(std::string_view parameters) {
  std::vector<int> numbers(1, 0);
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& n = numbers.back();
      // From 100000 on, digits are dropped, capping n at 999999.
      if (n < 100000) n = n * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

}  // namespace quillset
