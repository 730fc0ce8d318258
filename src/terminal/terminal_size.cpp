/*
 * Asks the terminal driver for its size and works out which terminal row holds the top row of the
 * emulated screen.
 */
#include "terminal/terminal_size.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "console/text_screen.h"

namespace quillset {

std::optional<TerminalSize> terminalSize(int descriptor) {
  winsize size{};
  // A reply of zero rows or columns tells nothing usable, so it counts as no answer, just as a
  // failed call does.
  if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

int windowTopFor(int terminalRows, int cursorRow) {
  if (terminalRows <= TextScreen::rows) return 1;
  cursorRow = std::clamp(cursorRow, 1, terminalRows);
  return std::min(cursorRow, terminalRows - TextScreen::rows + 1);
}

int windowTopAfterResize(int windowTop, int terminalRows) {
  return std::clamp(windowTop, 1, std::max(1, terminalRows - TextScreen::rows + 1));
}

}  // namespace quillset
