/*
 * Checks the two readers of typed numbers against tables of text and expected result. Typed
 * answers run as a parameterised suite, one test per row, and are judged by status first and by
 * value only when accepted. Security choices run in plain loops, since that reader returns a bare
 * number and reports a value out of range by throwing. Several texts stand in both tables with
 * different results, because a typed answer must be one whole number while a choice is read only
 * as far as a number goes.
 */
#include "console/number_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "failure/run_failure.h"

namespace quillset {
namespace {

// Short names keep each row of the answer table readable at a glance.
constexpr NumberStatus ok = NumberStatus::accepted;
constexpr NumberStatus overflow = NumberStatus::overflow;
constexpr NumberStatus redo = NumberStatus::redo;

struct AnswerCase {
  std::string text;
  NumberStatus status;
  // Compared only when status is ok; the 0 in refused rows is a filler.
  std::int32_t value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AnswerCase. Texts over 40 bytes, such as the 400 nines, are cut to their first 20 characters and
// a byte count.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  if (c.text.size() <= 40)
    *os << '"' << c.text << '"';
  else
    *os << '"' << c.text.substr(0, 20) << "...\" (" << c.text.size() << " bytes)";
}

class NumberAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(NumberAnswerTest, ReadsOneNumberOrRefuses) {
  const AnswerCase& c = GetParam();
  NumberAnswer answer = readNumberAnswer(c.text);
  EXPECT_EQ(answer.status, c.status);
  if (c.status == ok) {
    EXPECT_EQ(answer.value, c.value);
  }
}

// Some rows pin the order of steps. Rounding comes before the range check: 2147483647.5 is a tie
// on an odd number, so it rounds up to 2147483648, which overflows as a positive but fits with a
// minus sign. Trailing text is checked before overflow, so 99999999999x is redo. An exponent
// letter without digits is not part of the number, so 1E leaves the E over and is redo.
INSTANTIATE_TEST_SUITE_P(
    TypedAnswers, NumberAnswerTest,
    testing::Values(
        // whole numbers and blanks
        AnswerCase{"200", ok, 200}, AnswerCase{"  12  ", ok, 12}, AnswerCase{"2 00", ok, 200},
        AnswerCase{"", ok, 0}, AnswerCase{"   ", ok, 0}, AnswerCase{"\t \t", ok, 0},
        AnswerCase{"\t12\t", ok, 12}, AnswerCase{"-7", ok, -7}, AnswerCase{"+5", ok, 5},
        AnswerCase{"- 7", ok, -7}, AnswerCase{"300", ok, 300}, AnswerCase{"007", ok, 7},
        AnswerCase{"-0", ok, 0},
        // rounding half to even
        AnswerCase{"12.5", ok, 12}, AnswerCase{"13.5", ok, 14}, AnswerCase{"2.5", ok, 2},
        AnswerCase{"3.5", ok, 4}, AnswerCase{"-0.5", ok, 0}, AnswerCase{"-1.5", ok, -2},
        AnswerCase{"-2.5", ok, -2}, AnswerCase{"0.5", ok, 0}, AnswerCase{"0.51", ok, 1},
        AnswerCase{"0.49999", ok, 0}, AnswerCase{"2.500000000000000000001", ok, 3},
        AnswerCase{".5", ok, 0}, AnswerCase{".6", ok, 1}, AnswerCase{"5.", ok, 5},
        AnswerCase{"0.05", ok, 0}, AnswerCase{"1 2 . 5", ok, 12},
        // exponents
        AnswerCase{"1E2", ok, 100}, AnswerCase{"1e2", ok, 100}, AnswerCase{"1D3", ok, 1000},
        AnswerCase{"1d+3", ok, 1000}, AnswerCase{"1E-1", ok, 0}, AnswerCase{"15E-1", ok, 2},
        AnswerCase{"25E-1", ok, 2}, AnswerCase{"1 E 2", ok, 100}, AnswerCase{"0E999", ok, 0},
        AnswerCase{"21474836.47E2", ok, 2147483647},
        AnswerCase{"1E-99999999999999999999999", ok, 0},
        // the 32-bit range
        AnswerCase{"2147483647", ok, 2147483647}, AnswerCase{"-2147483648", ok, INT32_MIN},
        AnswerCase{"2147483648", overflow, 0}, AnswerCase{"-2147483649", overflow, 0},
        AnswerCase{"12345678901", overflow, 0}, AnswerCase{"2147483646.5", ok, 2147483646},
        AnswerCase{"2147483647.5", overflow, 0}, AnswerCase{"-2147483648.5", ok, INT32_MIN},
        AnswerCase{"-2147483647.5", ok, INT32_MIN}, AnswerCase{"1E10", overflow, 0},
        AnswerCase{"1E99999999999999999999999", overflow, 0},
        AnswerCase{std::string(400, '9'), overflow, 0},
        AnswerCase{std::string(300, '0') + "42", ok, 42},
        AnswerCase{"0." + std::string(300, '0') + "9", ok, 0},
        // hexadecimal and octal
        AnswerCase{"&H10", ok, 16}, AnswerCase{"&h1f", ok, 31}, AnswerCase{"&O17", ok, 15},
        AnswerCase{"&17", ok, 15}, AnswerCase{"-&H10", ok, -16},
        AnswerCase{"&H7FFFFFFF", ok, 2147483647}, AnswerCase{"&H80000000", overflow, 0},
        AnswerCase{"&H" + std::string(50, 'F'), overflow, 0},
        // not one number followed by blanks
        AnswerCase{"abc", redo, 0}, AnswerCase{"12x", redo, 0}, AnswerCase{"12,13", redo, 0},
        AnswerCase{"12 x", redo, 0}, AnswerCase{"1.2.3", redo, 0}, AnswerCase{"1E", redo, 0},
        AnswerCase{"1E+", redo, 0}, AnswerCase{"-", redo, 0}, AnswerCase{".", redo, 0},
        AnswerCase{"&", redo, 0}, AnswerCase{"&H", redo, 0}, AnswerCase{"&8", redo, 0},
        AnswerCase{"12%", redo, 0}, AnswerCase{"12\n", redo, 0},
        AnswerCase{"99999999999x", redo, 0}),
    [](const auto& info) { return test::typedName(info.param.text); });

struct ChoiceCase {
  std::string text;
  std::int32_t value;
};

// Leftover text is no error here: 7E gives 7 and 12,5 gives 12. A line feed is skipped even
// between digits, so "4\n2" is 42, and &O8 gives 0 because 8 is no octal digit.
TEST(SecurityChoiceValue, ReadsAsFarAsANumberGoes) {
  const std::vector<ChoiceCase> cases = {
      {"1", 1},
      {"-3", -3},
      {"0.6", 1},
      {"0", 0},
      {"0.5", 0},
      {"", 0},
      {"word", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"&H10", 16},
      {"&H7", 7},
      {"&h1F", 31},
      {"&O7", 7},
      {"&o17", 15},
      {"& H 7", 7},
      {"-&H7", -7},
      {"&7", 0},
      {"&07", 0},
      {"-&7", 0},
      {"&O8", 0},
      {"12abc", 12},
      {" \t\n 42", 42},
      {"4 2", 42},
      {"4\n2", 42},
      {"1e2x", 100},
      {"12,5", 12},
      {"1.2.3", 1},
      {"7E", 7},
      {"-", 0},
      {"&", 0},
      {"-2147483648", INT32_MIN},
      {"2147483647 and more", 2147483647},
  };
  for (const ChoiceCase& c : cases) {
    // The text is added to the message because all rows share one test, and nothing else would
    // tell which one failed.
    EXPECT_EQ(securityChoiceValue(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(SecurityChoiceValue, OutOfRangeIsAnOverflowFailure) {
  // The long hexadecimal text would wrap 64 bits if summed in full; the reader holds the sum at a
  // ceiling above the 32-bit range, so it still counts as overflow.
  for (std::string text : {"2147483648", "-2147483649", "99999999999999", "1e10", "2147483647.5",
                           "1E99999999999999999999", "&HFFFFFFFFFFFFFFFFFFFF"}) {
    try {
      securityChoiceValue(text);
      // Reached only when the call returns normally, so a missing exception cannot pass unnoticed.
      ADD_FAILURE() << "no failure for " << text;
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), "Overflow") << text;
    }
  }
}

}  // namespace
}  // namespace quillset
