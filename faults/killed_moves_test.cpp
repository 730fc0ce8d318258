// A kill at every rename and link of a run (the work copy, the backup and its generations):
// the next run puts the older backups back in order before it moves anything, so after it
// they are exactly what a run never killed leaves: no gap, no duplicate, no state lost.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sweep.h"

namespace quillset::test {
namespace {

const char* const backupNames[] = {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};

std::vector<std::optional<std::string>> backupsIn(const TemporaryBbs& directory) {
  std::vector<std::optional<std::string>> found;
  for (const char* name : backupNames) found.push_back(directory.read(name));
  return found;
}

TEST(KilledDuringTheMoves, TheNextRunLeavesTheBackupsInOrder) {
  Scenario scenario = importAndConfigure();
  ASSERT_EQ(scenario.generations.size(), 3u);
  TemporaryBbs directory;
  CleanRun clean = runClean(scenario, directory);
  ASSERT_EQ(endingOf(scenario, clean.result.output), Ending::closingScreen);
  // What a run leaves when nothing kills it: each backup moved up one place.
  const std::vector<std::optional<std::string>> inOrder = {
      scenario.original, scenario.olderBackup, scenario.generations[0], scenario.generations[1]};
  ASSERT_EQ(backupsIn(directory), inOrder);

  int moments = 0;
  for (const Operation& op : clean.operations) {
    // The .cnf's own moves come after the import, which the next run repeats.
    if ((op.call != "rename" && op.call != "link") || op.file.find(".cnf") != std::string::npos) {
      continue;
    }
    ++moments;
    const std::string moment = op.call + " #" + std::to_string(op.nth) + " (" + op.file + ")";
    directory.reset(scenario.files);
    ChildOptions options = optionsFor(scenario, directory);
    options.environment.merge(
        faultEnvironment(directory.path(), op.call, op.nth, directory.path().string() + ".log"));
    options.environment["QUILLSET_FAULT_KILL"] = "1";
    ChildResult killed = runChild(options);
    std::remove((directory.path().string() + ".log").c_str());
    ASSERT_EQ(killed.signal, SIGKILL) << moment << ": the kill never struck";
    for (const std::string& problem :
         fileProblems(scenario, directory, Ending::unknown, clean.cnf, true)) {
      ADD_FAILURE() << "killed before " << moment << ": " << problem << "\n"
                    << describeDirectory(directory);
    }

    ChildResult next = runChild(optionsFor(scenario, directory));
    EXPECT_EQ(endingOf(scenario, next.output), Ending::closingScreen) << moment << next.errors;
    EXPECT_EQ(backupsIn(directory), inOrder) << "killed before " << moment << ", then run again:\n"
                                             << describeDirectory(directory);
  }
  // The work copy's rename, the three moves up, the link and the backup's rename.
  EXPECT_GE(moments, 6);
}

}  // namespace
}  // namespace quillset::test
