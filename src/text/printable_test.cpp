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

void PrintTo(const PrintableCase& c, std::ostream* out) {
  *out << c.name;
}

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, ShowsControlBytesAsEscapesAndKeepsTheRest) {
  EXPECT_EQ(printable(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Printable,
    ::testing::Values(PrintableCase{"Plain", "--check", "--check"},
                      PrintableCase{"TitleSequence", "--x\x1b]0;TITLE\a", "--x\\e]0;TITLE\\a"},
                      PrintableCase{"NulAndOne", std::string("a\0\x01", 3), "a\\x00\\x01"},
                      PrintableCase{"LineEnds", "a\r\nb\t", "a\\r\\nb\\t"},
                      PrintableCase{"Delete", "x\x7f", "x\\x7f"},
                      PrintableCase{"UnitSeparator", "\x1f", "\\x1f"},
                      PrintableCase{"HighBytesAsGiven", "caf\xc3\xa9 \x9b", "caf\xc3\xa9 \x9b"},
                      PrintableCase{"BackslashAsGiven", "a\\e", "a\\e"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
