/*
 * Feeds fixed byte strings to printable and compares the whole result. A parameterised suite
 * covers the default UTF-8 reading with one named case for each kind of input, and a plain loop
 * covers the one-byte reading, where the same bytes can come out differently.
 */
#include "text/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace quillset {
namespace {

struct PrintableCase {
  const char* name;
  std::string text;
  std::string shown;
};

// GoogleTest finds this by the argument's namespace and prints a parameter with it, so a failure
// is labelled with the case name.
void PrintTo(const PrintableCase& c, std::ostream* out) {
  *out << c.name;
}

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, ShowsControlBytesAsEscapesAndKeepsTheRest) {
  // No encoding is passed, so these cases also hold the default to UTF-8.
  EXPECT_EQ(printable(GetParam().text), GetParam().shown);
}

// The NUL case gives its length, 3, because a string made from a bare literal would end at the
// NUL. Literals such as "\x9b" "7m" are split because a hex escape takes in every hex digit after
// it, and would read 9b7 as one value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Printable,
    ::testing::Values(PrintableCase{"Plain", "--check", "--check"},
                      PrintableCase{"TitleSequence", "--x\x1b]0;TITLE\a", "--x\\e]0;TITLE\\a"},
                      PrintableCase{"NulAndOne", std::string("a\0\x01", 3), "a\\x00\\x01"},
                      PrintableCase{"LineEnds", "a\r\nb\t", "a\\r\\nb\\t"},
                      PrintableCase{"Delete", "x\x7f", "x\\x7f"},
                      PrintableCase{"UnitSeparator", "\x1f", "\\x1f"},
                      PrintableCase{"UnicodeAsGiven", "caf\xc3\xa9 \xe2\x96\xa0 \xf0\x9f\x98\x80",
                                    "caf\xc3\xa9 \xe2\x96\xa0 \xf0\x9f\x98\x80"},
                      // CSI as one byte: inverse text on an 8-bit terminal.
                      PrintableCase{"LoneC1Byte",
                                    "\x9b"
                                    "7m",
                                    "\\x9b7m"},
                      PrintableCase{"C1AsUtf8",
                                    "a\xc2\x9b"
                                    "7m\xc2\x85",
                                    "a\\xc2\\x9b7m\\xc2\\x85"},
                      PrintableCase{"FirstAfterC1", "\xc2\xa0", "\xc2\xa0"},
                      PrintableCase{"CutShortAtTheEnd", "ab\xe2\x96", "ab\\xe2\\x96"},
                      PrintableCase{"Overlong", "\xc0\x9b\xe0\x80\x9b",
                                    "\\xc0\\x9b\\xe0\\x80\\x9b"},
                      PrintableCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      PrintableCase{"Latin1Letter", "caf\xe9", "caf\\xe9"},
                      PrintableCase{"BackslashAsGiven", "a\\e", "a\\e"}),
    [](const auto& info) { return std::string(info.param.name); });

// One byte a character: 0x80-0x9F are the C1 controls, every byte above them a letter.
TEST(PrintableEightBit, EscapesTheC1BytesAndKeepsTheLetters) {
  struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"\x9b"
       "7m",
       "\\x9b7m"},
      {"caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
      // Valid UTF-8 is no shelter: its second byte here is CSI to such a terminal.
      {"\xc3\x9b", "\xc3\\x9b"},
      {"\x1b[2J\x80", "\\e[2J\\x80"},
  };
  // The pair C3 9B shows the difference from UTF-8: there it is one letter and is kept whole, here
  // C3 is kept and 9B, inside 0x80-0x9F, is escaped. The expected text is streamed to tell which
  // case failed, since the cases have no names.
  for (const auto& c : cases) {
    EXPECT_EQ(printable(c.text, TextEncoding::eightBit), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace quillset
