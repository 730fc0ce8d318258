/*
 * Checks that case folding touches the 26 Latin letters and nothing else, first by comparing pairs
 * of names and then by running through every byte value.
 */
#include "text/letter_case.h"

#include <gtest/gtest.h>

#include <string>

namespace quillset {
namespace {

struct FoldCase {
  const char* name;
  std::string a;
  std::string b;
  bool same;
};

void PrintTo(const FoldCase& c, std::ostream* out) {
  *out << c.name;
}

class SameIgnoringCase : public ::testing::TestWithParam<FoldCase> {};

// Compares in both orders, since the answer may not depend on which name comes first.
TEST_P(SameIgnoringCase, FoldsTheLatinLettersAlone) {
  EXPECT_EQ(sameIgnoringCase(GetParam().a, GetParam().b), GetParam().same);
  EXPECT_EQ(sameIgnoringCase(GetParam().b, GetParam().a), GetParam().same);
}

// The pairs expected to differ are of equal length, except the one that tests length, so the size
// check alone cannot decide them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameIgnoringCase,
    ::testing::Values(FoldCase{"Equal", "SFMCONF.DAT", "SFMCONF.DAT", true},
                      FoldCase{"MixedCase", "sfmConf.dat", "SFMCONF.DAT", true},
                      FoldCase{"AllLetters", "abcdefghijklmnopqrstuvwxyz",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
                      FoldCase{"LongerIsNotSame", "RIVULET", "RIVULET2", false},
                      FoldCase{"EmptyAndEmpty", "", "", true},
                      // '@' and '`', '[' and '{' are 32 apart as the letters are, but no case.
                      FoldCase{"SignsBesideTheLetters", "@[\\]^_", "`{|}~\x7f", false},
                      // 0x81 and 0xA1 are 32 apart too: two glyphs of code page 437.
                      FoldCase{"HighBytes", "\x81\x9a", "\xa1\xba", false},
                      FoldCase{"DigitsStay", "T01", "t01", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Folds a string of all 256 bytes in one call, so the text and single-character forms of
// upperCased can be compared byte by byte.
TEST(LetterCase, UpperAndLowerMoveOnlyTheLetters) {
  std::string every;
  // The counter is an int because a char could not reach 256 to end the loop.
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  const std::string upper = upperCased(every);
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool small = byte >= 'a' && byte <= 'z';
    const bool capital = byte >= 'A' && byte <= 'Z';
    // 32 is the distance between 'a' and 'A'. The byte is printed as a number on failure, as many
    // of these have no visible form.
    EXPECT_EQ(upper[static_cast<std::size_t>(byte)], small ? c - 32 : c) << byte;
    EXPECT_EQ(lowerCased(c), capital ? c + 32 : c) << byte;
    EXPECT_EQ(upperCased(c), upper[static_cast<std::size_t>(byte)]) << byte;
  }
}

}  // namespace
}  // namespace quillset
