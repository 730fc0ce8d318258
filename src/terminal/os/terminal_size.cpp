/*
 * Asks the kernel for a descriptor's window size; a failed call or a zero dimension gives nullopt.
 */
#include "terminal/os/terminal_size.h"

#include <sys/ioctl.h>

namespace quillset {

std::optional<TerminalSize> terminalSize(int descriptor) {
  winsize size{};
  if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace quillset
