/*
 * Turns wait statuses into values that tests can compare and print, and prepares a child process
 * to become the program under test. The child needs resetSignalsForChild before execWith, because
 * the signal mask and ignored signals survive an exec. Its environment holds just what the caller
 * passes, starting from baseEnvironment, so the settings of the machine running the tests do not
 * leak in.
 */
#include "process.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

ExitStatus ExitStatus::fromWaitStatus(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

ExitStatus exitedWith(int code) {
  return ExitStatus{true, code, 0};
}
ExitStatus killedBy(int signal) {
  return ExitStatus{false, 0, signal};
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.exited) return out << "exit status " << status.code;
  if (status.signal != 0)
    return out << "killed by signal " << status.signal << " (" << strsignal(status.signal) << ")";
  return out << "no exit";
}

Environment baseEnvironment(const std::string& home, const std::string& lang) {
  Environment environment{{"PATH", "/usr/bin:/bin"}, {"HOME", home}};
  if (!lang.empty()) environment["LANG"] = lang;
  return environment;
}

void resetSignalsForChild() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
  }
}

void execWith(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment) {
  // Filled completely before envp takes pointers into it, since a later push_back could move the
  // strings.
  std::vector<std::string> variables;
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // On success this does not return; coming back to the caller means the program could not be
  // started.
  execve(program.c_str(), argv.data(), envp.data());
}

}  // namespace e2e
