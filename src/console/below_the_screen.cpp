#include "console/below_the_screen.h"

#include <algorithm>

namespace quillset {

int firstRowBelowTheScreen(const TextScreen& screen) {
  int lastInUse = 0;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    if (screen.rowText(row).find_first_not_of(' ') != std::string::npos) lastInUse = row;
  }
  return std::max(lastInUse + 1, screen.row() + (screen.column() == 1 ? 0 : 1));
}

std::string moveBelowTheScreen(const TextScreen& screen) {
  return "\r" +
         std::string(static_cast<std::size_t>(firstRowBelowTheScreen(screen) - screen.row()), '\n');
}

}  // namespace quillset
