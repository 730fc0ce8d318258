/*
 * Builds the result in one pass from left to right, at each step either copying a byte or a whole
 * UTF-8 character or spelling the byte out as an escape. The loop picks the step, and a strict
 * length check decides whether bytes from 0x80 up form a character. Nothing is kept between calls.
 */
#include "text/printable.h"

#include <cstddef>

namespace quillset {

namespace {

void escape(unsigned char byte, std::string& shown) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  switch (byte) {
    case 0x07:
      shown += "\\a";
      return;
    case 0x08:
      shown += "\\b";
      return;
    case 0x09:
      shown += "\\t";
      return;
    case 0x0A:
      shown += "\\n";
      return;
    case 0x0B:
      shown += "\\v";
      return;
    case 0x0C:
      shown += "\\f";
      return;
    case 0x0D:
      shown += "\\r";
      return;
    case 0x1B:
      shown += "\\e";
      return;
    default:
      // The fallback gives two digits, high half first: 0x9B becomes 9 and b, so `\x9b`.
      shown += "\\x";
      shown += hexDigits[byte >> 4];
      shown += hexDigits[byte & 0x0F];
  }
}

bool isControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// The length of the valid UTF-8 character at the start of `text`; 0 when there is none.
std::size_t utf8Length(std::string_view text) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Reads a byte before the size is checked, so `text` must not be empty.
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first so that at(1) stays in bounds: E2 96 at the end of the text needs 3
  // bytes, has 2 and gives 0.
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string printable(std::string_view text, TextEncoding encoding) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // In eightBit each byte ends here, so the UTF-8 check never sees it.
    if (byte < 0x80 || encoding == TextEncoding::eightBit) {
      if (isControl(byte) || (byte >= 0x80 && byte <= 0x9F)) {
        escape(byte, shown);
      } else {
        shown += text[i];
      }
      ++i;
      continue;
    }
    std::size_t length = utf8Length(text.substr(i));
    // U+0080-U+009F is C2 80-C2 9F.
    bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (length == 0 || c1) {
      escape(byte, shown);
      if (c1) escape(static_cast<unsigned char>(text[i + 1]), shown);
      // After an invalid lead only one byte is passed, so that the next is judged afresh: E2
      // followed by A shows as `\xe2A`.
      i += c1 ? 2 : 1;
      continue;
    }
    shown.append(text.substr(i, length));
    i += length;
  }
  return shown;
}

}  // namespace quillset
