#include "process.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace quillset::test {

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

PreparedExec::PreparedExec(std::string program, std::vector<std::string> arguments,
                           const Environment& environment)
    : program_(std::move(program)) {
  strings_.push_back(program_);
  for (auto& argument : arguments) strings_.push_back(std::move(argument));
  const std::size_t argumentCount = strings_.size();
  for (const auto& [name, value] : environment) strings_.push_back(name + "=" + value);
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    (i < argumentCount ? argv_ : envp_).push_back(strings_[i].data());
  }
  argv_.push_back(nullptr);
  envp_.push_back(nullptr);
}

void PreparedExec::exec() const {
  execve(program_.c_str(), argv_.data(), envp_.data());
}

void execWith(const std::string& program, const std::vector<std::string>& arguments,
              const Environment& environment) {
  PreparedExec(program, arguments, environment).exec();
}

}  // namespace quillset::test
