// A file system without modes (fchmod fails with ENOSYS or EPERM): a copy that came out no
// wider than its source is kept and the run goes on; one that is wider, or any other failure
// of fchmod, ends the run on the error screen without the copy.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "sweep.h"

namespace quillset::test {
namespace {

struct ModeCase {
  const char* what;
  int error;
  mode_t hubListMode;
  Ending ending;
  friend void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.what; }
};

class UnsettableMode : public ::testing::TestWithParam<ModeCase> {};

// The work copy is the hub list's: the first copy of a run, made from a file of any mode.
TEST_P(UnsettableMode, KeepsOnlyACopyNoWiderThanItsSource) {
  const ModeCase& c = GetParam();
  Scenario scenario = importAndConfigure();
  TemporaryBbs directory;
  directory.reset(scenario.files);
  ASSERT_EQ(::chmod(directory.pathOf(scenario.hubName).c_str(), c.hubListMode), 0);
  ChildOptions options = optionsFor(scenario, directory);
  const std::string log = directory.path().string() + ".log";
  options.environment.merge(
      faultEnvironment(directory.path(), "fchmod", 1, log, "TOLVANE.ADD", c.error));
  ChildResult result = runChild(options);
  std::remove(log.c_str());
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(endingOf(scenario, result.output), c.ending) << result.errors;
  struct stat status {};
  bool copied = ::stat(directory.pathOf("TOLVANE.ADD").c_str(), &status) == 0;
  EXPECT_EQ(copied, c.ending == Ending::closingScreen) << result.errors;
  if (copied) {
    EXPECT_EQ(status.st_mode & 07777 & ~c.hubListMode, 0u) << std::oct << status.st_mode;
  } else {
    // The run goes on to open the work copy it could not make, and says why it is missing.
    EXPECT_EQ(result.errors.find("quillset: the hub list RIVULET cannot be copied for the run: "),
              0u)
        << result.errors;
  }
}

const ModeCase modeCases[] = {
    {"no_modes_copy_as_narrow", ENOSYS, 0644, Ending::closingScreen},
    {"not_permitted_copy_as_narrow", EPERM, 0600, Ending::closingScreen},
    {"no_modes_copy_wider", ENOSYS, 0400, Ending::errorScreen},
    {"input_output_error", EIO, 0644, Ending::errorScreen},
};

INSTANTIATE_TEST_SUITE_P(Fchmod, UnsettableMode, ::testing::ValuesIn(modeCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillset::test
