#pragma once

// --restore run on a directory of known states, and the check every restore must pass however
// it ended: every file (SFMCONF.DAT and each backup) as it was before, or every file as the
// restore leaves it, never a mixture and never a temporary left behind.

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "child_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {

using Files = std::map<std::string, std::string>;

struct RestoreScenario {
  const char* name;
  Files before;
  std::vector<std::string> arguments;
  Files after;
  friend void PrintTo(const RestoreScenario& s, std::ostream* out) { *out << s.name; }
};

// Three restores: the newest different backup after a run that changed nothing; a named old
// one with every generation present, so each newer one moves up into its place; and one with no
// SFMCONF.DAT.
std::vector<RestoreScenario> restoreScenarios();

Files filesOf(const TemporaryBbs& directory);  // the lock file aside

// Empty when the directory is wholly `before` or wholly `after`; after a kill (which may land
// between two moves of the generations, and leave a temporary for the next run to remove)
// when every file holds a whole earlier state and SFMCONF.DAT the old one or the new.
std::vector<std::string> restoreProblems(const RestoreScenario& scenario,
                                         const TemporaryBbs& directory, bool killed);

// Five distinct states of SFMCONF.DAT, of 30 down to 26 records: SFMCONF.DAT, then the backup
// and its three older generations, newest first.
Files fiveDistinctStates();

// The states of `before` (SFMCONF.DAT and its backups) that no file of the directory holds, as
// the next start finds it: this program's temporaries, which it removes, do not count.
std::vector<std::string> lostStates(const Files& before, const TemporaryBbs& directory);

// One file operation the interposer counted.
struct CountedOperation {
  std::string call;
  long nth = 0;
  std::string file;
};
// The operations of an interposer log, in order.
std::vector<CountedOperation> countedOperations(const std::string& log);

}  // namespace quillset::test
