#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillset::test {

// The program under test, built beside this binary.
inline constexpr const char* quillsetBinary = QUILLSET_BINARY;

using namespace std::chrono_literals;
// Generous: a bound only ever fails a test that would otherwise wait for ever.
inline constexpr std::chrono::milliseconds defaultBound = 30s;

struct ExitStatus {
  bool exited = false;
  int code = 0;    // when exited
  int signal = 0;  // when killed by a signal
  bool operator==(const ExitStatus&) const = default;

  static ExitStatus fromWaitStatus(int status);
};
ExitStatus exitedWith(int code);
ExitStatus killedBy(int signal);
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// The whole environment a child sees: nothing of the test runner's leaks in.
using Environment = std::map<std::string, std::string>;
Environment baseEnvironment(const std::string& home, const std::string& lang);

// For the child between fork and exec: default dispositions and an empty signal mask, so
// the test runner's settings never change how the program reacts to signals.
void resetSignalsForChild();

// A program's command line and environment laid out for execve before the fork, so that the
// child calls nothing but async-signal-safe functions before it execs.
class PreparedExec {
 public:
  PreparedExec(std::string program, std::vector<std::string> arguments,
               const Environment& environment);
  // execve; returns only on failure.
  void exec() const;

 private:
  std::string program_;
  std::vector<std::string> strings_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// execve with `environment`; returns only on failure.
void execWith(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment);

}  // namespace quillset::test
