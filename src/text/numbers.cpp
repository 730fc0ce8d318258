#include "text/numbers.h"

#include <charconv>

namespace quillset {

std::string signedNumber(std::int64_t value) {
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  const std::uint64_t magnitude =
      value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : std::uint64_t(value);
  char buffer[24];
  buffer[0] = value < 0 ? '-' : ' ';
  char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, magnitude).ptr;
  return std::string(buffer, end);
}

std::string withThousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace quillset
