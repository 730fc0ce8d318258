#pragma once

// The tests' own table of the code page 437 glyphs, written out apart from the program's
// (console/cp437.h), so that a wrong glyph in the program's table fails the tests instead of
// agreeing with itself. Its names say "oracle" so that no test takes one table for the other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillset::test {

// The emulator reports Unicode; scenarios speak in the program's own code page 437 bytes.
std::optional<std::uint8_t> oracleCp437FromUnicode(char32_t codePoint);

// Code page 437 text as the UTF-8 that the program writes under a UTF-8 locale.
std::string oracleUtf8FromCp437(std::string_view text);

}  // namespace quillset::test
