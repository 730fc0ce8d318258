#include "console/number_reader.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "failure/run_failure.h"

namespace quillset {

namespace {

constexpr std::uint64_t int32Max = 2147483647;
constexpr std::uint64_t int32MinMagnitude = 2147483648;
// Whole-number digits beyond this many always overflow 32 bits, so nothing longer is summed.
constexpr std::int64_t maxWholeDigits = 10;
// Hex and octal values are summed up to here only: anything larger overflows all the same.
constexpr std::uint64_t radixCeiling = std::uint64_t{1} << 33;

constexpr std::string_view answerBlanks = " \t";
constexpr std::string_view choiceBlanks = " \t\n";

struct Scan {
  bool found = false;
  bool overflow = false;
  std::int32_t value = 0;
  std::size_t end = 0;  // just past the number's last character
};

int digitValue(char c, int radix) {
  int value = 99;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < radix ? value : -1;
}

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// What an ampersand followed by neither H nor O starts: octal digits in a typed answer; in a
// security choice nothing, so such a choice is no number and the level is asked.
enum class BareAmpersand { octal, noNumber };

// Reads one number from the start of a text, passing over the ignorable characters before it
// and between its characters.
class Scanner {
 public:
  Scanner(std::string_view text, std::string_view ignorable, BareAmpersand bareAmpersand)
      : text_(text), ignorable_(ignorable), bareAmpersand_(bareAmpersand) {}

  std::size_t skip(std::size_t from) const {
    while (from < text_.size() && ignorable_.find(text_[from]) != std::string_view::npos) ++from;
    return from;
  }

  Scan scan() const {
    std::size_t p = skip(0);
    bool negative = false;
    if (at(p) == '+' || at(p) == '-') {
      negative = at(p) == '-';
      p = skip(p + 1);
    }
    Scan result;
    std::uint64_t magnitude = 0;
    bool fits =
        at(p) == '&' ? scanRadix(p + 1, result, magnitude) : scanDecimal(p, result, magnitude);
    if (!result.found) return Scan{};
    std::uint64_t limit = negative ? int32MinMagnitude : int32Max;
    if (!fits || magnitude > limit) {
      result.overflow = true;
      return result;
    }
    std::int64_t value = static_cast<std::int64_t>(magnitude);
    result.value = static_cast<std::int32_t>(negative ? -value : value);
    return result;
  }

 private:
  // A NUL byte in the text stops a number just as the end does.
  char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  bool scanRadix(std::size_t p, Scan& result, std::uint64_t& magnitude) const {
    std::size_t q = skip(p);
    int radix = 8;
    if (at(q) == 'H' || at(q) == 'h') {
      radix = 16;
      q = skip(q + 1);
    } else if (at(q) == 'O' || at(q) == 'o') {
      q = skip(q + 1);
    } else if (bareAmpersand_ == BareAmpersand::noNumber) {
      return true;
    }
    for (int d; (d = digitValue(at(q), radix)) >= 0; q = skip(q + 1)) {
      magnitude = std::min(magnitude * radix + d, radixCeiling);
      result.found = true;
      result.end = q + 1;
    }
    return true;
  }

  // The value is significant digits times a power of ten, rounded half to even at the end;
  // no floating point, so long answers round exactly as written.
  bool scanDecimal(std::size_t p, Scan& result, std::uint64_t& magnitude) const {
    std::string digits;  // without leading zeros
    std::int64_t fractionLength = 0;
    bool anyDigit = false;
    std::size_t q = p;
    auto takeDigit = [&](bool fraction) {
      if (!digits.empty() || at(q) != '0') digits += at(q);
      if (fraction) ++fractionLength;
      anyDigit = true;
      result.end = q + 1;
      q = skip(q + 1);
    };
    while (isDecimalDigit(at(q))) takeDigit(false);
    if (at(q) == '.') {
      std::size_t afterPoint = skip(q + 1);
      if (anyDigit || isDecimalDigit(at(afterPoint))) {
        result.end = q + 1;
        q = afterPoint;
        while (isDecimalDigit(at(q))) takeDigit(true);
      }
    }
    if (!anyDigit) return true;
    result.found = true;

    std::int64_t exponent = 0;
    if (at(q) == 'E' || at(q) == 'e' || at(q) == 'D' || at(q) == 'd') {
      std::size_t r = skip(q + 1);
      bool negativeExponent = false;
      if (at(r) == '+' || at(r) == '-') {
        negativeExponent = at(r) == '-';
        r = skip(r + 1);
      }
      // Past this cap the outcome (overflow, or zero) no longer depends on the exponent.
      const std::int64_t cap = static_cast<std::int64_t>(text_.size()) + maxWholeDigits + 1;
      for (; isDecimalDigit(at(r)); r = skip(r + 1)) {
        exponent = std::min(exponent * 10 + (at(r) - '0'), cap);
        result.end = r + 1;
      }
      if (negativeExponent) exponent = -exponent;
    }

    const auto count = static_cast<std::int64_t>(digits.size());
    if (count == 0) return true;
    const std::int64_t wholeDigits = count + exponent - fractionLength;
    if (wholeDigits > maxWholeDigits) return false;

    for (std::int64_t i = 0; i < wholeDigits; ++i) {
      magnitude = magnitude * 10 + (i < count ? digits[i] - '0' : 0);
    }
    if (wholeDigits < 0 || wholeDigits >= count) return true;
    const int first = digits[wholeDigits] - '0';
    const bool restNonZero = std::any_of(digits.begin() + wholeDigits + 1, digits.end(),
                                         [](char c) { return c != '0'; });
    if (first > 5 || (first == 5 && (restNonZero || magnitude % 2 == 1))) ++magnitude;
    return true;
  }

  std::string_view text_;
  std::string_view ignorable_;
  BareAmpersand bareAmpersand_;
};

}  // namespace

NumberAnswer readNumberAnswer(std::string_view text) {
  Scanner scanner(text, answerBlanks, BareAmpersand::octal);
  if (scanner.skip(0) == text.size()) return {NumberStatus::accepted, 0};
  Scan scan = scanner.scan();
  if (!scan.found || scanner.skip(scan.end) != text.size()) return {NumberStatus::redo, 0};
  if (scan.overflow) return {NumberStatus::overflow, 0};
  return {NumberStatus::accepted, scan.value};
}

std::int32_t securityChoiceValue(std::string_view text) {
  Scan scan = Scanner(text, choiceBlanks, BareAmpersand::noNumber).scan();
  if (!scan.found) return 0;
  if (scan.overflow) {
    throw RunFailure(failure::overflow, {Operation::readingSecurityChoice}, {},
                     Condition::valueOutOfRange);
  }
  return scan.value;
}

}  // namespace quillset
