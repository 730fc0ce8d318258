// 500 runs in a row against one directory, accepting and declining a 50-entry hub list in
// turn: after each, SFMCONF.DAT holds exactly the records expected, the backup is the file as
// it was before that run, and the backup it replaced has moved up the older generations.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "sweep.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

TEST(Soak, FiveHundredRunsInARow) {
  std::vector<HubEntry> entries;
  std::vector<std::string> records;
  for (int i = 0; i < 50; ++i) {
    std::string name = "Soak Area " + std::to_string(i);
    entries.push_back({"1", name, std::to_string(i), "S" + std::to_string(i)});
    records.push_back(conferenceRecord(name, "S" + std::to_string(i), 200));
  }
  std::string hub = hubList("SOAK", "Soak hub", entries);
  TemporaryBbs directory;
  directory.reset({{"SOAK", hub}});

  std::string expected;  // no SFMCONF.DAT yet: the first run creates it
  Scenario scenario = importOnly();
  scenario.cnfName.clear();
  auto started = std::chrono::steady_clock::now();
  int accepted = 0;
  // SFMCONF.TLV, then SFMCONF.T01 to SFMCONF.T03, as they should stand.
  const std::vector<std::string> backupNames = {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02",
                                                "SFMCONF.T03"};
  std::vector<std::optional<std::string>> backups(backupNames.size());
  for (int run = 0; run < 500; ++run) {
    const bool accept = run % 2 == 0;
    const std::optional<std::string> before = directory.read("SFMCONF.DAT");
    scenario.keys = "SOAK\r" + std::string(50, accept ? 'y' : 'n') + "N";
    ChildResult result = runChild(optionsFor(scenario, directory));
    ASSERT_TRUE(result.exited && result.code == 0) << "run " << run << "\n" << result.errors;
    ASSERT_EQ(endingOf(scenario, result.output), Ending::declined) << "run " << run;
    if (accept) {
      for (const std::string& record : records) expected += record;
      ++accepted;
    }
    std::optional<std::string> now = directory.read("SFMCONF.DAT");
    ASSERT_TRUE(now.has_value()) << "run " << run;
    ASSERT_EQ(now->size(), expected.size()) << "run " << run;
    ASSERT_TRUE(*now == expected) << "run " << run;
    // The first run finds no SFMCONF.DAT, so it makes no backup; a backup that already equals
    // the file stays where it is.
    if (before && backups[0] != before) {
      std::rotate(backups.rbegin(), backups.rbegin() + 1, backups.rend());
      backups[0] = before;
    }
    std::set<std::string> names = {".quillset.lock", "SFMCONF.DAT", "SOAK", "TOLVANE.ADD"};
    for (std::size_t i = 0; i < backups.size(); ++i) {
      ASSERT_TRUE(directory.read(backupNames[i]) == backups[i])
          << backupNames[i] << ", run " << run;
      if (backups[i]) names.insert(backupNames[i]);
    }
    ASSERT_EQ(directory.read("TOLVANE.ADD"), hub) << "run " << run;
    ASSERT_EQ(directory.names(), names) << "run " << run;
  }
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "500 runs (" << accepted << " accepting 50 each) in " << seconds << " s; "
            << expected.size() / 128 << " records at the end\n";
}

// 300 runs and restores in turn against one directory: an import, a run that changes nothing,
// then a restore that must undo the import; every 50th time a second restore undoes the first.
TEST(Soak, RunsAndRestoresInTurn) {
  std::vector<HubEntry> entries;
  std::string records;
  for (int i = 0; i < 20; ++i) {
    std::string name = "Soak Area " + std::to_string(i);
    entries.push_back({"1", name, std::to_string(i), "S" + std::to_string(i)});
  }
  TemporaryBbs directory;
  directory.reset({{"SOAK", hubList("SOAK", "Soak hub", entries)}, {"SFMCONF.DAT", ""}});
  Scenario scenario = importOnly();
  scenario.cnfName.clear();
  ChildOptions restore;
  restore.directory = directory.path();
  restore.arguments = {"--restore"};
  for (int round = 0; round < 100; ++round) {
    const std::optional<std::string> before = directory.read("SFMCONF.DAT");
    // Accept one offer more each round (a different state), then mistype the hub's name.
    scenario.keys = "SOAK\r" + std::string(static_cast<std::size_t>(round % 20), 'n') + "y" +
                    std::string(20, 'n') + "N";
    ChildResult import = runChild(optionsFor(scenario, directory));
    ASSERT_TRUE(import.exited && import.code == 0) << "round " << round << "\n" << import.errors;
    const std::optional<std::string> imported = directory.read("SFMCONF.DAT");
    ASSERT_NE(imported, before) << "round " << round;
    scenario.keys = "NOSUCHHUB\r";
    ChildResult mistyped = runChild(optionsFor(scenario, directory));
    ASSERT_TRUE(mistyped.exited && mistyped.code == 0) << "round " << round;
    ASSERT_EQ(directory.read("SFMCONF.DAT"), imported) << "round " << round;

    ChildResult undone = runChild(restore);
    ASSERT_TRUE(undone.exited && undone.code == 0) << "round " << round << "\n" << undone.errors;
    ASSERT_EQ(directory.read("SFMCONF.DAT"), before) << "round " << round;
    ASSERT_EQ(directory.read("SFMCONF.TLV"), imported) << "round " << round;
    if (round % 50 == 49) {
      ChildResult redone = runChild(restore);
      ASSERT_TRUE(redone.exited && redone.code == 0) << "round " << round;
      ASSERT_EQ(directory.read("SFMCONF.DAT"), imported) << "round " << round;
      ASSERT_EQ(runChild(restore).code, 0) << "round " << round;
      ASSERT_EQ(directory.read("SFMCONF.DAT"), before) << "round " << round;
    }
    for (const std::string& name : directory.names()) {
      ASSERT_FALSE(isTemporary(name)) << "round " << round << ": " << name;
    }
  }
}

}  // namespace
}  // namespace quillset::test
