/*
 * Checks both number formats at the ends of their ranges as well as at everyday values. Each
 * format has its own table of cases, and each case's name also names its test.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace quillset {
namespace {

struct SignedCase {
  const char* name;
  std::int64_t value;
  std::string text;
};

void PrintTo(const SignedCase& c, std::ostream* out) {
  *out << c.name;
}

class SignedNumber : public ::testing::TestWithParam<SignedCase> {};

TEST_P(SignedNumber, KeepsThePlaceOfTheSign) {
  EXPECT_EQ(signedNumber(GetParam().value), GetParam().text);
}

// Zero takes the blank, not a minus sign. The smallest 64-bit value has no positive counterpart in
// its own type, so it shows that the magnitude is taken in unsigned arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignedNumber,
    ::testing::Values(
        SignedCase{"Zero", 0, " 0"}, SignedCase{"One", 1, " 1"}, SignedCase{"MinusOne", -1, "-1"},
        SignedCase{"Largest32", 2147483647, " 2147483647"},
        SignedCase{"Smallest32", -2147483648LL, "-2147483648"},
        SignedCase{"Smallest64", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        SignedCase{"Largest64", std::numeric_limits<std::int64_t>::max(), " 9223372036854775807"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ThousandsCase {
  const char* name;
  std::uint64_t value;
  std::string text;
};

// An overload beside the one for SignedCase; the type of the case picks between them.
void PrintTo(const ThousandsCase& c, std::ostream* out) {
  *out << c.name;
}

class WithThousands : public ::testing::TestWithParam<ThousandsCase> {};

TEST_P(WithThousands, GroupsInThrees) {
  EXPECT_EQ(withThousands(GetParam().value), GetParam().text);
}

// 999 and 1000 lie on either side of the first comma. In 1234567 commas fall where 6 and 3 digits
// are left, and in 123456 none is put before the first digit although 6 are left there. The
// largest value has 20 digits, so its first group holds two.
INSTANTIATE_TEST_SUITE_P(Cases, WithThousands,
                         ::testing::Values(ThousandsCase{"Zero", 0, "0"},
                                           ThousandsCase{"ThreeDigits", 999, "999"},
                                           ThousandsCase{"FourDigits", 1000, "1,000"},
                                           ThousandsCase{"LineLimit", 32766, "32,766"},
                                           ThousandsCase{"SixDigits", 123456, "123,456"},
                                           ThousandsCase{"SevenDigits", 1234567, "1,234,567"},
                                           ThousandsCase{"Largest",
                                                         std::numeric_limits<std::uint64_t>::max(),
                                                         "18,446,744,073,709,551,615"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
