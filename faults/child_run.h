#pragma once

// Runs the real program the way the fault tests need it: in a given directory, with
// redirected standard input and output, an environment of its own, optionally a file size
// limit, the fault interposer, or a SIGKILL at a chosen moment.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace faults {

// Keys sent through a pipe once `ready` holds (checked every millisecond); `before` runs
// just before they are sent.
struct InputStage {
  std::function<bool()> ready;
  std::function<void()> before;
  std::string bytes;
};

struct ChildOptions {
  std::string directory;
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

// The program and the interposer, as CMake built them.
const char* programPath();
const char* interposerPath();

// Environment entries that load the interposer with the given settings; `log` gets its lines.
std::map<std::string, std::string> faultEnvironment(const std::string& directory,
                                                    const std::string& call, long nth,
                                                    const std::string& log,
                                                    const std::string& fileFilter = {},
                                                    int error = 0, bool shortWrite = false);

}  // namespace faults
