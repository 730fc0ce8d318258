#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillset::test {

// The emulator reports Unicode; scenarios speak in the program's own code page 437 bytes.
char32_t unicodeFromCp437(std::uint8_t byte);
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

// Code page 437 text as the UTF-8 that the program writes under a UTF-8 locale.
std::string utf8FromCp437(std::string_view text);

}  // namespace quillset::test
