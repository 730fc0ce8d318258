/*
 * A prefix test on TERM: "linux-16color" passes, while "xterm" or no TERM fails.
 */
#include "terminal/os/linux_vt.h"

#include <cstdlib>
#include <cstring>

namespace quillset {

bool onLinuxVt() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

}  // namespace quillset
