/*
 * Compares only the first five characters, so "linux-16color" matches, and an unset TERM does not.
 */
#include "terminal/linux_console.h"

#include <cstdlib>
#include <cstring>

namespace quillset {

bool onLinuxConsole() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

}  // namespace quillset
