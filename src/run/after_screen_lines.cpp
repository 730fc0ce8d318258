#include "run/after_screen_lines.h"

#include <algorithm>

#include "text/printable.h"

namespace quillset {

void AfterScreenLines::add(const std::string& text, Kind kind) {
  kind_ = kind;
  lines_.push_back("quillset: " + printable(text));
}

bool AfterScreenLines::writeTo(std::ostream& out) const {
  for (const std::string& line : lines_) out << line << '\n';
  out.flush();
  return static_cast<bool>(out);
}

bool AfterScreenLines::writeBelow(const TextScreen& screen, std::ostream& out) const {
  int lastInUse = 0;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    if (screen.rowText(row).find_first_not_of(' ') != std::string::npos) lastInUse = row;
  }
  int freshRow = std::max(lastInUse + 1, screen.row() + (screen.column() == 1 ? 0 : 1));
  out << '\r' << std::string(static_cast<std::size_t>(freshRow - screen.row()), '\n');
  return writeTo(out);
}

}  // namespace quillset
