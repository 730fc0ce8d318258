#pragma once

#include <string>
#include <string_view>

namespace quillset {

// Letter case is folded for A-Z and a-z alone: every other byte is its own glyph in code page
// 437 and in the names a sysop types, so no locale may decide that two names are one.
constexpr bool isSmallLetter(char c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool isCapitalLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr char upperCased(char c) {
  return isSmallLetter(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lowerCased(char c) {
  return isCapitalLetter(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upperCased(std::string_view text);

// The one comparison wherever two names may differ in letter case: a file found in any case,
// a code set's name.
bool sameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quillset
