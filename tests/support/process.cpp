/*
 * Works out what to start for the program under test and lays it out for execve. The variables
 * that choose the program, interposer and runner are read once, at the first call, and kept for
 * the life of the test binary. commandLine joins runner, program and arguments and may take
 * LD_PRELOAD out of the environment, so it must come before PreparedExec, which turns both into
 * the pointer arrays execve takes. ExitStatus carries the outcome from waitpid to comparisons and
 * messages.
 */
#include "process.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <utility>

namespace quillset::test {

const std::string& quillsetBinary() {
  static const std::string program = [] {
    const char* given = ::getenv("QUILLSET_PROGRAM");
    // A variable set to the empty string counts as unset.
    return std::string(given != nullptr && *given != '\0' ? given : QUILLSET_BINARY);
  }();
  return program;
}

const std::string& interposerBinary() {
  static const std::string interposer = [] {
    const char* given = ::getenv("QUILLSET_PROGRAM_INTERPOSER");
    return std::string(given != nullptr && *given != '\0' ? given : QUILLSET_INTERPOSER);
  }();
  return interposer;
}

namespace {

// Found in the test runner's own PATH: the children's environment has a PATH of its own, and
// execve looks in none.
std::string inPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = ::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An empty entry in PATH means the current directory, as it does for a shell: with `:/bin`,
    // `./name` is tried before `/bin/name`.
    std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error("QUILLSET_RUNNER: no " + program + " in PATH");
}

}  // namespace

const std::vector<std::string>& programRunner() {
  static const std::vector<std::string> runner = [] {
    std::vector<std::string> words;
    if (const char* given = ::getenv("QUILLSET_RUNNER")) {
      std::istringstream text(given);
      for (std::string word; text >> word;) words.push_back(word);
    }
    // Only the first word is looked up: `emu -L /lib` may become `/usr/bin/emu`, `-L`, `/lib`. An
    // unset or blank variable leaves the list empty, which means no runner.
    if (!words.empty()) words.front() = inPath(words.front());
    return words;
  }();
  return runner;
}

std::vector<std::string> commandLine(const std::vector<std::string>& runner,
                                     const std::string& program,
                                     const std::vector<std::string>& arguments) {
  std::vector<std::string> command = runner;
  command.push_back(program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

std::vector<std::string> commandLine(const std::vector<std::string>& runner,
                                     const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     Environment& environment) {
  std::vector<std::string> command = commandLine(runner, program, arguments);
  auto preload = environment.find("LD_PRELOAD");
  if (runner.empty() || preload == environment.end()) return command;
  // With runner `emu`, program `p` and a preload of `x.so` the result is `/usr/bin/env
  // LD_PRELOAD=x.so emu p`. The entry is erased only after its value has been copied.
  command.insert(command.begin(), {"/usr/bin/env", "LD_PRELOAD=" + preload->second});
  environment.erase(preload);
  return command;
}

// A status that is neither an exit nor a death by signal keeps the defaults, printed as `no exit`.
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
    // Ignored signals stay ignored across execve, so they have to be put back to default here; the
    // kernel lets no process change these two.
    if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
  }
}

PreparedExec::PreparedExec(std::string program, std::vector<std::string> arguments,
                           const Environment& environment)
    : program_(std::move(program)) {
  strings_.push_back(program_);
  for (auto& argument : arguments) strings_.push_back(std::move(argument));
  // Marks where the arguments end: the strings before this index go to argv_, the rest to envp_.
  const std::size_t argumentCount = strings_.size();
  for (const auto& [name, value] : environment) strings_.push_back(name + "=" + value);
  // Pointers are taken only once strings_ is complete, since growing the vector could move the
  // strings and leave them dangling.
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
