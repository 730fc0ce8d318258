#include "files/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillset {

namespace {

constexpr const char* lockFileName = ".quillset.lock";

}  // namespace

RunLock RunLock::take(const std::string& directory, std::ostream& errors) {
  std::string path = directory + "/" + lockFileName;
  int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    errors << "quillset: cannot open " << lockFileName << " (" << std::strerror(errno)
           << "); going on without the lock\n";
    return RunLock(-1, State::unavailable);
  }
  int result;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return RunLock(descriptor, State::held);

  int reason = errno;
  ::close(descriptor);
  if (reason == EWOULDBLOCK) {
    errors << "quillset: another run of quillset is using this directory\n";
    return RunLock(-1, State::takenByAnotherRun);
  }
  errors << "quillset: cannot lock " << lockFileName << " (" << std::strerror(reason)
         << "); going on without the lock\n";
  return RunLock(-1, State::unavailable);
}

RunLock::RunLock(RunLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), state_(other.state_) {}

RunLock::~RunLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace quillset
