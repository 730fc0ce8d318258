// --restore with every file operation of a clean restore failing in turn: each failed restore
// says so (exit status 1) and leaves every file as it was; one that goes on (a lock that could
// not be taken, a failed close of a file only read) leaves every file restored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "restore_states.h"
#include "scenario.h"

namespace quillset::test {
namespace {

struct Counted {
  std::string call;
  long nth;
  std::string file;
};

std::string takeLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return text;
}

class RestoreSweep : public ::testing::TestWithParam<RestoreScenario> {
 protected:
  ChildResult restore(const std::string& call, long nth, int error = 0, bool shortWrite = false) {
    directory_.reset({GetParam().before.begin(), GetParam().before.end()});
    ChildOptions options;
    options.directory = directory_.path();
    options.arguments = GetParam().arguments;
    options.environment =
        faultEnvironment(directory_.path(), call, nth, log_, {}, error, shortWrite);
    ChildResult result = runChild(options);
    logText_ = takeLog(log_);
    return result;
  }
  TemporaryBbs directory_;
  std::string log_ = directory_.path().string() + ".log";
  std::string logText_;
};

TEST_P(RestoreSweep, EveryOperationFailingInTurnLeavesAWholeState) {
  ChildResult clean = restore("none", 0);
  ASSERT_TRUE(clean.exited && clean.code == 0) << clean.errors;
  ASSERT_EQ(filesOf(directory_), GetParam().after);
  std::vector<Counted> operations;
  std::istringstream lines(logText_);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind;
    Counted op;
    if (fields >> kind >> op.call >> op.nth >> op.file && kind == "op") operations.push_back(op);
  }
  ASSERT_FALSE(operations.empty());
  // The directory is flushed once the restore is in place, and again after the repeats it left
  // were removed: a failure of the second loses nothing, since only repeats may come back.
  std::size_t lastMove = 0;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (operations[i].call == "rename" || operations[i].call == "link") lastMove = i;
  }
  EXPECT_TRUE(std::any_of(operations.begin(), operations.end(), [](const Counted& op) {
    return op.call == "fsync" && op.file == ".";
  })) << "the directory is never flushed";

  int refused = 0;
  for (std::size_t index = 0; index < operations.size(); ++index) {
    const Counted& op = operations[index];
    for (int variant = 0; variant < (op.call == "write" ? 3 : 1); ++variant) {
      ChildResult result = restore(op.call, op.nth, variant == 0 ? 0 : ENOSPC, variant == 2);
      std::string what = op.call + " #" + std::to_string(op.nth) + " on " + op.file +
                         (variant == 1   ? " (full)"
                          : variant == 2 ? " (short)"
                                         : "");
      ASSERT_TRUE(result.exited) << what;
      EXPECT_NE(logText_.find("injected "), std::string::npos) << what << ": never struck";
      Files files = filesOf(directory_);
      if (result.code == 1) {
        ++refused;
        EXPECT_EQ(files, GetParam().before) << what << "\n" << result.errors;
        // Without the lock a restore, like a run, refuses before it looks at any file.
        EXPECT_TRUE(result.errors.starts_with(op.file == ".quillset.lock"
                                                  ? "quillset: cannot lock this directory: "
                                                  : "quillset: nothing restored: "))
            << result.errors;
        EXPECT_EQ(result.errors.find(".quillset-tmp"), std::string::npos) << result.errors;
        EXPECT_EQ(result.output, "") << what;
      } else {
        EXPECT_EQ(result.code, 0) << what << "\n" << result.errors;
        bool afterTheRestore = op.file == "." && (op.call == "close" || index > lastMove);
        bool harmless = op.file == ".quillset.lock" || afterTheRestore ||
                        logText_.find(" unwritten") != std::string::npos;
        EXPECT_TRUE(harmless) << what << ": a failure reported as success\n" << result.output;
        EXPECT_EQ(files, GetParam().after) << what << "\n" << result.errors;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RestoreSweep, ::testing::ValuesIn(restoreScenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
