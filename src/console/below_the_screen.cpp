#include "console/below_the_screen.h"

#include <algorithm>

namespace quillset {

int firstRowBelowTheScreen(const TextScreen& screen) {
  // From the bottom up, cell by cell: the renderer asks at every frame it sends.
  int lastInUse = 0;
  for (int row = TextScreen::rows; row >= 1 && lastInUse == 0; --row) {
    for (int column = 1; column <= TextScreen::columns; ++column) {
      if (screen.known(row, column) && screen.cell(row, column).character != ' ') {
        lastInUse = row;
        break;
      }
    }
  }
  return std::max(lastInUse + 1, screen.row() + (screen.column() == 1 ? 0 : 1));
}

std::string moveBelowTheScreen(const TextScreen& screen) {
  return "\r" +
         std::string(static_cast<std::size_t>(firstRowBelowTheScreen(screen) - screen.row()), '\n');
}

}  // namespace quillset
