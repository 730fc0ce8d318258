// Every rename and link a state depends on is flushed to the directory before the run goes on
// as if it were done: the backup's moves before SFMCONF.DAT is first written, the new .cnf's
// before the run ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sweep.h"

namespace quillset::test {
namespace {

bool flushesTheDirectory(const Operation& op) {
  return op.call == "fsync" && op.file == ".";
}

TEST(DurableMoves, EachMoveIsFlushedBeforeTheRunGoesOn) {
  TemporaryBbs directory;
  Scenario scenario = configureOverAnEarlierCnf();
  CleanRun clean = runClean(scenario, directory);
  const std::vector<Operation>& ops = clean.operations;
  auto firstAppend = std::find_if(ops.begin(), ops.end(), [](const Operation& op) {
    return op.call == "write" && op.file == "SFMCONF.DAT";
  });
  ASSERT_NE(firstAppend, ops.end());
  auto lastBackupMove =
      std::find_if(std::make_reverse_iterator(firstAppend), ops.rend(), [](const Operation& op) {
        return (op.call == "rename" || op.call == "link") &&
               op.file.find("SFMCONF.") != std::string::npos;
      });
  ASSERT_NE(lastBackupMove, ops.rend()) << "no backup moved";
  EXPECT_TRUE(std::any_of(lastBackupMove.base(), firstAppend, flushesTheDirectory))
      << "SFMCONF.DAT is written before the backup's moves are flushed";

  auto cnfInPlace = std::find_if(ops.begin(), ops.end(), [](const Operation& op) {
    return op.call == "rename" && op.file == "RIVULET.cnf";
  });
  ASSERT_NE(cnfInPlace, ops.end()) << "the new .cnf never took its place";
  EXPECT_TRUE(std::any_of(cnfInPlace + 1, ops.end(), flushesTheDirectory))
      << "the new .cnf's rename is never flushed";
}

}  // namespace
}  // namespace quillset::test
