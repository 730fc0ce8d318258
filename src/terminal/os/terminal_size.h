#pragma once

#include <optional>

namespace quillset {

struct TerminalSize {
  int rows;
  int columns;
};

// The terminal's size, or nullopt when the terminal does not know it.
std::optional<TerminalSize> terminalSize(int descriptor);

}  // namespace quillset
