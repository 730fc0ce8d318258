/*
 * Turns file bytes into screen glyphs and pads them to a column's width.
 */
#include "check/report_text.h"

namespace quillset {

std::string shownText(std::string_view bytes, GlyphMode mode) {
  std::string shown;
  shown.reserve(bytes.size());
  for (char byte : bytes) shown += glyphBytes(static_cast<std::uint8_t>(byte), mode);
  return shown;
}

std::string paddedCell(std::string_view bytes, std::size_t width, GlyphMode mode) {
  std::string cell = shownText(bytes, mode);
  // Counts input bytes, since one glyph may take several; longer text is not cut.
  if (bytes.size() < width) cell.append(width - bytes.size(), ' ');
  return cell;
}

}  // namespace quillset
