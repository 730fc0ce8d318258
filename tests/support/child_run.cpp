/*
 * Starts a program in a child process and collects its exit status, output and cost. One way feeds
 * it a file or timed stages of keys and can kill it at a chosen moment, another measures a run
 * between two files, and the third talks to it over a pseudo-terminal. Each prepares the exec
 * before the fork, so the child has little left to do. On the pseudo-terminal, bytes to send wait
 * in a queue and received bytes pile up in a buffer, and both move forward while the caller waits
 * for text or for the exit.
 */
#include "child_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

#include "temporary_directory.h"

namespace quillset::test {

namespace {

// A file that cannot be opened reads as an empty string, so a child that died before creating its
// output shows as one with no output.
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
  StreamFiles() : path_(makeTemporaryDirectory("qs-streams").string()) {}
  ~StreamFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string in() const { return path_ + "/in"; }
  std::string out() const { return path_ + "/out"; }
  std::string err() const { return path_ + "/err"; }

 private:
  std::string path_;
};

Environment faultRunEnvironment() {
  Environment environment = {
      {"PATH", "/usr/bin:/bin"},
      {"HOME", "/nonexistent"},
      {"LANG", "C.UTF-8"},
      {"TERM", "dumb"},
  };
  // The sanitizer build's settings reach the program; the interposer comes before the
  // sanitizer runtime in the load order, which is harmless for these calls.
  std::string asan = "verify_asan_link_order=0:detect_leaks=0";
  // The settings given from outside come first: "x=1" becomes
  // "x=1:verify_asan_link_order=0:detect_leaks=0", so the two needed here have the last word.
  if (const char* given = ::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
  environment["ASAN_OPTIONS"] = asan;
  if (const char* given = ::getenv("UBSAN_OPTIONS")) environment["UBSAN_OPTIONS"] = given;
  return environment;
}

}  // namespace

// The optional settings are left out of the environment when the filter is empty, the error is 0
// or no short write is asked. The directory must already exist, because canonical throws
// otherwise.
std::map<std::string, std::string> faultEnvironment(const std::string& directory,
                                                    const std::string& call, long nth,
                                                    const std::string& log,
                                                    const std::string& fileFilter, int error,
                                                    bool shortWrite) {
  std::map<std::string, std::string> environment = {
      {"LD_PRELOAD", interposerBinary()},
      {"QUILLSET_FAULT_DIR", std::filesystem::canonical(directory).string()},
      {"QUILLSET_FAULT_CALL", call},
      {"QUILLSET_FAULT_NTH", std::to_string(nth)},
      {"QUILLSET_FAULT_LOG", log},
  };
  if (!fileFilter.empty()) environment["QUILLSET_FAULT_FILE"] = fileFilter;
  if (error != 0) environment["QUILLSET_FAULT_ERRNO"] = std::to_string(error);
  if (shortWrite) environment["QUILLSET_FAULT_SHORT"] = "1";
  return environment;
}

// With stages given, standard input is a pipe fed by the loop below; without them it is the file
// holding options.input. The stream files vanish when the function returns, so their contents are
// copied into the result first.
ChildResult runChild(const ChildOptions& options) {
  StreamFiles streams;
  writeWhole(streams.in(), options.input);

  Environment environment = faultRunEnvironment();
  // The caller's variables are laid over the defaults, so a test can replace any of them.
  for (const auto& [name, value] : options.environment) environment[name] = value;
  const std::vector<std::string> command =
      commandLine(programRunner(), quillsetBinary(), options.arguments, environment);
  // Built here, along with the path strings below, because the child of a process with several
  // threads must not allocate memory between fork and exec.
  const PreparedExec program(command, environment);
  const std::string in = streams.in();
  const std::string out = streams.out();
  const std::string err = streams.err();

  // A program that dies before reading its keys must not take the test runner with it.
  ::signal(SIGPIPE, SIG_IGN);
  int keys[2] = {-1, -1};
  // O_CLOEXEC keeps the program from inheriting the write end. If it held that end itself, it
  // would never see the end of its keys.
  if (!options.stages.empty() && ::pipe2(keys, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  auto started = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int input = keys[0] >= 0 ? ::dup(keys[0]) : ::open(in.c_str(), O_RDONLY);
    int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Status 126 marks a child that could not be set up, and 127 one whose exec failed.
    if (input < 0 || output < 0 || errors < 0 || ::chdir(options.directory.c_str()) != 0) {
      ::_exit(126);
    }
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(errors, 2);
    ::setsid();  // no controlling terminal: pipe mode throughout
    // The parent ignores SIGPIPE, and an ignored signal stays ignored across exec, so the child
    // needs its signals reset.
    resetSignalsForChild();
    if (options.fileSizeLimit) {
      // SIGXFSZ keeps its default action: the program itself must turn it into EFBIG.
      rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    program.exec();
    ::_exit(127);
  }

  // Once the parent's read end is closed, a write after the program's death fails at once with
  // EPIPE.
  if (keys[0] >= 0) ::close(keys[0]);
  std::size_t stage = 0;
  ChildResult result;
  int status = 0;
  bool killed = false;
  for (;;) {
    // WNOHANG lets the loop go on to the stages and the time limits while the program runs.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // A stage without a ready function is sent at once, and one that is not ready is asked again
    // on the next pass. Stages keep their order, and several can go out in one pass.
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
      keys[1] = -1;
    }
    auto elapsed = std::chrono::steady_clock::now() - started;
    // The planned kill leaves timedOut false. After either kill the loop goes on until waitpid has
    // collected the child, and the flag prevents a second kill.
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
  // The program may end before all stages were sent, in which case the write end is still open
  // here.
  if (keys[1] >= 0) ::close(keys[1]);
  // The end is noticed only on a pass of the loop, so the duration can include the last nap.
  result.duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const ExitStatus ended = ExitStatus::fromWaitStatus(status);
  result.exited = ended.exited;
  // A child ended by a signal has no exit code and gets -1.
  result.code = ended.exited ? ended.code : -1;
  result.signal = ended.signal;
  result.output = readWhole(streams.out());
  result.errors = readWhole(streams.err());
  return result;
}

}  // namespace quillset::test

namespace quillset::test {

namespace {

using Clock = std::chrono::steady_clock;

// ESC [ 6 n asks the terminal for the cursor position. No screen is kept here, so the reply is a
// fixed row 1, column 1.
constexpr std::string_view cursorQuery = "\x1b[6n";
constexpr std::string_view cursorAnswer = "\x1b[1;1R";
// ESC [ c asks what kind of terminal is attached. A program that waits for this reply would stall
// if nobody gave it.
constexpr std::string_view attributesQuery = "\x1b[c";
constexpr std::string_view attributesAnswer = "\x1b[?1;2c";

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// User and system time together; 1 s and 500000 us make 1.5.
double cpuOf(const rusage& usage) {
  auto add = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return add(usage.ru_utime) + add(usage.ru_stime);
}

Environment environmentFor(const Command& command, bool terminal) {
  Environment environment = baseEnvironment(command.directory.string(), "C.UTF-8");
  if (terminal) environment["TERM"] = "xterm-256color";
  return environment;
}

// In the child, before exec: standard error to the log, the BBS directory as the cwd.
void prepareChild(const Command& command) {
  resetSignalsForChild();
  // The log is opened before the chdir, so a relative path counts from the test runner's
  // directory.
  int errors = ::open(command.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors >= 0) ::dup2(errors, STDERR_FILENO);
  if (::chdir(command.directory.c_str()) != 0) ::_exit(126);
}

// Blocks until the child ends. wait4 is used because it gives the resource usage of this one
// child, where getrusage would add up all children already reaped. Linux reports ru_maxrss in KiB,
// so it is stored unchanged.
Finished reap(pid_t pid, Clock::time_point started) {
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  }
  Finished finished;
  finished.usage.wallSeconds = seconds(Clock::now() - started);
  finished.status = ExitStatus::fromWaitStatus(status);
  finished.usage.cpuSeconds = cpuOf(usage);
  finished.usage.peakRssKiB = usage.ru_maxrss;
  return finished;
}

}  // namespace

Finished runWithFiles(const Command& command, const std::filesystem::path& input,
                      const std::filesystem::path& output) {
  // Both files are opened in the parent, where a failure can still be thrown and relative paths
  // count from the runner's directory. O_CLOEXEC closes these descriptors at exec, while the dup2
  // copies on 0 and 1 stay open.
  int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("cannot open " + input.string());
  int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) throw std::runtime_error("cannot open " + output.string());
  const PreparedExec program(command.program, command.arguments, environmentFor(command, false));
  // The clock starts just before the fork, so opening the files and preparing the exec are not
  // measured.
  auto started = Clock::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    prepareChild(command);
    program.exec();
    ::_exit(127);
  }
  ::close(in);
  ::close(out);
  return reap(pid, started);
}

PtyChild::PtyChild(const Command& command) {
  const PreparedExec program(command.program, command.arguments, environmentFor(command, true));
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  started_ = Clock::now();
  // In the child, forkpty makes the new terminal its controlling terminal and its three standard
  // streams; prepareChild then moves standard error to the log. The size must be set here so that
  // the program finds 25 rows of 80 columns from its first look.
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    prepareChild(command);
    program.exec();
    ::_exit(127);
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// The pid is still positive only when waitForExit has not collected the child. The wait after the
// kill keeps a zombie from being left behind.
PtyChild::~PtyChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
}

// Returns without waiting for the program to take the keys; what the terminal does not accept now
// is sent later by pumpUntil.
void PtyChild::send(std::string_view keys) {
  pending_ += keys;
  writePending();
}

// The master does not block. A partial write drops only the bytes taken, and EAGAIN leaves the
// rest in the queue for the next POLLOUT.
void PtyChild::writePending() {
  while (!pending_.empty() && !closed_) {
    ssize_t n = ::write(master_, pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) closed_ = true;
    return;
  }
}

// Reads until the terminal has nothing more, so one wake-up drains all that is there. The queries
// are answered even when the last read found the other side closed.
void PtyChild::readAvailable() {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      received_ += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every descriptor of the child side is closed.
    if (n == 0 || errno != EAGAIN) closed_ = true;
    break;
  }
  answerQueries();
}

void PtyChild::answerQueries() {
  // A query may straddle two reads: look again at the last few bytes each time.
  std::size_t from = scanned_ > 3 ? scanned_ - 3 : 0;
  for (;;) {
    std::size_t cursor = output_.find(cursorQuery, from);
    std::size_t attributes = output_.find(attributesQuery, from);
    // The earlier query is answered first, so replies go out in the order asked. npos is the
    // largest value, so the minimum is npos only when neither query is found.
    std::size_t next = std::min(cursor, attributes);
    if (next == std::string::npos) break;
    if (next == cursor) {
      pending_ += cursorAnswer;
      from = cursor + cursorQuery.size();
    } else {
      pending_ += attributesAnswer;
      from = attributes + attributesQuery.size();
    }
  }
  scanned_ = std::max(from, output_.size());
  writePending();
}

// Moves bytes both ways until done() holds, the terminal closes or the time is up.
bool PtyChild::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  auto deadline = Clock::now() + bound;
  for (;;) {
    // Tested before closed_, so text that came with the program's last output still counts.
    if (done()) return true;
    if (closed_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) return false;
    // POLLOUT is asked for only with bytes waiting; a terminal is nearly always writable, and poll
    // would otherwise return at once each time.
    pollfd request{master_, static_cast<short>(POLLIN | (pending_.empty() ? 0 : POLLOUT)), 0};
    // Round up, so a wait never spins on a timeout of zero.
    int ready = ::poll(&request, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (ready <= 0) continue;
    if (request.revents & POLLOUT) writePending();
    // A hang-up also leads to a read, which takes the remaining output and then sets closed_,
    // ending the loop.
    if (request.revents & (POLLIN | POLLHUP | POLLERR)) readAvailable();
  }
}

// The condition never holds, so the pump stops only at the time limit or when the terminal closes.
// After nullopt the call can be repeated; after a result it cannot, since the pid is gone.
std::optional<Finished> PtyChild::waitForExit(std::chrono::milliseconds bound) {
  if (!pumpUntil([] { return false; }, bound) && !closed_) return std::nullopt;
  pid_t pid = pid_;
  // Cleared before reaping so that the destructor cannot signal a pid the system has given to
  // another process.
  pid_ = -1;
  return reap(pid, started_);
}

// Only sends the signal; the child is still collected by waitForExit or the destructor.
void PtyChild::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

// Needs a child not yet collected, since the path is made from its pid.
double PtyChild::cpuSecondsNow() const {
  // Every thread's scheduler statistics: the first field is the time run, in nanoseconds.
  std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  DIR* directory = ::opendir(tasks.c_str());
  if (directory == nullptr) throw std::runtime_error("cannot read " + tasks);
  double total = 0;
  int threads = 0;
  while (dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
    unsigned long long runNs = 0;
    // A thread that ended after its entry was listed has no file to read and is left out of the
    // sum. 2500000000 ns count as 2.5 s.
    if (in >> runNs) {
      total += static_cast<double>(runNs) / 1e9;
      ++threads;
    }
  }
  ::closedir(directory);
  // A zero read from nowhere would pass for a perfect result.
  if (threads == 0) throw std::runtime_error("no scheduler statistics in " + tasks);
  return total;
}

}  // namespace quillset::test
