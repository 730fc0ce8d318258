#include "run/directory_option.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "temporary_bbs.h"

namespace quillset {
namespace {

TEST(CommandToType, CarriesTheDirectoryAsAShellReadsIt) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "quillset"},
      {"/srv/bbs", "quillset -C /srv/bbs"},
      {"../bbs-2.old", "quillset -C ../bbs-2.old"},
      {"/srv/my bbs", "quillset -C '/srv/my bbs'"},
      {"it's", "quillset -C 'it'\\''s'"},
      {"$HOME;rm", "quillset -C '$HOME;rm'"},
      {"-dir", "quillset -C ./-dir"},
  };
  for (const auto& [directory, command] : cases) {
    EXPECT_EQ(commandToType(directory), command) << command;
  }
}

// A hub name in a printed command is one word however it is spelt, or the command names another
// list, or none.
TEST(OptionToType, GivesTheValueAsOneWord) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"RIVULET", "--check RIVULET"}, {"MY HUB", "--check 'MY HUB'"},
      {"it's", "--check 'it'\\''s'"}, {"", "--check ''"},
      {"-X", "--check=-X"},           {"*", "--check '*'"},
  };
  for (const auto& [hub, typed] : cases) {
    EXPECT_EQ(optionToType("--check", hub), typed) << hub;
  }
}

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
