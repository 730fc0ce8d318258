// The backup generations over the runs and restores a sysop makes on the sample BBS: no run or
// restore leaves two generations holding the same bytes, and the sample's own state stays
// among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pipe_run.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

namespace fs = std::filesystem;

const fs::path sampleBbs = QUILLSET_SAMPLE_BBS;
const char* const generationNames[] = {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};

std::vector<std::string> generations(const TemporaryBbs& directory) {
  std::vector<std::string> found;
  for (const char* name : generationNames) {
    if (std::optional<std::string> bytes = directory.read(name)) found.push_back(*bytes);
  }
  return found;
}

TEST(Generations, NoRunOrRestoreLeavesTwoEqual) {
  TemporaryBbs directory;
  for (const auto& entry : fs::directory_iterator(sampleBbs)) {
    fs::copy_file(entry.path(), directory.pathOf(entry.path().filename().string()));
  }
  const std::string original = *directory.read("SFMCONF.DAT");
  struct Step {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys;
  } steps[] = {
      {"an import of two", {}, "RIVULET\rynyN"},
      {"an import of one", {}, "RIVULET\rynnN"},
      {"a restore", {"--restore"}, ""},
      {"a run that adds nothing", {}, "RIVULET\rnnnN"},
      {"another that adds nothing", {}, "RIVULET\rnnnN"},
      {"a run that adds one", {}, "RIVULET\rynnN"},
  };
  for (const Step& step : steps) {
    PipeOptions options;
    options.arguments = step.arguments;
    PipeResult result = runPiped(directory, step.keys, options);
    ASSERT_EQ(result.status, exitedWith(0)) << step.what << ": " << result.errors;
    std::vector<std::string> kept = generations(directory);
    EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()).size(), kept.size())
        << "after " << step.what << ", two generations hold the same bytes";
  }
  std::vector<std::string> kept = generations(directory);
  EXPECT_NE(std::find(kept.begin(), kept.end(), original), kept.end())
      << "the sample's own state is no longer kept";
  // The restore put back the first import's state, which a later run kept: three states
  // besides SFMCONF.DAT's own.
  EXPECT_EQ(kept.size(), 3u);
}

// Links made by hand at the backup names: a link is only a name, never followed to decide what
// to delete, so the state it points to stays.
TEST(Generations, ALinkAtABackupNameDeletesNoState) {
  struct {
    const char* what;
    const char* link;
    const char* to;
  } cases[] = {{"the backup a link to the older one", "SFMCONF.TLV", "SFMCONF.T01"},
               {"an older one a link to the next", "SFMCONF.T01", "SFMCONF.T02"}};
  for (const auto& c : cases) {
    TemporaryBbs directory;
    for (const auto& entry : fs::directory_iterator(sampleBbs)) {
      fs::copy_file(entry.path(), directory.pathOf(entry.path().filename().string()));
    }
    // The 28-record state, as a sysop would keep it by hand.
    const std::string state = directory.read("SFMCONF.DAT")->substr(0, 3584);
    directory.write(c.to, state);
    fs::create_symlink(c.to, directory.pathOf(c.link));
    PipeResult result = runPiped(directory, "RIVULET\rnnnN");
    ASSERT_EQ(result.status, exitedWith(0)) << c.what << ": " << result.errors;
    std::vector<std::string> kept = generations(directory);
    EXPECT_NE(std::find(kept.begin(), kept.end(), state), kept.end())
        << c.what << ": the 28-record state is gone";
    for (const char* name : generationNames) {
      EXPECT_FALSE(fs::is_symlink(directory.pathOf(name))) << c.what << ": " << name;
    }
  }
}

}  // namespace
}  // namespace quillset::test
