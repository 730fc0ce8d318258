#pragma once

// A whole run of the program, its starting directory, and the checks every run must pass
// however it ended: SFMCONF.DAT is the original records followed by whole accepted records
// only, in order; the backup and the older ones are each a complete earlier state, as they were
// or each moved up one place; nothing half-written is left.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {

struct Scenario {
  std::vector<std::pair<std::string, std::string>> files;  // the directory at the start
  std::string keys;
  std::optional<std::string> original;     // SFMCONF.DAT at the start
  std::optional<std::string> olderBackup;  // SFMCONF.TLV at the start
  std::vector<std::string> generations;    // SFMCONF.T01, .T02, .T03 at the start
  std::string hubName;                     // the hub list, named as on disk
  std::string hubBytes;
  std::string cnfName;                    // empty when the run declines the .cnf
  std::optional<std::string> earlierCnf;  // the .cnf at the start, kept as <cnf>.bak
  std::vector<std::string> accepted;      // the records the sysop accepts, in order
};

// RIVULET with four entries, three accepted (one at a security level asked for), then the
// .cnf written: every kind of file operation the program has.
Scenario importAndConfigure();
// The same directory, with the configuration question declined.
Scenario importOnly();
// No SFMCONF.DAT at the start (an older backup there): it is created, the backup stays.
Scenario noConferenceFile();
// The same with a .cnf from an earlier run, which the run keeps as RIVULET.cnf.bak.
Scenario configureOverAnEarlierCnf();
// 6,000 records that all match the first entry, so the .cnf outgrows its write buffer.
Scenario largeConfiguration();

enum class Ending { closingScreen, errorScreen, plainReport, declined, unknown };
const char* nameOf(Ending ending);
Ending endingOf(const Scenario& scenario, const std::string& output);

// The options that run the scenario in `directory` (environment of the closing screen set).
ChildOptions optionsFor(const Scenario& scenario, const TemporaryBbs& directory);

// What the files must be after a run that ended as `ending`. `cleanCnf` is the .cnf of a run
// without faults. After a SIGKILL (`killed`) a temporary may be left for the next run to
// remove, and the .cnf may end in the middle of a line. Returns the problems found, empty
// when all is well.
std::vector<std::string> fileProblems(const Scenario& scenario, const TemporaryBbs& directory,
                                      Ending ending, const std::string& cleanCnf,
                                      bool killed = false);

// The names a killed run may leave behind.
bool isTemporary(const std::string& name);

// Every file of the directory, for failure messages.
std::string describeDirectory(const TemporaryBbs& directory);

}  // namespace quillset::test
