#include "text/printable.h"

namespace quillset {

std::string printable(std::string_view text) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (char character : text) {
    auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += character;
      continue;
    }
    switch (byte) {
      case 0x07:
        shown += "\\a";
        break;
      case 0x08:
        shown += "\\b";
        break;
      case 0x09:
        shown += "\\t";
        break;
      case 0x0A:
        shown += "\\n";
        break;
      case 0x0B:
        shown += "\\v";
        break;
      case 0x0C:
        shown += "\\f";
        break;
      case 0x0D:
        shown += "\\r";
        break;
      case 0x1B:
        shown += "\\e";
        break;
      default:
        shown += "\\x";
        shown += hexDigits[byte >> 4];
        shown += hexDigits[byte & 0x0F];
    }
  }
  return shown;
}

}  // namespace quillset
