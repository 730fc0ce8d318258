/*
 * Puts counts into words; only exactly 1 takes the singular, so 0 takes the plural.
 */
#include "text/counts.h"

namespace quillset {

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string recordCount(std::uint64_t length, std::size_t recordSize, RestJoin join) {
  std::string text = counted(length / recordSize, "record", "records");
  // 261 bytes in records of 128 leave 5 here. The record size must not be 0.
  if (std::uint64_t rest = length % recordSize) {
    text += join == RestJoin::inSentence ? " and " : " + ";
    text += counted(rest, "byte", "bytes");
  }
  return text;
}

}  // namespace quillset
