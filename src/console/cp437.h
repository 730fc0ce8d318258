#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillset {

// How code page 437 bytes reach the terminal: as UTF-8, or as the bytes themselves when the
// locale's codeset is code page 437.
enum class GlyphMode { utf8, cp437 };

// The bytes that show `character` on the terminal. Never a control byte: in UTF-8 the
// control range has its own glyphs, in code page 437 mode it shows a stand-in, and ¢ (0x9B)
// comes through the Linux console's switch to UTF-8 and back.
std::string_view glyphBytes(std::uint8_t character, GlyphMode mode);

// File bytes as the screen shows them: every byte its glyph, so no byte of a file reaches the
// terminal as a control byte (and none as a tab or a line end in a table).
std::string shownText(std::string_view bytes, GlyphMode mode);

// The same for text written out rather than shown: no switch of character sets, so code
// page 437's ¢ (0x9B, a control to some terminals) is the stand-in "c".
std::string_view textBytes(std::uint8_t character, GlyphMode mode);

// The code point shown for a byte (0x00 shows as a blank).
char32_t unicodeFromCp437(std::uint8_t character);

// The byte for a character typed at a UTF-8 terminal. Glyphs of the control range are left
// out (nullopt): typed, they would act as editing keys.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

// Whether a locale's codeset name means code page 437 ("CP437", "IBM437", "437"; any case,
// '-' and '_' ignored).
bool isCp437Codeset(std::string_view codeset);

}  // namespace quillset
