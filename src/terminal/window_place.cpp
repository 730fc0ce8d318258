/*
 * Places the emulated screen's rows on the terminal, counting from 1.
 */
#include "terminal/window_place.h"

#include <algorithm>

#include "console/text_screen.h"

namespace quillset {

int windowTopFor(int terminalRows, int cursorRow) {
  if (terminalRows <= TextScreen::rows) return 1;
  cursorRow = std::clamp(cursorRow, 1, terminalRows);
  return std::min(cursorRow, terminalRows - TextScreen::rows + 1);
}

int windowTopAfterResize(int windowTop, int terminalRows) {
  // The inner max keeps the upper bound from falling below 1, since std::clamp needs its bounds in
  // order.
  return std::clamp(windowTop, 1, std::max(1, terminalRows - TextScreen::rows + 1));
}

}  // namespace quillset
