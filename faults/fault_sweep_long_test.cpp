// Every file operation of a whole run failing in turn: for each scenario, one run per
// operation the clean run made, and for writes a disk that fills up mid-write as well.

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <map>

#include "sweep.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

struct SweepCase {
  const char* name;
  Scenario (*scenario)();
  friend void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }
};

class FullSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FullSweep, EveryOperationFailingInTurnKeepsTheFilesWhole) {
  TemporaryBbs directory;
  Scenario scenario = GetParam().scenario();
  CleanRun clean = runClean(scenario, directory);
  ASSERT_FALSE(clean.operations.empty());

  std::vector<Fault> faults;
  for (const Operation& op : clean.operations) {
    faults.push_back({op.call, op.nth, {}, 0, false});
    if (op.call == "write") {
      faults.push_back({op.call, op.nth, {}, ENOSPC, false});
      faults.push_back({op.call, op.nth, {}, ENOSPC, true});
    }
  }
  // Outcome per call, for the record: how many runs ended which way.
  std::map<std::string, std::map<std::string, int>> outcomes;
  for (const Fault& fault : faults) {
    FaultRun run = runWithFault(scenario, directory, fault, clean);
    ++outcomes[fault.call + (fault.shortWrite ? " (short)" : "")][nameOf(run.ending)];
    EXPECT_TRUE(run.problems.empty()) << describe(fault) << "\n" << describe(run, directory);
  }
  std::cout << GetParam().name << ": " << faults.size() << " runs\n";
  for (const auto& [call, endings] : outcomes) {
    std::cout << "  " << call << ":";
    for (const auto& [ending, count] : endings) std::cout << " " << ending << " " << count;
    std::cout << "\n";
  }
}

const SweepCase sweeps[] = {
    {"import_and_configure", importAndConfigure},
    {"import_only", importOnly},
    {"configure_over_an_earlier_cnf", configureOverAnEarlierCnf},
    {"no_conference_file", noConferenceFile},
    {"large_configuration", largeConfiguration},
};

INSTANTIATE_TEST_SUITE_P(Sweep, FullSweep, ::testing::ValuesIn(sweeps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
