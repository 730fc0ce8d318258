#pragma once

// Children for the tests and the benchmarks: the real program (or a shell) started in a BBS
// directory with an environment of its own, its standard streams redirected, and reaped with
// its exit status and resource use.
//
// runChild runs the program the way the fault tests need it: redirected standard input
// and output, optionally a file size limit, the fault interposer, or a SIGKILL at a chosen
// moment. runWithFiles and PtyChild measure a run: wall and CPU time, peak memory, through files or
// in a pseudo-terminal.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process.h"

namespace quillset::test {

// Keys sent through a pipe once `ready` holds (checked every millisecond); `before` runs
// just before they are sent.
struct InputStage {
  std::function<bool()> ready;
  std::function<void()> before;
  std::string bytes;
};

struct ChildOptions {
  std::string directory;
  std::vector<std::string> arguments;
  std::string input;                               // standard input, as a redirected file
  std::vector<InputStage> stages;                  // when given: standard input is a pipe instead
  std::map<std::string, std::string> environment;  // added to a small base environment
  std::optional<std::uint64_t> fileSizeLimit;      // RLIMIT_FSIZE; SIGXFSZ left at its default
  std::optional<std::chrono::microseconds> killAfter;  // SIGKILL this long after the start
  std::chrono::milliseconds timeout{30000};
};

struct ChildResult {
  bool exited = false;
  int code = -1;
  int signal = 0;
  bool timedOut = false;
  std::chrono::microseconds duration{0};
  std::string output;  // standard output
  std::string errors;  // standard error
};

ChildResult runChild(const ChildOptions& options);

// Environment entries that load the interposer with the given settings; `log` gets its lines.
std::map<std::string, std::string> faultEnvironment(const std::string& directory,
                                                    const std::string& call, long nth,
                                                    const std::string& log,
                                                    const std::string& fileFilter = {},
                                                    int error = 0, bool shortWrite = false);

}  // namespace quillset::test

namespace quillset::test {

struct Usage {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user + system, from the child's rusage
  long peakRssKiB = 0;
};

struct Finished {
  ExitStatus status;
  Usage usage;
};

struct Command {
  std::string program;  // absolute: the child starts in `directory`
  std::vector<std::string> arguments;
  std::filesystem::path directory;
  std::filesystem::path errors;  // the child's standard error goes here
};

// Standard input from `input`, standard output to `output`, no terminal anywhere.
Finished runWithFiles(const Command& command, const std::filesystem::path& input,
                      const std::filesystem::path& output);

// A child in a 25 x 80 pseudo-terminal. The reader drains everything it writes and answers
// the cursor position query with row 1, column 1 and the device-attributes query at once.
class PtyChild {
 public:
  explicit PtyChild(const Command& command);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Written to the terminal as soon as it takes them.
  void send(std::string_view keys);
  // Reads output until `done` holds, the child closes the terminal or `bound` passes.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);
  // True when `text` arrived at or after byte `from` of the output.
  bool received(std::string_view text, std::size_t from = 0) const {
    return output_.find(text, from) != std::string::npos;
  }
  // Drains the output until the child has gone, then reaps it.
  std::optional<Finished> waitForExit(std::chrono::milliseconds bound);
  void kill();

  const std::string& output() const { return output_; }
  std::uint64_t bytesReceived() const { return received_; }
  // CPU time the child has used so far, from the scheduler (nanosecond resolution).
  double cpuSecondsNow() const;
  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  void readAvailable();
  void answerQueries();
  void writePending();

  pid_t pid_ = -1;
  int master_ = -1;
  bool closed_ = false;  // the child side has hung up
  std::string output_;
  std::size_t scanned_ = 0;  // output_ searched for queries up to here
  std::uint64_t received_ = 0;
  std::string pending_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace quillset::test
