/*
 * Turns bytes into shown text and pads by input byte count, cutting nothing.
 */
#include "check/report_text.h"

namespace quillset {

std::string paddedCell(std::string_view bytes, std::size_t width, GlyphMode mode) {
  std::string cell = shownText(bytes, mode);
  if (bytes.size() < width) cell.append(width - bytes.size(), ' ');
  return cell;
}

}  // namespace quillset
