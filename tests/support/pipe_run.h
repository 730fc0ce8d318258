#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "process.h"
#include "temporary_bbs.h"

namespace quillset::test {

struct PipeOptions {
  std::vector<std::string> arguments;
  std::string lang = "C.UTF-8";
  Environment extraEnvironment;
  std::string program = quillsetBinary();
  // What starts `program`: the emulator of a cross build. A program of this machine's own,
  // such as a shell, clears it.
  std::vector<std::string> runner = programRunner();
};

struct PipeResult {
  ExitStatus status;
  bool timedOut = false;
  std::string output;  // standard output, written to a file as `quillset > out.txt` would
  std::string errors;  // standard error, likewise
};

// Runs the program in `directory` with standard input fed from `input` through a pipe (as
// `printf ... | quillset`) and no terminal anywhere: the child has no controlling terminal.
PipeResult runPiped(const TemporaryBbs& directory, std::string_view input,
                    const PipeOptions& options = {});

}  // namespace quillset::test
