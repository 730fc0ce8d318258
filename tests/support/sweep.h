#pragma once

// One scenario run with one file operation made to fail, and the verdict on it.

#include <string>
#include <vector>

#include "scenario.h"

namespace quillset::test {

struct Operation {
  std::string call;
  long nth = 0;
  std::string file;
};

struct Fault {
  std::string call;
  long nth = 1;
  std::string fileFilter;  // empty: every file of the directory counts
  int error = 0;           // 0: the interposer's default (EIO)
  bool shortWrite = false;
  // A second failure, struck while the first one is being handled.
  std::string secondCall{};
  long secondNth = 0;
};

struct FaultRun {
  ChildResult result;
  Ending ending = Ending::unknown;
  std::string injected;  // the interposer's line for the fault, empty when it never struck
  std::vector<std::string> problems;
};

// A run without faults, counting every file operation on the directory.
struct CleanRun {
  ChildResult result;
  std::vector<Operation> operations;
  std::string cnf;
};
CleanRun runClean(const Scenario& scenario, const TemporaryBbs& directory);

// Runs the scenario from its starting directory with the fault, then checks the screen, the
// exit status and every file.
FaultRun runWithFault(const Scenario& scenario, const TemporaryBbs& directory, const Fault& fault,
                      const CleanRun& clean);

std::string describe(const Fault& fault);
std::string describe(const FaultRun& run, const TemporaryBbs& directory);

}  // namespace quillset::test
