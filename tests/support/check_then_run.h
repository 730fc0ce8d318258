#pragma once

#include <filesystem>
#include <string>

namespace quillset::test {

// How a run that accepts every conference the check shows it, answering 200 where asked, then
// Y and the same hub's name again, ended.
enum class RunEnding { closingScreen, errorScreen, refusedAtTheLock, other };

struct CheckThenRun {
  int verdict = 0;  // --check's exit status
  std::string report;
  std::string errors;
  RunEnding ending = RunEnding::other;
  // The check's verdict is the run's: 1 exactly when the run is refused or ends on the error
  // screen.
  bool agree() const {
    return verdict != 2 && ending != RunEnding::other &&
           (verdict == 1) == (ending != RunEnding::closingScreen);
  }
};

// --check on `hubName` in `directory`, then the run there, as the program's entry point would
// start it: under the directory's lock. `listBytes` are the hub list's, for the keys.
CheckThenRun checkThenRun(const std::filesystem::path& directory, const std::string& hubName,
                          const std::string& listBytes, bool newOnly = false);

}  // namespace quillset::test
