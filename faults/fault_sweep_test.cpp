// A representative handful of single file-operation failures during a whole run; the full
// sweep over every operation is in fault_sweep_long_test.cpp.

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "sweep.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

TEST(CleanRun, FinishesWithEveryKindOfOperationOnTheDirectory) {
  TemporaryBbs directory;
  Scenario scenario = importAndConfigure();
  CleanRun clean = runClean(scenario, directory);
  ASSERT_TRUE(clean.result.exited);
  EXPECT_EQ(clean.result.code, 0);
  EXPECT_EQ(endingOf(scenario, clean.result.output), Ending::closingScreen) << clean.result.output;
  EXPECT_EQ(fileProblems(scenario, directory, Ending::closingScreen, clean.cnf),
            std::vector<std::string>{});
  EXPECT_TRUE(clean.cnf.starts_with("; This CNF file was created with QUILLSET v1.0 for TOLVANE"));
  // The sweep is only as good as the operations it sees.
  std::set<std::string> calls;
  for (const Operation& op : clean.operations) calls.insert(op.call);
  EXPECT_EQ(calls, (std::set<std::string>{"close", "fchmod", "flock", "fsync", "link", "open",
                                          "rename", "write"}));
}

struct HandfulCase {
  const char* what;
  Fault fault;
  Ending ending;
  friend void PrintTo(const HandfulCase& c, std::ostream* out) { *out << c.what; }
};

class SingleFault : public ::testing::TestWithParam<HandfulCase> {};

TEST_P(SingleFault, EndsAsItMustWithTheFilesWhole) {
  const HandfulCase& c = GetParam();
  TemporaryBbs directory;
  Scenario scenario = importAndConfigure();
  CleanRun clean = runClean(scenario, directory);
  FaultRun run = runWithFault(scenario, directory, c.fault, clean);
  EXPECT_TRUE(run.problems.empty()) << describe(c.fault) << "\n" << describe(run, directory);
  EXPECT_EQ(run.ending, c.ending) << describe(run, directory);
}

const HandfulCase handful[] = {
    {"lock_file_not_opened", {"open", 1, ".quillset.lock"}, Ending::unknown},
    {"lock_not_taken", {"flock", 1, ".quillset.lock"}, Ending::unknown},
    {"no_locks_on_this_file_system", {"flock", 1, ".quillset.lock", ENOLCK}, Ending::closingScreen},
    {"locks_not_supported", {"flock", 1, ".quillset.lock", EOPNOTSUPP}, Ending::closingScreen},
    {"backup_not_synced", {"fsync", 1, "SFMCONF.TLV"}, Ending::errorScreen},
    {"backup_not_renamed", {"rename", 1, "SFMCONF.TLV"}, Ending::errorScreen},
    // The older backups move up in turn; a failure at any move puts back the ones moved.
    {"oldest_not_moved_aside", {"rename", 1, "SFMCONF.T03"}, Ending::errorScreen},
    {"third_generation_not_moved_up", {"rename", 2, "SFMCONF.T03"}, Ending::errorScreen},
    {"second_generation_not_moved_up", {"rename", 1, "SFMCONF.T02"}, Ending::errorScreen},
    {"replaced_backup_not_kept", {"link", 1, "SFMCONF.T01"}, Ending::errorScreen},
    {"backup_disk_full", {"write", 1, "SFMCONF.TLV", ENOSPC}, Ending::errorScreen},
    {"backup_mode_not_set", {"fchmod", 1, "SFMCONF.TLV"}, Ending::errorScreen},
    {"work_copy_not_opened", {"open", 2, "TOLVANE.ADD"}, Ending::errorScreen},
    {"conference_file_not_opened", {"open", 2, "SFMCONF.DAT"}, Ending::errorScreen},
    {"second_append_fails", {"write", 2, "SFMCONF.DAT", ENOSPC}, Ending::errorScreen},
    {"first_append_torn", {"write", 1, "SFMCONF.DAT", 0, true}, Ending::errorScreen},
    {"appends_not_synced", {"fsync", 1, "SFMCONF.DAT"}, Ending::errorScreen},
    {"cnf_not_written", {"write", 1, "RIVULET.cnf", ENOSPC}, Ending::errorScreen},
    {"cnf_torn", {"write", 1, "RIVULET.cnf", 0, true}, Ending::errorScreen},
    {"cnf_close_fails", {"close", 1, "RIVULET.cnf"}, Ending::errorScreen},
};

INSTANTIATE_TEST_SUITE_P(Handful, SingleFault, ::testing::ValuesIn(handful),
                         [](const auto& info) { return std::string(info.param.what); });

// The new .cnf is written whole beside the earlier one, which is kept under its second name
// before the new one takes its place: a failure at any step ends the run with the earlier file
// as it was.
class EarlierCnfFault : public ::testing::TestWithParam<HandfulCase> {};

TEST_P(EarlierCnfFault, LeavesTheEarlierFileAsItWas) {
  TemporaryBbs directory;
  Scenario scenario = configureOverAnEarlierCnf();
  CleanRun clean = runClean(scenario, directory);
  ASSERT_EQ(directory.read("RIVULET.cnf.bak"), scenario.earlierCnf);
  FaultRun run = runWithFault(scenario, directory, GetParam().fault, clean);
  EXPECT_TRUE(run.problems.empty()) << describe(GetParam().fault) << "\n"
                                    << describe(run, directory);
  EXPECT_EQ(run.ending, GetParam().ending) << describe(run, directory);
  EXPECT_EQ(directory.read("RIVULET.cnf"), scenario.earlierCnf);
}

const HandfulCase earlierCnfFaults[] = {
    {"new_file_not_written", {"write", 1, "RIVULET.cnf", ENOSPC}, Ending::errorScreen},
    {"new_file_not_synced", {"fsync", 1, "RIVULET.cnf"}, Ending::errorScreen},
    {"earlier_file_not_linked", {"link", 1, "RIVULET.cnf.bak", ENOSPC}, Ending::errorScreen},
    {"earlier_file_not_renamed", {"rename", 1, "RIVULET.cnf.bak"}, Ending::errorScreen},
    {"new_file_not_renamed", {"rename", 1, "RIVULET.cnf"}, Ending::errorScreen},
};

INSTANTIATE_TEST_SUITE_P(Handful, EarlierCnfFault, ::testing::ValuesIn(earlierCnfFaults),
                         [](const auto& info) { return std::string(info.param.what); });

// A failure while the error screen closes the files is not trapped again: the plain report
// follows the error screen, and the records appended before both failures stay.
TEST(DoubleFault, SecondFailureEndsOnThePlainReport) {
  TemporaryBbs directory;
  Scenario scenario = importAndConfigure();
  CleanRun clean = runClean(scenario, directory);
  Fault fault{"write", 2, "SFMCONF.DAT", ENOSPC, false, "fsync", 1};
  FaultRun run = runWithFault(scenario, directory, fault, clean);
  EXPECT_TRUE(run.problems.empty()) << describe(fault) << "\n" << describe(run, directory);
  EXPECT_EQ(run.ending, Ending::plainReport) << describe(run, directory);
  EXPECT_NE(run.result.output.find("Disk full in "), std::string::npos) << run.result.output;
  EXPECT_EQ(directory.read("SFMCONF.DAT"), *scenario.original + scenario.accepted[0]);
}

// When the disk fills in the middle of a record and the torn part cannot be cut off either,
// the fragment stays; the next run must then refuse to append after it rather than shift
// every later record.
TEST(DoubleFault, ATornRecordThatCannotBeUndoneIsRefusedByTheNextRun) {
  TemporaryBbs directory;
  Scenario scenario = importAndConfigure();
  CleanRun clean = runClean(scenario, directory);
  Fault fault{"write", 1, "SFMCONF.DAT", ENOSPC, true, "ftruncate", 1};
  FaultRun run = runWithFault(scenario, directory, fault, clean);
  EXPECT_EQ(run.ending, Ending::errorScreen) << describe(run, directory);
  std::string dat = directory.read("SFMCONF.DAT").value_or("");
  ASSERT_GE(dat.size(), scenario.original->size());
  EXPECT_EQ(dat.substr(0, scenario.original->size()), *scenario.original);
  EXPECT_LT(dat.size() - scenario.original->size(), 128u);

  ChildResult next = runChild(optionsFor(scenario, directory));
  EXPECT_EQ(endingOf(scenario, next.output), Ending::errorScreen) << next.output;
  EXPECT_EQ(directory.read("SFMCONF.DAT"), dat);
}

}  // namespace
}  // namespace quillset::test
