/*
 * Translates code page 437 bytes into what a terminal is sent, and typed Unicode characters back
 * into bytes. One table of 256 code points feeds both ways: it is expanded at compile time into
 * UTF-8 sequences, and its upper half is sorted on first use for the way back. A second
 * compile-time table holds raw bytes for terminals that take the code page as it is. glyphBytes
 * picks the table by mode, and the views it returns point into static storage, so they stay valid
 * after the call.
 */
#include "console/cp437.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/letter_case.h"

namespace quillset {

namespace {

// What the PC's character generator draws for every byte.
constexpr std::array<char16_t, 256> glyphs = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
    u' ',      u'!',      u'"',      u'#',      u'$',      u'%',      u'&',      u'\'',
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',
    u'0',      u'1',      u'2',      u'3',      u'4',      u'5',      u'6',      u'7',
    u'8',      u'9',      u':',      u';',      u'<',      u'=',      u'>',      u'?',
    u'@',      u'A',      u'B',      u'C',      u'D',      u'E',      u'F',      u'G',
    u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',
    u'X',      u'Y',      u'Z',      u'[',      u'\\',     u']',      u'^',      u'_',
    u'`',      u'a',      u'b',      u'c',      u'd',      u'e',      u'f',      u'g',
    u'h',      u'i',      u'j',      u'k',      u'l',      u'm',      u'n',      u'o',
    u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',      u'y',      u'z',      u'{',      u'|',      u'}',      u'~',      u'\u2302',
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};

// Three bytes are enough for the UTF-8 form of a char16_t value; length tells how many of them
// count, the rest being zero filler.
struct Encoded {
  char bytes[3];
  std::uint8_t length;
};

// U+2502 takes the last branch: 0x2502 >> 12 is 2, giving E2, the middle six bits 0x14 give 94 and
// the low six bits 0x02 give 82. Surrogates get no special treatment, which holds as long as
// glyphs has none.
constexpr Encoded encode(char16_t c) {
  if (c < 0x80) return {{static_cast<char>(c), 0, 0}, 1};
  if (c < 0x800)
    return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

constexpr std::array<Encoded, 256> encodeAll() {
  std::array<Encoded, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = encode(glyphs[i]);
  return table;
}

constexpr std::array<Encoded, 256> utf8Glyphs = encodeAll();

// Raw bytes for the terminal itself; the control range would be obeyed, not drawn.
constexpr std::array<char, 256> rawAll() {
  std::array<char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Bytes 0x80 to 0x9F do not count as control here and keep their own value; 0x9B among them is
    // caught in glyphBytes before this table is read.
    bool control = i < 0x20 || i == 0x7F;
    table[i] = i == 0 ? ' ' : control ? '.' : static_cast<char>(i);
  }
  return table;
}

constexpr std::array<char, 256> rawGlyphs = rawAll();

struct Reverse {
  char16_t codePoint;
  std::uint8_t byte;
};

// The upper half sorted by code point, for typed characters.
const std::array<Reverse, 128>& upperHalf() {
  // Built on the first call and shared by later ones, so the sort runs once.
  static const std::array<Reverse, 128> table = [] {
    std::array<Reverse, 128> sorted{};
    for (std::size_t i = 0; i < sorted.size(); ++i)
      sorted[i] = {glyphs[0x80 + i], static_cast<std::uint8_t>(0x80 + i)};
    // The page is not in code point order (0x80 is U+00C7, 0x81 U+00FC, 0x82 U+00E9), and the
    // binary search in cp437FromUnicode relies on this sort.
    std::sort(sorted.begin(), sorted.end(),
              [](const Reverse& a, const Reverse& b) { return a.codePoint < b.codePoint; });
    return sorted;
  }();
  return table;
}

// 0x9B is ¢ in code page 437 but CSI to a terminal that takes 8-bit controls (the Linux
// console outside UTF-8 mode): shown through the console's switch to UTF-8 and back.
constexpr std::string_view centSign = "\x1b%G\xC2\xA2\x1b%@";
constexpr std::uint8_t eightBitCsi = 0x9B;

}  // namespace

std::string_view glyphBytes(std::uint8_t character, GlyphMode mode) {
  if (mode == GlyphMode::cp437) {
    // Has to come before the table lookup, whose entry for 0x9B is that very byte.
    if (character == eightBitCsi) return centSign;
    return {&rawGlyphs[character], 1};
  }
  const Encoded& e = utf8Glyphs[character];
  return {e.bytes, e.length};
}

std::string shownText(std::string_view bytes, GlyphMode mode) {
  std::string shown;
  // A starting size, not a limit: a glyph takes up to three bytes in UTF-8, and 0x9B takes eight
  // in code page 437 mode.
  shown.reserve(bytes.size());
  for (char byte : bytes) shown += glyphBytes(static_cast<std::uint8_t>(byte), mode);
  return shown;
}

std::string_view textBytes(std::uint8_t character, GlyphMode mode) {
  if (mode == GlyphMode::cp437 && character == eightBitCsi) return "c";
  return glyphBytes(character, mode);
}

char32_t unicodeFromCp437(std::uint8_t character) {
  return glyphs[character];
}

std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint) {
  // Printable ASCII maps to itself without a search. 0x7F stays out because that byte shows as
  // U+2302, and the next test turns it down.
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  // The lowest code point in the upper half is U+00A0, for byte 0xFF, and the table's code points
  // are 16 bits wide, so nothing outside these bounds could match.
  if (codePoint < 0xA0 || codePoint > 0xFFFF) return std::nullopt;
  const auto& table = upperHalf();
  auto found = std::lower_bound(
      table.begin(), table.end(), codePoint,
      [](const Reverse& entry, char32_t wanted) { return entry.codePoint < wanted; });
  // lower_bound gives the first entry not below the wanted one, which may be another character:
  // U+20AC lands on U+2219 and is turned down here, while U+00E9 matches and gives 0x82.
  if (found == table.end() || found->codePoint != codePoint) return std::nullopt;
  return found->byte;
}

bool isCp437Codeset(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    name += upperCased(c);
  }
  // The whole folded name has to match: "ibm-437" becomes IBM437 and passes, while CP4370 and an
  // empty name do not.
  return name == "CP437" || name == "IBM437" || name == "437";
}

}  // namespace quillset
