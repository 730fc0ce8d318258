/*
 * Sets and clears the immutable and append-only flags by reading a file's flag word, changing the
 * chosen bits and writing it back, so its other flags survive.
 */
#include "file_flags.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <system_error>

namespace quillset::test {

namespace {

bool changeFlags(const std::filesystem::path& path, int set, int cleared) {
  // O_NONBLOCK keeps the open from waiting on a pipe, and O_NOFOLLOW refuses a symbolic link, so a
  // link's target is not changed in its place.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return false;
  int flags = 0;
  bool changed = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (changed) {
    flags = (flags | set) & ~cleared;
    changed = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(descriptor);
  return changed;
}

}  // namespace

bool markFile(const std::filesystem::path& path, FileMark mark) {
  return changeFlags(path, mark == FileMark::immutable ? FS_IMMUTABLE_FL : FS_APPEND_FL, 0);
}

void unmarkFiles(const std::filesystem::path& directory) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    if (entry.is_regular_file(error) && !entry.is_symlink(error)) {
      changeFlags(entry.path(), 0, FS_IMMUTABLE_FL | FS_APPEND_FL);
    }
  }
}

}  // namespace quillset::test
