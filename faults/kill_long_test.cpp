// SIGKILL at random moments of 200 runs: whatever moment the kill hits, SFMCONF.DAT holds the
// original records and whole accepted ones only, the backup is complete, and the next run
// clears what the killed one left, finishes, and leaves the backups in order: each an earlier
// state, newest first, with no gap and none twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <random>

#include "restore_states.h"
#include "sweep.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

// Enough work that kills land in the backup, the review, the appends and the .cnf alike.
Scenario killScenario() {
  Scenario s = importAndConfigure();
  std::string records;
  for (int i = 0; i < 20000; ++i)
    records += conferenceRecord("Local " + std::to_string(i), "L", 10);
  std::vector<HubEntry> entries;
  s.accepted.clear();
  s.keys = "RIVULET\r";
  for (int i = 0; i < 50; ++i) {
    std::string name = "Hub Area " + std::to_string(i);
    entries.push_back({"1", name, std::to_string(100 + i), "H" + std::to_string(i)});
    s.accepted.push_back(conferenceRecord(name, "H" + std::to_string(i), 200));
    s.keys += 'y';
  }
  s.keys += "YRIVULET\r";
  for (int i = 1; i <= 9; ++i) s.keys += "answer" + std::to_string(i) + "\r";
  s.original = records;
  s.hubBytes = hubList("RIVULET", "Riverbank BBS, hub node", entries);
  s.files = {{"SFMCONF.DAT", records}, {"SFMCONF.TLV", *s.olderBackup}, {"RIVULET", s.hubBytes}};
  const char* const generationNames[] = {"SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};
  for (std::size_t i = 0; i < s.generations.size(); ++i) {
    s.files.emplace_back(generationNames[i], s.generations[i]);
  }
  return s;
}

using Backups = std::vector<std::optional<std::string>>;

Backups backupsIn(const TemporaryBbs& directory) {
  Backups found;
  for (const char* name : {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"}) {
    found.push_back(directory.read(name));
  }
  return found;
}

// What a run must leave, started on `backups` and SFMCONF.DAT holding `conferences`: the
// states in their order, each once, then the file as it found it in front unless the backup
// already held it; four at most.
Backups inOrderAfterARun(const Backups& backups, const std::string& conferences) {
  Backups states;
  for (const auto& state : backups) {
    if (state && std::find(states.begin(), states.end(), state) == states.end()) {
      states.push_back(state);
    }
  }
  if (states.empty() || states.front() != conferences) states.insert(states.begin(), conferences);
  states.resize(backups.size());
  return states;
}

TEST(KilledRuns, TwoHundredRandomMomentsKeepTheFilesWhole) {
  Scenario scenario = killScenario();
  TemporaryBbs directory;
  CleanRun clean = runClean(scenario, directory);
  ASSERT_EQ(endingOf(scenario, clean.result.output), Ending::closingScreen);
  const auto span = clean.result.duration;

  std::mt19937 random(20261222);
  std::uniform_int_distribution<long long> moment(0, span.count());
  int killed = 0;
  int finished = 0;
  int leftovers = 0;
  for (int run = 0; run < 200; ++run) {
    directory.reset(scenario.files);
    ChildOptions options = optionsFor(scenario, directory);
    options.killAfter = std::chrono::microseconds(moment(random));
    ChildResult result = runChild(options);
    Ending ending = endingOf(scenario, result.output);
    bool wasKilled = result.signal == SIGKILL;
    killed += wasKilled;
    finished += ending == Ending::closingScreen;
    if (!wasKilled) {
      EXPECT_EQ(ending, Ending::closingScreen) << "run " << run;
    }
    std::vector<std::string> problems =
        fileProblems(scenario, directory, wasKilled ? Ending::unknown : ending, clean.cnf, true);
    for (const std::string& problem : problems) {
      ADD_FAILURE() << "run " << run << " killed after " << options.killAfter->count()
                    << " us: " << problem << "\n"
                    << describeDirectory(directory);
    }

    // What a killed run left is cleared by the next one, which then finishes as usual and
    // puts the backups in order.
    if (!wasKilled) continue;
    bool left = false;
    for (const std::string& name : directory.names()) left = left || isTemporary(name);
    leftovers += left;
    const Backups expected =
        inOrderAfterARun(backupsIn(directory), directory.read("SFMCONF.DAT").value_or(""));
    ChildResult next = runChild(optionsFor(scenario, directory));
    EXPECT_EQ(endingOf(scenario, next.output), Ending::closingScreen) << next.output;
    for (const std::string& name : directory.names()) {
      EXPECT_FALSE(isTemporary(name)) << "run " << run << ": still there: " << name;
    }
    EXPECT_TRUE(backupsIn(directory) == expected)
        << "run " << run << " killed after " << options.killAfter->count()
        << " us, then run again: the backups are out of order\n"
        << describeDirectory(directory);
  }
  std::cout << "clean run " << span.count() << " us; 200 runs: " << killed << " killed, "
            << finished << " finished, " << leftovers << " left a temporary\n";
  EXPECT_GT(killed, 100);  // else the moments missed the run
}

// SIGKILL at random moments of restores that move every generation: every file is as it was or
// as restored, and the next restore clears what the killed one left.
TEST(KilledRuns, RestoresKilledAtRandomMomentsLeaveAWholeState) {
  const RestoreScenario scenario = restoreScenarios()[1];
  // Records enough that the copies take a while next to the moves.
  RestoreScenario big = scenario;
  std::string padding;
  for (int i = 0; i < 20000; ++i) padding += conferenceRecord("Pad " + std::to_string(i), "P", 1);
  for (Files* files : {&big.before, &big.after}) {
    for (auto& [name, bytes] : *files) bytes = padding + bytes;
  }
  TemporaryBbs directory;
  directory.reset({big.before.begin(), big.before.end()});
  ChildOptions options;
  options.directory = directory.path();
  options.arguments = big.arguments;
  ChildResult clean = runChild(options);
  ASSERT_TRUE(clean.exited && clean.code == 0) << clean.errors;
  ASSERT_EQ(filesOf(directory), big.after);

  std::mt19937 random(20270102);
  std::uniform_int_distribution<long long> moment(0, clean.duration.count());
  int killed = 0;
  int leftovers = 0;
  for (int run = 0; run < 200; ++run) {
    directory.reset({big.before.begin(), big.before.end()});
    options.killAfter = std::chrono::microseconds(moment(random));
    ChildResult result = runChild(options);
    bool wasKilled = result.signal == SIGKILL;
    killed += wasKilled;
    if (!wasKilled) {
      EXPECT_EQ(result.code, 0) << "run " << run << ": " << result.errors;
    }
    for (const std::string& problem : restoreProblems(big, directory, wasKilled)) {
      ADD_FAILURE() << "run " << run << " killed after " << options.killAfter->count()
                    << " us: " << problem;
    }
    bool left = false;
    for (const std::string& name : directory.names()) left = left || isTemporary(name);
    if (left) {
      ++leftovers;
      ChildOptions next = options;
      next.killAfter.reset();
      runChild(next);
      for (const std::string& name : directory.names()) {
        EXPECT_FALSE(isTemporary(name)) << "run " << run << ": still there: " << name;
      }
    }
  }
  std::cout << "clean restore " << clean.duration.count() << " us; 200 restores: " << killed
            << " killed, " << leftovers << " left a temporary\n";
  EXPECT_GT(killed, 100);
}

}  // namespace
}  // namespace quillset::test
