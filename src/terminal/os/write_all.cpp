#include "terminal/os/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quillset {

bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone sharing the terminal made it non-blocking: wait as a blocking write would.
      pollfd request{descriptor, POLLOUT, 0};
      if (::poll(&request, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace quillset
