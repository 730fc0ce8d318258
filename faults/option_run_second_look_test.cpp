// A run without a keyboard looks at the hub list and SFMCONF.DAT again once it holds the lock.
// When that second look cannot read a file, nothing is known to have changed: the run ends
// before anything is written and says which file, which step and the system's reason.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "case_name.h"
#include "child_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"
#include "temporary_directory.h"

namespace quillset::test {
namespace {

class SecondLook : public ::testing::TestWithParam<std::string> {};

// The count of `open` calls at which the run first opens `name` under the lock, from a run
// whose log names every call.
long firstOpeningUnderTheLock(const std::string& log, const std::string& name) {
  std::istringstream lines(log);
  bool locked = false;
  for (std::string op, call, file; lines >> op >> call;) {
    long nth = 0;
    lines >> nth >> file;
    if (op != "op" || call != "open") continue;
    if (file == ".quillset.lock") locked = true;
    if (locked && file == name) return nth;
  }
  return 0;
}

std::string wholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_P(SecondLook, ThatCannotReadSaysSoAndChangesNothing) {
  const std::string& name = GetParam();
  TemporaryBbs directory;
  directory.write("RIVULET",
                  hubList("RIVULET", "Riverbank BBS", {{"1", "General Chat", "101", "GENERAL"}}));
  directory.write("SFMCONF.DAT", threeRecords);
  const std::filesystem::path logs = makeTemporaryDirectory("quillset-second-look");
  const std::string log = (logs / "log").string();
  std::ofstream(log).close();

  // The calls are counted on a copy, as the run there adds the entry.
  ChildOptions options;
  options.arguments = {"--hub", "RIVULET", "--accept", "all"};
  TemporaryBbs counted;
  for (const std::string& file : directory.names()) counted.write(file, *directory.read(file));
  options.directory = counted.path();
  options.environment = faultEnvironment(counted.path(), "open", 0, log);
  ASSERT_EQ(runChild(options).code, 0);
  const long nth = firstOpeningUnderTheLock(wholeFile(log), name);
  ASSERT_GT(nth, 0) << "no opening of " << name << " under the lock:\n" << wholeFile(log);

  options.directory = directory.path();
  options.environment = faultEnvironment(directory.path(), "open", nth, log, {}, EMFILE);
  const std::string records = *directory.read("SFMCONF.DAT");
  ChildResult run = runChild(options);
  EXPECT_TRUE(run.exited && run.code == 1) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "quillset: " + name + " cannot be read again under the lock (opening " +
                            name + ": Too many open files); nothing was changed\n");
  EXPECT_EQ(directory.read("SFMCONF.DAT"), records);
  EXPECT_FALSE(directory.exists("SFMCONF.TLV"));
  EXPECT_FALSE(directory.exists("TOLVANE.ADD"));
  std::filesystem::remove_all(logs);
}

INSTANTIATE_TEST_SUITE_P(OptionRun, SecondLook, ::testing::Values("RIVULET", "SFMCONF.DAT"),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
}  // namespace quillset::test
