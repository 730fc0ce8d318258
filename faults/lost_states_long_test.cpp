// Sweeps for lost states: 3,000 random setups of links, repeats and directories at the backup
// names, each run once; and restores of each generation from 300 random directories, killed at
// every one of their moves. After each, every state the directory held is still held by a file
// the next start keeps, but for the one a full rotation drops for room.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "restore_states.h"
#include "scenario.h"
#include "scenario_data.h"

namespace quillset::test {
namespace {

namespace fs = std::filesystem;

const char* const backups[] = {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};
const char* const others[] = {"KEEP.ONE", "KEEP.TWO"};

// A few states, so that repeats come up often.
std::vector<std::string> someStates() {
  std::vector<std::string> states;
  for (int records = 1; records <= 5; ++records) {
    std::string bytes;
    for (int i = 0; i < records; ++i) bytes += conferenceRecord("State " + std::to_string(i), "S");
    states.push_back(bytes);
  }
  return states;
}

// The entry itself, never what a link at it points to (which may be a loop).
bool isRegularEntry(const TemporaryBbs& directory, const std::string& name) {
  return fs::symlink_status(directory.pathOf(name)).type() == fs::file_type::regular;
}

// Every state a regular file of the directory holds (this program's temporaries aside), each
// with the names that hold it.
std::map<std::string, std::set<std::string>> statesIn(const TemporaryBbs& directory) {
  std::map<std::string, std::set<std::string>> held;
  for (const std::string& name : directory.names()) {
    if (isTemporary(name) || name == ".quillset.lock") continue;
    if (!isRegularEntry(directory, name)) continue;
    held[*directory.read(name)].insert(name);
  }
  return held;
}

std::string layRandomly(const TemporaryBbs& directory, std::mt19937& random,
                        const std::vector<std::string>& states) {
  std::string described;
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  directory.write("SFMCONF.DAT", states[pick(states.size())]);
  directory.write("RIVULET", rivuletList);
  for (const char* name : others) {
    if (pick(2) == 0) directory.write(name, states[pick(states.size())]);
  }
  std::vector<std::string> names = {"SFMCONF.DAT", others[0], others[1]};
  names.insert(names.end(), std::begin(backups), std::end(backups));
  for (const char* name : backups) {
    switch (pick(6)) {
      case 0:
        described += std::string(name) + " missing; ";
        break;
      case 1: {
        std::string to = names[pick(names.size())];
        fs::create_symlink(to, directory.pathOf(name));
        described += std::string(name) + " -> " + to + "; ";
        break;
      }
      case 2: {
        std::string to = names[pick(names.size())];
        std::error_code failed;
        fs::create_hard_link(directory.pathOf(to), directory.pathOf(name), failed);
        described += std::string(name) + (failed ? " missing (no " + to + ")" : " = " + to) + "; ";
        break;
      }
      case 3:
        if (pick(4) == 0) {
          fs::create_directory(directory.pathOf(name));
          directory.write(std::string(name) + "/sysop's file", "mine");
          described += std::string(name) + " a directory; ";
          break;
        }
        [[fallthrough]];
      default: {
        std::size_t state = pick(states.size());
        directory.write(name, states[state]);
        described += std::string(name) + " state " + std::to_string(state) + "; ";
      }
    }
  }
  return described;
}

// The backup names a rotation uses: those before the first that holds something else than a
// file or a link (a directory may hold the sysop's own files), which stays as it is.
std::size_t usableBackups(const TemporaryBbs& directory) {
  for (std::size_t i = 0; i < std::size(backups); ++i) {
    fs::file_type type = fs::symlink_status(directory.pathOf(backups[i])).type();
    if (type != fs::file_type::regular && type != fs::file_type::symlink &&
        type != fs::file_type::not_found) {
      return i;
    }
  }
  return std::size(backups);
}

// The states lost: held before, held by no file now. A full rotation (every usable backup name
// a file afterwards) may drop one that only a backup name held, for room.
std::vector<std::string> unexpectedLosses(
    const std::map<std::string, std::set<std::string>>& before, const TemporaryBbs& directory) {
  std::map<std::string, std::set<std::string>> after = statesIn(directory);
  const std::size_t usable = usableBackups(directory);
  std::size_t backupsAfter = 0;
  for (std::size_t i = 0; i < usable; ++i) {
    if (isRegularEntry(directory, backups[i])) ++backupsAfter;
  }
  std::vector<std::string> lost;
  int droppedForRoom = 0;
  for (const auto& [bytes, names] : before) {
    if (after.count(bytes)) continue;
    bool onlyBackups = std::all_of(names.begin(), names.end(), [](const std::string& name) {
      return name.starts_with("SFMCONF.T");
    });
    if (onlyBackups && backupsAfter == usable && droppedForRoom++ == 0) continue;
    std::string where;
    for (const std::string& name : names) where += name + " ";
    lost.push_back("the state of " + std::to_string(bytes.size() / 128) + " records held by " +
                   where);
  }
  return lost;
}

TEST(LostStates, RandomLinksAtTheBackupNamesLoseNoState) {
  const std::vector<std::string> states = someStates();
  std::mt19937 random(20270103);
  int setups = 0;
  int lostIn = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    TemporaryBbs directory;
    std::string setup = layRandomly(directory, random, states);
    auto before = statesIn(directory);
    ChildOptions options;
    options.directory = directory.path();
    // A run that declines every offer; every other one accepts the first.
    options.input = trial % 2 == 0 ? "RIVULET\rnnnN" : "RIVULET\rynnN";
    ChildResult result = runChild(options);
    ASSERT_TRUE(result.exited) << setup;
    ++setups;
    std::vector<std::string> lost = unexpectedLosses(before, directory);
    if (!lost.empty()) ++lostIn;
    for (const std::string& what : lost) ADD_FAILURE() << setup << ": " << what;
    // A run that made its backup leaves only real files at the backup names it uses.
    if (result.output.find("AN ERROR HAS OCCURED") == std::string::npos) {
      for (std::size_t i = 0; i < usableBackups(directory); ++i) {
        EXPECT_FALSE(fs::is_symlink(directory.pathOf(backups[i])))
            << setup << ": " << backups[i] << " is still a link after the run";
      }
    }
  }
  std::cout << setups << " random setups, " << lostIn << " lost a state\n";
}

std::string takeLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  return text;
}

TEST(LostStates, RestoresOfEachGenerationKilledAtEveryMoveLoseNoState) {
  const std::vector<std::string> states = someStates();
  std::mt19937 random(20270104);
  int kills = 0;
  int lostIn = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // Regular files only at the backup names, repeats included: every restore can go on.
    std::vector<std::pair<std::string, std::string>> files = {
        {"SFMCONF.DAT", states[random() % states.size()]}};
    for (const char* name : backups) {
      if (random() % 5 != 0) files.emplace_back(name, states[random() % states.size()]);
    }
    for (const auto& [source, bytes] : files) {
      if (source == "SFMCONF.DAT") continue;
      TemporaryBbs directory;
      const std::string log = directory.path().string() + ".log";
      directory.reset(files);
      auto before = statesIn(directory);
      ChildOptions options;
      options.directory = directory.path();
      options.arguments = {"--restore=" + source};
      options.environment = faultEnvironment(directory.path(), "none", 0, log);
      ChildResult clean = runChild(options);
      ASSERT_TRUE(clean.exited) << clean.errors;
      for (const CountedOperation& op : countedOperations(takeLog(log))) {
        if (op.call != "rename" && op.call != "link") continue;
        directory.reset(files);
        options.environment = faultEnvironment(directory.path(), op.call, op.nth, log);
        options.environment["QUILLSET_FAULT_KILL"] = "1";
        ChildResult killed = runChild(options);
        takeLog(log);
        ASSERT_EQ(killed.signal, SIGKILL);
        ++kills;
        // The next start removes the temporaries; then every state must still be held.
        for (const std::string& name : directory.names()) {
          if (isTemporary(name)) fs::remove(directory.pathOf(name));
        }
        std::map<std::string, std::set<std::string>> after = statesIn(directory);
        bool lost = false;
        for (const auto& [bytes, names] : before) {
          if (after.count(bytes)) continue;
          lost = true;
          ADD_FAILURE() << "restore of " << source << " killed before " << op.call << " #" << op.nth
                        << ": a state of " << bytes.size() / 128 << " records is lost";
        }
        if (lost) ++lostIn;
      }
    }
  }
  std::cout << kills << " killed restores, " << lostIn << " lost a state\n";
}

}  // namespace
}  // namespace quillset::test
