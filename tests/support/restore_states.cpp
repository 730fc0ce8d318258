/*
 * Builds sets of conference files for restore tests and judges a directory by comparing whole file
 * contents. Different states get different bytes, so the contents alone tell which state a file
 * holds and where it has moved. filesOf takes the snapshot that restoreProblems and lostStates
 * compare with the known states; countedOperations stands apart and reads the interposer's log.
 */
#include "restore_states.h"

#include <set>
#include <sstream>

#include "scenario.h"

namespace quillset::test {

namespace {

// Makes one record per letter, so `abc` is a file of three records.
std::string states(const std::string& names) {
  std::string bytes;
  for (char name : names) bytes += conferenceRecord(std::string("State ") + name, "S", 10);
  return bytes;
}

}  // namespace

std::vector<RestoreScenario> restoreScenarios() {
  const std::string a = states("a"), ab = states("ab"), abc = states("abc"), abcd = states("abcd");
  const std::string z = states("z");
  // In the second case the `a` of T02 goes to SFMCONF.DAT, the old `abcd` becomes SFMCONF.TLV,
  // `abc` moves to T01 and `ab` to T02; the `z` in T03 lies beyond the restored place and stays.
  return {
      {"after_a_run_that_changed_nothing",
       {{"SFMCONF.DAT", ab}, {"SFMCONF.TLV", ab}, {"SFMCONF.T01", a}},
       {"--restore"},
       {{"SFMCONF.DAT", a}, {"SFMCONF.TLV", ab}}},
      {"named_with_every_generation_moving",
       {{"SFMCONF.DAT", abcd},
        {"SFMCONF.TLV", abc},
        {"SFMCONF.T01", ab},
        {"SFMCONF.T02", a},
        {"SFMCONF.T03", z}},
       {"--restore=sfmconf.t02"},
       {{"SFMCONF.DAT", a},
        {"SFMCONF.TLV", abcd},
        {"SFMCONF.T01", abc},
        {"SFMCONF.T02", ab},
        {"SFMCONF.T03", z}}},
      {"no_conference_file", {{"SFMCONF.TLV", ab}}, {"--restore"}, {{"SFMCONF.DAT", ab}}},
  };
}

Files filesOf(const TemporaryBbs& directory) {
  Files files;
  for (const std::string& name : directory.names()) {
    if (name == ".quillset.lock") continue;
    // A name that cannot be read as a file still gets an entry, so it counts as a difference.
    files[name] = directory.read(name).value_or("(not a file)");
  }
  return files;
}

std::vector<std::string> restoreProblems(const RestoreScenario& scenario,
                                         const TemporaryBbs& directory, bool killed) {
  Files files = filesOf(directory);
  if (files == scenario.before || files == scenario.after) return {};
  std::vector<std::string> problems;
  if (killed) {
    // A kill between two moves of the generations leaves them part moved, as it does a run's:
    // then each file still holds a whole state, and SFMCONF.DAT the old one or the new.
    std::set<std::string> whole;
    // Restoring only moves states about, so `before` already has all the contents a file may hold.
    for (const auto& [name, bytes] : scenario.before) whole.insert(bytes);
    for (const auto& [name, bytes] : files) {
      if (isTemporary(name)) continue;
      auto holds = [&](const Files& state) {
        return state.count(name) > 0 && state.at(name) == bytes;
      };
      bool fits = name == "SFMCONF.DAT" ? holds(scenario.before) || holds(scenario.after)
                                        : whole.count(bytes) > 0;
      if (!fits) problems.push_back(name + " holds no whole earlier state");
    }
    return problems;
  }
  for (const auto& [name, bytes] : files) {
    bool wasThere = scenario.before.count(name) && scenario.before.at(name) == bytes;
    bool isNow = scenario.after.count(name) && scenario.after.at(name) == bytes;
    if (!wasThere && !isNow) {
      problems.push_back(name + " is neither as it was nor as the restore leaves it");
    } else {
      // A file alike in both states reads `as it was/after`, which shows that it does not tell the
      // two apart.
      problems.push_back(name + (wasThere ? " as it was" : " as restored") +
                         (isNow ? "/after" : ""));
    }
  }
  problems.insert(problems.begin(), "the files are a mixture of before and after:");
  return problems;
}

Files fiveDistinctStates() {
  Files files;
  const char* const names[] = {"SFMCONF.DAT", "SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02",
                               "SFMCONF.T03"};
  for (int i = 0; i < 5; ++i) {
    std::string bytes;
    // The differing lengths keep the states distinct, although the records they share are made
    // from the same values.
    for (int record = 0; record < 30 - i; ++record) {
      bytes += conferenceRecord("Conference " + std::to_string(record), "C", 10);
    }
    files[names[i]] = bytes;
  }
  return files;
}

std::vector<std::string> lostStates(const Files& before, const TemporaryBbs& directory) {
  // Contents are gathered without their names, since a state that moved to another file is not
  // lost.
  std::set<std::string> held;
  for (const auto& [name, bytes] : filesOf(directory)) {
    if (!isTemporary(name)) held.insert(bytes);
  }
  std::vector<std::string> lost;
  for (const auto& [name, bytes] : before) {
    if (!held.count(bytes))
      lost.push_back(name + "'s state (" + std::to_string(bytes.size()) + " bytes)");
  }
  return lost;
}

std::vector<CountedOperation> countedOperations(const std::string& log) {
  std::vector<CountedOperation> operations;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind;
    CountedOperation op;
    // A line counts only if all four fields parse and the first is `op`: `op rename 3 SFMCONF.DAT`
    // gives call `rename` and nth 3. Other lines are skipped.
    if (fields >> kind >> op.call >> op.nth >> op.file && kind == "op") operations.push_back(op);
  }
  return operations;
}

}  // namespace quillset::test
