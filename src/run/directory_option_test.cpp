#include "run/directory_option.h"

#include <gtest/gtest.h>

#include <string>

#include "temporary_bbs.h"

namespace quillset {
namespace {

TEST(DirectoryOption, NamesADirectoryThatIsNone) {
  test::TemporaryBbs dir;
  dir.write("FILE", "x");
  EXPECT_EQ(directoryProblem(dir.path().string()), std::nullopt);
  EXPECT_EQ(directoryProblem(dir.pathOf("FILE")),
            "-C '" + dir.pathOf("FILE") + "': not a directory");
  EXPECT_EQ(directoryProblem(dir.pathOf("NONE")),
            "-C '" + dir.pathOf("NONE") + "': No such file or directory");
  EXPECT_EQ(directoryProblem(dir.pathOf("NONE")),
            "-C '" + dir.pathOf("NONE") + "\\e': No such file or directory");
}

}  // namespace
}  // namespace quillset
