/*
 * Pads text with blanks; comparing sizes first also keeps the unsigned subtraction from wrapping
 * round for a longer text.
 */
#include "text/columns.h"

namespace quillset {

std::string rightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string leftAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace quillset
