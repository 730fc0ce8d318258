/*
 * Checks the code page 437 conversions in both directions. A hand-written sample of bytes pins the
 * exact output in both modes, while loops over the byte values check rules that hold across the
 * page: no control bytes beyond the character set switch, no raw 0x9B, a glyph of its own for each
 * byte from 1 up, and a way back from typed characters. A last table of names tests how a locale's
 * codeset is recognised.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "case_name.h"

namespace quillset {
namespace {

char c(std::uint8_t byte) {
  return static_cast<char>(byte);
}

struct GlyphCase {
  std::uint8_t byte;
  std::string utf8;  // as written out by hand from the code chart
  std::string raw;   // under a code page 437 locale
};

// Six characters and the terminator fit the buffer of eight. The result also serves as a test name
// suffix, where GoogleTest wants plain letters and digits.
std::string byteName(std::uint8_t byte) {
  char name[8];
  std::snprintf(name, sizeof name, "byte%02X", byte);
  return name;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print the case when a test
// fails.
void PrintTo(const GlyphCase& c, std::ostream* out) {
  *out << byteName(c.byte) << " as " << c.utf8;
}

class Cp437Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyphs, ShownAsTheChartSays) {
  EXPECT_EQ(glyphBytes(GetParam().byte, GlyphMode::utf8), GetParam().utf8);
  EXPECT_EQ(glyphBytes(GetParam().byte, GlyphMode::cp437), GetParam().raw);
}

// Several samples sit where the rule changes: 0x1F and 0x20, 0x7E and 0x7F, then 0x80, besides
// 0x9B with its switch sequence.
INSTANTIATE_TEST_SUITE_P(
    Chart, Cp437Glyphs,
    ::testing::Values(
        GlyphCase{0x00, " ", " "}, GlyphCase{0x01, "\xE2\x98\xBA", "."},
        GlyphCase{0x07, "\xE2\x80\xA2", "."}, GlyphCase{0x0D, "\xE2\x99\xAA", "."},
        GlyphCase{0x1B, "\xE2\x86\x90", "."}, GlyphCase{0x1F, "\xE2\x96\xBC", "."},
        GlyphCase{0x20, " ", " "}, GlyphCase{0x41, "A", "A"}, GlyphCase{0x7E, "~", "~"},
        GlyphCase{0x7F, "\xE2\x8C\x82", "."}, GlyphCase{0x80, "\xC3\x87", "\x80"},
        GlyphCase{0x9B, "\xC2\xA2", "\x1b%G\xC2\xA2\x1b%@"},
        GlyphCase{0xB3, "\xE2\x94\x82", "\xB3"}, GlyphCase{0xC4, "\xE2\x94\x80", "\xC4"},
        GlyphCase{0xDA, "\xE2\x94\x8C", "\xDA"}, GlyphCase{0xD9, "\xE2\x94\x98", "\xD9"},
        GlyphCase{0xE1, "\xC3\x9F", "\xE1"}, GlyphCase{0xE6, "\xC2\xB5", "\xE6"},
        GlyphCase{0xFE, "\xE2\x96\xA0", "\xFE"}, GlyphCase{0xFF, "\xC2\xA0", "\xFF"}),
    [](const auto& info) { return byteName(info.param.byte); });

// The Linux console's switch to UTF-8 and back is the one sequence a glyph may hold.
std::string withoutCharacterSetSwitch(std::string_view glyph) {
  std::string rest(glyph);
  for (std::string_view sequence : {"\x1b%G", "\x1b%@"}) {
    // Each search starts again at the front, so the same sequence formed by an earlier removal is
    // taken out too.
    for (auto at = rest.find(sequence); at != std::string::npos; at = rest.find(sequence))
      rest.erase(at, sequence.size());
  }
  return rest;
}

TEST(Cp437Table, NoGlyphHoldsAControlByte) {
  // The counter is an int, as a std::uint8_t could never reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    for (GlyphMode mode : {GlyphMode::utf8, GlyphMode::cp437}) {
      for (auto shown : {glyphBytes(static_cast<std::uint8_t>(byte), mode),
                         textBytes(static_cast<std::uint8_t>(byte), mode)}) {
        for (char c : withoutCharacterSetSwitch(shown)) {
          // Where char is signed, bytes from 0x80 up would be negative and fail the comparison
          // with 0x20.
          auto b = static_cast<unsigned char>(c);
          EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << byte;
        }
      }
    }
  }
}

TEST(Cp437Table, EightBitCsiNeverGoesOutRaw) {
  EXPECT_EQ(textBytes(0x9B, GlyphMode::cp437), "c") << "text holds no sequences";
  EXPECT_EQ(textBytes(0x9B, GlyphMode::utf8), "\xC2\xA2");
  for (int byte = 0; byte < 256; ++byte) {
    auto b = static_cast<std::uint8_t>(byte);
    // In UTF-8 the byte is only ever part of a character.
    EXPECT_EQ(glyphBytes(b, GlyphMode::cp437).find('\x9B'), std::string_view::npos) << byte;
    EXPECT_EQ(textBytes(b, GlyphMode::cp437).find('\x9B'), std::string_view::npos) << byte;
    // 0x9B is the one byte where the two functions may differ, and the first two checks of this
    // test have pinned its text form.
    if (b == 0x9B) continue;
    for (GlyphMode mode : {GlyphMode::utf8, GlyphMode::cp437}) {
      EXPECT_EQ(textBytes(b, mode), glyphBytes(b, mode)) << byte;
    }
    // The rest of the upper half, C1 range included, stays raw.
    if (b >= 0x80) {
      EXPECT_EQ(glyphBytes(b, GlyphMode::cp437), std::string(1, c(b)));
    }
  }
}

TEST(Cp437Table, EveryByteHasItsOwnGlyphAndTypedCharactersComeBack) {
  std::set<char32_t> seen;
  // Starts at 1 because 0x00 shows as a blank, the same code point as 0x20, and would count as a
  // shared glyph.
  for (int byte = 1; byte < 256; ++byte) {
    char32_t shown = unicodeFromCp437(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(seen.insert(shown).second) << "byte " << byte << " shares its glyph";
    bool control = byte < 0x20 || byte == 0x7F;
    auto back = cp437FromUnicode(shown);
    if (control) {
      EXPECT_FALSE(back.has_value()) << "typing glyph of " << byte << " would be an editing key";
    } else {
      EXPECT_EQ(back, std::optional<std::uint8_t>(static_cast<std::uint8_t>(byte)));
    }
  }
}

// Covers the range checks as well as the search: U+0000 and U+0085 lie below 0xA0, U+1F600 lies
// above 0xFFFF, and the other three are looked up in the sorted table and not found.
TEST(Cp437Table, CharactersOutsideThePageHaveNoByte) {
  for (char32_t c : {U'\u20AC', U'\u00E3', U'\U0001F600', U'\u0000', U'\u0085', U'\uFFFD'})
    EXPECT_FALSE(cp437FromUnicode(c).has_value()) << static_cast<long>(c);
}

struct CodesetCase {
  const char* name;
  bool cp437;
};

void PrintTo(const CodesetCase& c, std::ostream* out) {
  *out << '"' << c.name << '"' << (c.cp437 ? " is" : " is not") << " code page 437";
}

class Cp437Codesets : public ::testing::TestWithParam<CodesetCase> {};

TEST_P(Cp437Codesets, Recognised) {
  EXPECT_EQ(isCp437Codeset(GetParam().name), GetParam().cp437);
}

INSTANTIATE_TEST_SUITE_P(Names, Cp437Codesets,
                         ::testing::Values(CodesetCase{"CP437", true}, CodesetCase{"cp437", true},
                                           CodesetCase{"IBM437", true},
                                           CodesetCase{"ibm-437", true}, CodesetCase{"437", true},
                                           CodesetCase{"UTF-8", false},
                                           CodesetCase{"ISO-8859-1", false},
                                           CodesetCase{"CP4370", false}, CodesetCase{"", false}),
                         [](const auto& info) {
                           // GoogleTest needs a non-empty name suffix, so the case with the empty
                           // codeset gets a word of its own.
                           return *info.param.name ? test::caseName(info.param.name) : "empty";
                         });

}  // namespace
}  // namespace quillset
