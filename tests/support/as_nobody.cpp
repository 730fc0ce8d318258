/*
 * Forks a child that gives up root, runs the callback there and hands its exit status back through
 * waitpid.
 */
#include "as_nobody.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace quillset::test {

namespace {

// This status is reserved: a body that returns 255 is reported as -1 too.
constexpr int couldNotBecomeNobody = 255;

}  // namespace

int runAsNobody(const std::function<int()>& body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || ::geteuid() != 0) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The user id goes last, since without root the groups could no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      ::_exit(couldNotBecomeNobody);
    }
    int result = body();
    ::_exit(result & 0xFF);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) == couldNotBecomeNobody) return -1;
  return WEXITSTATUS(status);
}

}  // namespace quillset::test
