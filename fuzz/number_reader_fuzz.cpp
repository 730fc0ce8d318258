// The numeric answer and the security choice on arbitrary text. Beyond not crashing: a
// trailing character that cannot continue a number never lets an answer through and never
// changes a security choice; blanks around an answer change nothing; plain integers read as
// their value; and an accepted answer means the same number as a security choice.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/number_reader.h"
#include "failure/run_failure.h"
#include "fuzz_check.h"

namespace {

using quillset::NumberAnswer;
using quillset::NumberStatus;
using quillset::fuzz::require;

// nullopt for the overflow failure, the only failure the conversion may raise.
std::optional<std::int32_t> choiceOf(std::string_view text) {
  try {
    return quillset::securityChoiceValue(text);
  } catch (const quillset::RunFailure& failure) {
    require(std::string_view(failure.message()) == quillset::failure::overflow,
            "a security choice fails only on overflow");
    return std::nullopt;
  }
}

bool sameAnswer(const NumberAnswer& a, const NumberAnswer& b) {
  return a.status == b.status && (a.status != NumberStatus::accepted || a.value == b.value);
}

// Blanks, an optional minus and one to nine digits, blanks: the value is beyond doubt.
std::optional<std::int32_t> plainInteger(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t");
  if (at == std::string_view::npos) return std::nullopt;
  bool negative = text[at] == '-';
  if (negative) ++at;
  std::size_t digitsEnd = text.find_first_not_of("0123456789", at);
  if (digitsEnd == std::string_view::npos) digitsEnd = text.size();
  std::size_t digits = digitsEnd - at;
  if (digits == 0 || digits > 9) return std::nullopt;
  if (text.find_first_not_of(" \t", digitsEnd) != std::string_view::npos) return std::nullopt;
  std::int32_t value = 0;
  for (std::size_t i = at; i < digitsEnd; ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Typed answers are at most 255 bytes; the choice comes from a file and may be far longer.
  std::string text(reinterpret_cast<const char*>(data), size);

  NumberAnswer answer = quillset::readNumberAnswer(text);
  require(answer.status == NumberStatus::accepted || answer.status == NumberStatus::overflow ||
              answer.status == NumberStatus::redo,
          "an answer has one of the three outcomes");
  require(quillset::readNumberAnswer(text + "x").status != NumberStatus::accepted,
          "a number followed by anything but blanks is refused");
  require(sameAnswer(quillset::readNumberAnswer(" " + text + " "), answer),
          "blanks around an answer change nothing");
  if (std::optional<std::int32_t> plain = plainInteger(text)) {
    require(answer.status == NumberStatus::accepted && answer.value == *plain,
            "a plain integer is accepted as its value");
  }

  std::optional<std::int32_t> choice = choiceOf(text);
  require(choiceOf(text + "x") == choice, "reading a choice stops where the number stops");
  require(choiceOf(" \t\n" + text) == choice, "blanks, tabs and line feeds before it are skipped");
  // Only the answer knows the bare ampersand for octal, and only a choice skips line feeds.
  if (answer.status == NumberStatus::accepted && text.find_first_of("\n&") == std::string::npos) {
    require(choice == answer.value, "an accepted answer is the same number as a choice");
  }
  return 0;
}
