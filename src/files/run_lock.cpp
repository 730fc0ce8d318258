/*
 * Keeps two runs from working in one directory at the same time, by an exclusive flock on a file
 * there. RunLock::take opens or creates the file, makes sure it is a regular one and tries the
 * lock without waiting; the RunLock returned holds the descriptor, and closing that gives the lock
 * back. The two queries only look: neither creates the file, and whyARunWouldBeRefused takes no
 * lock at all.
 */
#include "files/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillset {

namespace {

constexpr const char* lockFileName = ".quillset.lock";

// Never through a symbolic link (a dangling one would create a file wherever it points), and
// never waiting on a FIFO or a device put in the lock's place.
constexpr int openFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Why the lock file at `path` cannot be opened, and what the sysop can do about it.
std::string whyNotOpened(const std::string& path, int error) {
  // `error` comes from the failed open and is passed in because the lstat below sets errno anew.
  // lstat looks at a link itself, not at what it leads to.
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0) {
    if (S_ISLNK(status.st_mode)) return "is a symbolic link; remove it";
    if (S_ISDIR(status.st_mode)) return "is a directory; remove it";
    if (!S_ISREG(status.st_mode)) return "is not a regular file; remove it";
    return std::string("cannot be opened (") + std::strerror(error) +
           "); make it readable or remove it";
  }
  // This errno is lstat's: there is no such file, so what failed was creating it, and `error` says
  // why.
  if (errno == ENOENT) {
    std::string created = std::string("cannot be created (") + std::strerror(error) + ")";
    if (error != EACCES && error != EPERM && error != EROFS) return created;
    return created + "; run quillset as a user who may write this directory";
  }
  return std::string("cannot be examined (") + std::strerror(errno) + ")";
}

int openLockFile(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | openFlags, 0666);
  if (descriptor >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS)) {
    return descriptor;
  }
  // It may exist and be only readable for this user, which is enough for flock.
  int writeError = errno;
  descriptor = ::open(path.c_str(), O_RDONLY | openFlags);
  // With no lock file in a directory that cannot be written, the first open gives EACCES and this
  // one ENOENT; the first is the real reason and is the one reported.
  if (descriptor < 0 && errno == ENOENT) errno = writeError;
  return descriptor;
}

}  // namespace

RunLock RunLock::take(const std::string& directory, std::ostream& errors) {
  const std::string path = directory + "/" + lockFileName;
  auto refuse = [&](const std::string& reason) {
    errors << "quillset: cannot lock this directory: " << lockFileName << ' ' << reason << '\n';
    return RunLock(-1, State::refused);
  };
  int descriptor = openLockFile(path);
  if (descriptor < 0) return refuse(whyNotOpened(path, errno));
  struct stat status {};
  // Opening a FIFO or a device can succeed, so the type is checked on the descriptor, which shows
  // what was really opened.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return refuse("is not a regular file; remove it");
  }
  int result;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return RunLock(descriptor, State::held);

  // Kept because close may change errno.
  int reason = errno;
  ::close(descriptor);
  if (reason == EWOULDBLOCK) {
    errors << "quillset: " << anotherRunText << '\n';
    return RunLock(-1, State::takenByAnotherRun);
  }
  // The file system or system cannot lock here; the run is told so and goes on, unlike after a
  // refusal.
  if (reason == ENOLCK || reason == EOPNOTSUPP) {
    errors << "quillset: cannot lock " << lockFileName << " (" << std::strerror(reason)
           << "); going on without the lock\n";
    return RunLock(-1, State::unsupported);
  }
  return refuse(std::string("cannot be locked (") + std::strerror(reason) + ")");
}

std::string RunLock::whyARunWouldBeRefused(const std::string& directory) {
  const std::string path = directory + "/" + lockFileName;
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    // A missing file is no obstacle where the directory can be written, as a run would create it.
    // Otherwise errno now holds the reason access gave.
    if (errno != ENOENT || ::access(directory.c_str(), W_OK) == 0) return {};
    return std::string(lockFileName) + " " + whyNotOpened(path, errno);
  }
  // The 0 is never shown: for anything but a regular file the type alone decides the text.
  if (!S_ISREG(status.st_mode)) return std::string(lockFileName) + " " + whyNotOpened(path, 0);
  int descriptor = ::open(path.c_str(), O_RDONLY | openFlags);
  if (descriptor < 0) return std::string(lockFileName) + " " + whyNotOpened(path, errno);
  ::close(descriptor);
  return {};
}

bool RunLock::heldByAnotherRun(const std::string& directory) {
  int descriptor = ::open((directory + "/" + lockFileName).c_str(), O_RDONLY | openFlags);
  if (descriptor < 0) return false;
  int result;
  do {
    // A shared lock clashes with a run's exclusive one but not with another query's. A file that
    // is missing or cannot be opened counts as not held.
    result = ::flock(descriptor, LOCK_SH | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  bool held = result != 0 && errno == EWOULDBLOCK;
  ::close(descriptor);  // gives back the shared lock when it was taken
  return held;
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
RunLock::RunLock(RunLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), state_(other.state_) {}

RunLock::~RunLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace quillset
