#include "files/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillset {

bool openClosedStandardStreams() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is taken, which is this one: the lower ones are open by now.
    int opened = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (opened != descriptor) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

void makeWriteSignalsErrors() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

bool standardErrorIsTheDisplay() {
  if (::isatty(STDOUT_FILENO) != 1 || ::isatty(STDERR_FILENO) != 1) return false;
  struct stat display {};
  struct stat errors {};
  if (::fstat(STDOUT_FILENO, &display) != 0 || ::fstat(STDERR_FILENO, &errors) != 0) return false;
  return display.st_rdev == errors.st_rdev;
}

}  // namespace quillset
