/*
 * Runs a program with its input on a pipe and both outputs in scratch files, then reports how it
 * ended and what it wrote. The command line is laid out before the fork, so the child only resets
 * signals, rearranges descriptors and execs. The parent feeds input and checks for the child's end
 * in one loop, so neither a full pipe nor a program that reads nothing can hold it beyond the time
 * limit. The outputs are read back once the child has been reaped.
 */
#include "pipe_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillset::test {
namespace {

// A file outside the BBS directory, so the directory holds only what the program made.
class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillset-out-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy.
    // O_CLOEXEC covers this descriptor only; the copies dup2 makes in the child stay open across
    // exec.
    fd_ = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("mkostemp failed");
    path_ = buffer.data();
  }
  ~ScratchFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

PipeResult runPiped(const TemporaryBbs& directory, std::string_view input,
                    const PipeOptions& options) {
  ScratchFile out;
  ScratchFile err;
  int inputPipe[2];
  // Without O_CLOEXEC the child would keep its own copy of the write end and never see end of
  // input.
  if (pipe2(inputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");

  Environment environment = baseEnvironment(directory.path().string(), options.lang);
  for (const auto& [name, value] : options.extraEnvironment) environment[name] = value;
  // This may move LD_PRELOAD out of `environment`, so it has to run before PreparedExec copies it.
  const std::vector<std::string> command =
      commandLine(options.runner, options.program, options.arguments, environment);
  const PreparedExec program(command, environment);
  const std::string home = directory.path().string();

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    resetSignalsForChild();
    setsid();  // no controlling terminal: /dev/tty must not lead anywhere either
    dup2(inputPipe[0], STDIN_FILENO);
    dup2(out.fd(), STDOUT_FILENO);
    dup2(err.fd(), STDERR_FILENO);
    if (chdir(home.c_str()) != 0) _exit(126);
    program.exec();
    _exit(127);
  }
  close(inputPipe[0]);
  int writeEnd = inputPipe[1];
  fcntl(writeEnd, F_SETFL, O_NONBLOCK);
  // The program may stop reading early; its closed pipe must not kill the test.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGPIPE, &ignore, &previous);

  PipeResult result;
  std::size_t written = 0;
  if (input.empty()) {
    close(writeEnd);
    writeEnd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + defaultBound;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    if (writeEnd >= 0) {
      // A non-blocking write may take only part of the input or, with the pipe full, fail with
      // EAGAIN; `written` keeps the place for the next round.
      ssize_t n = write(writeEnd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        close(writeEnd);
        writeEnd = -1;
      }
    }
    pollfd none{};
    poll(&none, 0, 2);
  }
  if (writeEnd >= 0) close(writeEnd);
  sigaction(SIGPIPE, &previous, nullptr);

  result.status = ExitStatus::fromWaitStatus(status);
  // The SIGKILL above was this function's own, so a timed-out run reports no exit instead of a
  // signal.
  if (result.timedOut) result.status = ExitStatus{};
  result.output = out.contents();
  result.errors = err.contents();
  return result;
}

}  // namespace quillset::test
