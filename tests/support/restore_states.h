#pragma once

// --restore run on a directory of known states, and the check every restore must pass however
// it ended: every file (SFMCONF.DAT and each backup) as it was before, or every file as the
// restore leaves it, never a mixture and never a temporary left behind.

#include <map>
#include <ostream>
#include <string>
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

}  // namespace quillset::test
