// --restore of each generation over five distinct states, while another program appends to
// SFMCONF.DAT and when killed at each of its moves: no record and no state is ever only where
// the next start removes it or nowhere, and every move is flushed to the directory.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "restore_states.h"
#include "scenario.h"
#include "scenario_data.h"

namespace quillset::test {
namespace {

const char* const generations[] = {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};

std::string takeLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return text;
}

class RestoreOf : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { before_ = fiveDistinctStates(); }
  void lay() { directory_.reset({before_.begin(), before_.end()}); }
  ChildResult restore(const std::map<std::string, std::string>& environment) {
    ChildOptions options;
    options.directory = directory_.path();
    options.arguments = {std::string("--restore=") + GetParam()};
    options.environment = environment;
    return runChild(options);
  }
  // The restore run once without a fault, its file operations counted.
  std::vector<CountedOperation> cleanOperations() {
    lay();
    ChildResult clean = restore(faultEnvironment(directory_.path(), "none", 0, log_));
    EXPECT_TRUE(clean.exited && clean.code == 0) << clean.errors;
    return countedOperations(takeLog(log_));
  }
  static bool isMove(const CountedOperation& op) {
    return op.call == "rename" || op.call == "link";
  }

  Files before_;
  TemporaryBbs directory_;
  std::string log_ = directory_.path().string() + ".log";
};

// The name of the file that holds exactly `bytes`, empty when none does; sizes only in the
// messages, since the states are kilobytes of records.
std::string holderOf(const Files& files, const std::string& bytes) {
  for (const auto& [name, content] : files) {
    if (content == bytes) return name;
  }
  return {};
}

// Another program appends a record to SFMCONF.DAT just before each move of the restore: the
// record lands in the file SFMCONF.DAT was at that moment, the earlier state (kept as the
// newest backup) before the restore's swap, the restored one after it, and the report counts
// what the backup holds.
TEST_P(RestoreOf, KeepsWhatAnotherProgramAppendsMeanwhile) {
  const std::string record = conferenceRecord("Appended Meanwhile", "OUTSIDE", 10);
  const std::string recordFile = directory_.path().string() + ".record";
  std::ofstream(recordFile, std::ios::binary) << record;
  const std::string earlier = before_.at("SFMCONF.DAT");
  const std::string restored = before_.at(GetParam());
  int moves = 0;
  for (const CountedOperation& op : cleanOperations()) {
    if (!isMove(op)) continue;
    ++moves;
    const std::string moment = op.call + " #" + std::to_string(op.nth) + " (" + op.file + ")";
    lay();
    auto environment = faultEnvironment(directory_.path(), op.call, op.nth, log_);
    environment["QUILLSET_FAULT_APPEND"] = recordFile;
    environment["QUILLSET_FAULT_APPEND_TO"] = "SFMCONF.DAT";
    ChildResult result = restore(environment);
    takeLog(log_);
    ASSERT_TRUE(result.exited && result.code == 0) << moment << ": " << result.errors;
    Files files = filesOf(directory_);
    const std::string withTheEarlier = holderOf(files, earlier + record);
    const std::string withTheRestored = holderOf(files, restored + record);
    EXPECT_TRUE(withTheEarlier == "SFMCONF.TLV" || withTheRestored == "SFMCONF.DAT")
        << "appended before " << moment << ": the record is in no file\n"
        << describeDirectory(directory_);
    // "was 30 records, now kept as SFMCONF.TLV with the 1 record another program appended to
    // it meanwhile": what the report counts is what the backup holds.
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(result.output, counts, std::regex("was ([0-9]+) records?")))
        << result.output;
    std::size_t said = std::stoul(counts[1]);
    if (std::regex_search(result.output, counts, std::regex("with the ([0-9]+) records? "))) {
      said += std::stoul(counts[1]);
    }
    EXPECT_EQ(said * 128, files["SFMCONF.TLV"].size()) << moment << ": " << result.output;
  }
  EXPECT_GE(moves, 1);
  std::remove(recordFile.c_str());
}

// Killed at each of its moves, the restore leaves every state under a name the next start
// keeps.
TEST_P(RestoreOf, KilledAtAnyMoveLosesNoState) {
  int moves = 0;
  for (const CountedOperation& op : cleanOperations()) {
    if (!isMove(op)) continue;
    ++moves;
    const std::string moment = op.call + " #" + std::to_string(op.nth) + " (" + op.file + ")";
    lay();
    auto environment = faultEnvironment(directory_.path(), op.call, op.nth, log_);
    environment["QUILLSET_FAULT_KILL"] = "1";
    ChildResult killed = restore(environment);
    takeLog(log_);
    ASSERT_EQ(killed.signal, SIGKILL) << moment << ": the kill never struck";
    for (const std::string& lost : lostStates(before_, directory_)) {
      ADD_FAILURE() << "killed before " << moment << ": " << lost << " is lost\n"
                    << describeDirectory(directory_);
    }
    // The next start, under the lock, removes the temporaries and keeps the rest.
    ChildOptions next;
    next.directory = directory_.path();
    next.arguments = {"--backups"};
    runChild(next);
    ChildOptions restoreAgain = next;
    restoreAgain.arguments = {"--restore"};
    runChild(restoreAgain);
    for (const std::string& lost : lostStates(before_, directory_)) {
      ADD_FAILURE() << "killed before " << moment << ", then restored again: " << lost
                    << " is lost\n"
                    << describeDirectory(directory_);
    }
  }
  EXPECT_GE(moves, 1);
}

// Every move a state depends on is flushed to the directory before the restore says it is
// done: the last move is followed by a flush of the directory itself.
TEST_P(RestoreOf, FlushesTheDirectoryAfterItsMoves) {
  std::vector<CountedOperation> operations = cleanOperations();
  auto lastMove = std::find_if(operations.rbegin(), operations.rend(), isMove);
  ASSERT_NE(lastMove, operations.rend());
  bool flushed = std::any_of(operations.rbegin(), lastMove, [](const CountedOperation& op) {
    return op.call == "fsync" && op.file == ".";
  });
  EXPECT_TRUE(flushed) << "nothing flushes the directory after " << lastMove->call << " #"
                       << lastMove->nth << " (" << lastMove->file << ")";
}

INSTANTIATE_TEST_SUITE_P(EachGeneration, RestoreOf, ::testing::ValuesIn(generations),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(name.size() - 3);
                         });

}  // namespace
}  // namespace quillset::test

namespace quillset::test {
namespace {

// Where the file system cannot swap two names (the kernel answers EINVAL), the restore copies
// instead: the state asked for becomes SFMCONF.DAT, the current one the newest backup, no two
// backups are left equal, and for want of a free name at most the oldest state goes.
TEST_P(RestoreOf, WithoutSwapsCopiesAndKeepsTheStates) {
  lay();
  auto environment = faultEnvironment(directory_.path(), "rename", 1, log_, {}, EINVAL);
  ChildResult result = restore(environment);
  ASSERT_NE(takeLog(log_).find("injected rename 1"), std::string::npos) << "no swap was tried";
  ASSERT_TRUE(result.exited && result.code == 0) << result.errors;
  Files files = filesOf(directory_);
  EXPECT_EQ(files["SFMCONF.DAT"], before_.at(GetParam())) << describeDirectory(directory_);
  EXPECT_EQ(files["SFMCONF.TLV"], before_.at("SFMCONF.DAT")) << describeDirectory(directory_);
  std::set<std::string> backups;
  std::size_t count = 0;
  for (const char* name : generations) {
    if (files.count(name)) {
      backups.insert(files[name]);
      ++count;
    }
  }
  EXPECT_EQ(backups.size(), count) << "two backups hold the same bytes\n"
                                   << describeDirectory(directory_);
  std::vector<std::string> lost = lostStates(before_, directory_);
  EXPECT_LE(lost.size(), 1u) << describeDirectory(directory_);
  for (const auto& [name, bytes] : files) EXPECT_FALSE(isTemporary(name)) << name;
}

}  // namespace
}  // namespace quillset::test
