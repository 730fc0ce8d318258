/*
 * Serves standard input and output through a PipeConsole and leaves the error stream unused.
 */
#include "platform/console.h"

#include <unistd.h>

#include "platform/pipe_console.h"

namespace quillset {

std::unique_ptr<Console> openConsole(std::ostream& /*errors*/) {
  return std::make_unique<PipeConsole>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace quillset
