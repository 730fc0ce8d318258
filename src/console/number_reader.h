#pragma once

#include <cstdint>
#include <string_view>

namespace quillset {

enum class NumberStatus { accepted, overflow, redo };

struct NumberAnswer {
  NumberStatus status = NumberStatus::redo;
  std::int32_t value = 0;
};

// The answer to a numeric question: blanks and tabs, one number (sign, digits, point, exponent
// E or D; blanks and tabs between its characters ignored; &H hexadecimal, &O or & octal), then
// only blanks. Rounded half to even. Empty or blank text gives 0.
NumberAnswer readNumberAnswer(std::string_view text);

// An entry's security choice: leading blanks, tabs and line feeds skipped, then a number read
// as far as it goes (the rest ignored); hexadecimal and octal only after &H and &O, an
// ampersand alone being no number. Text that does not begin with a number gives 0.
// Throws RunFailure("Overflow") when the rounded value does not fit in 32 bits.
std::int32_t securityChoiceValue(std::string_view text);

}  // namespace quillset
