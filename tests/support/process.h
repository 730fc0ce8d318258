#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillset::test {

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

// The program under test: the one CMake built beside this binary, unless QUILLSET_PROGRAM
// names another build of it (a cross build, for another machine).
const std::string& quillsetBinary();
// The fault interposer the program under test loads: CMake's, or QUILLSET_PROGRAM_INTERPOSER's,
// built for the machine of QUILLSET_PROGRAM's build.
const std::string& interposerBinary();
// The words that start the program under test before its path: none for a build of this
// machine; for a cross build QUILLSET_RUNNER's, split at blanks (the emulator and its options).
const std::vector<std::string>& programRunner();
// The command line that starts `program` with `arguments` through `runner`: the first word is
// the file to execute.
std::vector<std::string> commandLine(const std::vector<std::string>& runner,
                                     const std::string& program,
                                     const std::vector<std::string>& arguments);
// The same for a program that gets `environment`. Through a runner, what the environment holds
// for the program's own loader (LD_PRELOAD) moves into the command line, set by env(1) just
// before the runner: a program of this machine on the way there (the shell that starts it, the
// job shell) would try to load a library of the other machine and say so on the terminal.
std::vector<std::string> commandLine(const std::vector<std::string>& runner,
                                     const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     Environment& environment);

// For the child between fork and exec: default dispositions and an empty signal mask, so
// the test runner's settings never change how the program reacts to signals.
void resetSignalsForChild();

// A program's command line and environment laid out for execve before the fork, so that the
// child calls nothing but async-signal-safe functions before it execs.
class PreparedExec {
 public:
  PreparedExec(std::string program, std::vector<std::string> arguments,
               const Environment& environment);
  // The command line's first word is the program.
  PreparedExec(const std::vector<std::string>& command, const Environment& environment)
      : PreparedExec(command.front(), {command.begin() + 1, command.end()}, environment) {}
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
