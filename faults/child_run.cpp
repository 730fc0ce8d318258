/*
 * Starts the program in a forked child with its own directory, environment and standard streams,
 * then polls until it ends and collects how it ended and what it printed. runChild prepares the
 * input file and the environment block before the fork; the parent's loop then reaps the child,
 * feeds staged keys through a pipe and applies the kill moment and the timeout. Output goes to
 * files in a temporary directory that lasts as long as the call, so it is read back before
 * runChild returns. faultEnvironment builds the entries a caller passes in
 * ChildOptions::environment to load the interposer.
 */
#include "child_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace faults {

namespace {

// A file that cannot be opened reads as an empty string, so a child that died before creating its
// output gives empty text.
std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Standard streams live outside the BBS directory, so the program never sees them there.
class StreamFiles {
 public:
  StreamFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-streams-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a mutable string and holds the
    // real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~StreamFiles() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string in() const { return path_ + "/in"; }
  std::string out() const { return path_ + "/out"; }
  std::string err() const { return path_ + "/err"; }

 private:
  std::string path_;
};

std::map<std::string, std::string> baseEnvironment() {
  std::map<std::string, std::string> environment = {
      {"PATH", "/usr/bin:/bin"},
      {"HOME", "/nonexistent"},
      {"LANG", "C.UTF-8"},
      {"TERM", "dumb"},
  };
  // The sanitizer build's settings reach the program; the interposer comes before the
  // sanitizer runtime in the load order, which is harmless for these calls.
  std::string asan = "verify_asan_link_order=0:detect_leaks=0";
  // The caller's options go in front: "halt_on_error=1" becomes
  // "halt_on_error=1:verify_asan_link_order=0:detect_leaks=0".
  if (const char* given = ::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
  environment["ASAN_OPTIONS"] = asan;
  if (const char* given = ::getenv("UBSAN_OPTIONS")) environment["UBSAN_OPTIONS"] = given;
  return environment;
}

}  // namespace

const char* programPath() {
  return QUILLSET_PROGRAM;
}
const char* interposerPath() {
  return QUILLSET_INTERPOSER;
}

std::map<std::string, std::string> faultEnvironment(const std::string& directory,
                                                    const std::string& call, long nth,
                                                    const std::string& log,
                                                    const std::string& fileFilter, int error,
                                                    bool shortWrite) {
  // canonical() throws when the directory does not exist, so it must be created first.
  std::map<std::string, std::string> environment = {
      {"LD_PRELOAD", interposerPath()},
      {"QUILLSET_FAULT_DIR", std::filesystem::canonical(directory).string()},
      {"QUILLSET_FAULT_CALL", call},
      {"QUILLSET_FAULT_NTH", std::to_string(nth)},
      {"QUILLSET_FAULT_LOG", log},
  };
  // Settings left at their defaults are not passed at all: the interposer then counts files of any
  // name and fails with EIO. For the short write the variable's presence counts, not its value.
  if (!fileFilter.empty()) environment["QUILLSET_FAULT_FILE"] = fileFilter;
  if (error != 0) environment["QUILLSET_FAULT_ERRNO"] = std::to_string(error);
  if (shortWrite) environment["QUILLSET_FAULT_SHORT"] = "1";
  return environment;
}

ChildResult runChild(const ChildOptions& options) {
  StreamFiles streams;
  writeWhole(streams.in(), options.input);

  std::map<std::string, std::string> environment = baseEnvironment();
  // An entry from the options replaces a base entry of the same name.
  for (const auto& [name, value] : options.environment) environment[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once entries is complete, since a later push_back could move the
  // strings. The list ends with the null pointer execve needs.
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = programPath();
  char* argv[] = {program.data(), nullptr};

  // A program that dies before reading its keys must not take the test runner with it.
  ::signal(SIGPIPE, SIG_IGN);
  // Both ends stay -1 when no stages are given, which later checks read as "no pipe". With
  // O_CLOEXEC the program does not inherit the write end, which would keep it from ever seeing end
  // of input.
  int keys[2] = {-1, -1};
  if (!options.stages.empty() && ::pipe2(keys, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  auto started = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int in = keys[0] >= 0 ? ::dup(keys[0]) : ::open(streams.in().c_str(), O_RDONLY);
    int out = ::open(streams.out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(streams.err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit code 126 reports failed preparation and 127 a failed exec. _exit leaves the parent's
    // copied stdio buffers and exit handlers alone.
    if (in < 0 || out < 0 || err < 0 || ::chdir(options.directory.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setsid();  // no controlling terminal: pipe mode throughout
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored across exec, so without this the program would inherit the
    // SIGPIPE setting made above.
    for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
    if (options.fileSizeLimit) {
      // SIGXFSZ keeps its default action: the program itself must turn it into EFBIG.
      rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }

  // With the parent's read end closed, a write after the program's death fails with EPIPE instead
  // of filling a pipe nobody reads.
  if (keys[0] >= 0) ::close(keys[0]);
  std::size_t stage = 0;
  ChildResult result;
  int status = 0;
  bool killed = false;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // Stages go strictly in order, and several may go in one pass; a stage without a ready
    // function is sent at once.
    while (keys[1] >= 0 && stage < options.stages.size() &&
           (!options.stages[stage].ready || options.stages[stage].ready())) {
      if (options.stages[stage].before) options.stages[stage].before();
      const std::string& bytes = options.stages[stage].bytes;
      if (::write(keys[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        break;  // the program is gone; waitpid tells how
      }
      ++stage;
    }
    if (keys[1] >= 0 && stage == options.stages.size()) {
      ::close(keys[1]);  // the end of the keys
      // The -1 stops further sending and prevents a second close after the loop.
      keys[1] = -1;
    }
    auto elapsed = std::chrono::steady_clock::now() - started;
    // A planned kill leaves timedOut false, which tells it from a timeout. The loop goes on after
    // either kill until waitpid has reaped the child.
    if (!killed && options.killAfter && elapsed >= *options.killAfter) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    if (!killed && elapsed >= options.timeout) {
      ::kill(pid, SIGKILL);
      killed = true;
      result.timedOut = true;
    }
    // Fine-grained only while a kill moment is ahead; otherwise a short nap is enough.
    std::this_thread::sleep_for(options.killAfter && !killed ? std::chrono::microseconds(50)
                                                             : std::chrono::microseconds(1000));
  }
  // Still open when the program ended before all stages were sent.
  if (keys[1] >= 0) ::close(keys[1]);
  // Includes the last nap, so it can exceed the program's real run time by about a millisecond.
  result.duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  // Only one side is filled in: after a SIGKILL, signal is 9 while exited stays false and code
  // stays -1.
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.output = readWhole(streams.out());
  result.errors = readWhole(streams.err());
  return result;
}

}  // namespace faults
