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

PipeOptions restoreOptions() {
  PipeOptions options;
  options.arguments = {"--restore"};
  return options;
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

// A restore leaves the .cnf as it is, but names one whose CONF= lines were made for another
// SFMCONF.DAT, with the command that writes them afresh; the command does.
TEST(Generations, ARestoreNamesACnfThatNoLongerFits) {
  TemporaryBbs directory;
  for (const auto& entry : fs::directory_iterator(sampleBbs)) {
    fs::copy_file(entry.path(), directory.pathOf(entry.path().filename().string()));
  }
  const std::string importAndConfigure = "RIVULET\rynyYRIVULET\r" + std::string(9, '\r');
  ASSERT_EQ(runPiped(directory, importAndConfigure).status, exitedWith(0));
  const std::optional<std::string> written = directory.read("RIVULET.cnf");
  ASSERT_TRUE(written && written->find("CONF= 31,101\r\n") != std::string::npos);

  PipeOptions restore;
  restore.arguments = {"-C", directory.path().string(), "--restore"};
  PipeResult restored = runPiped(directory, "", restore);
  ASSERT_EQ(restored.status, exitedWith(0)) << restored.errors;
  const std::string refresh =
      "quillset -C " + directory.path().string() + " --hub RIVULET --accept none --configure keep";
  EXPECT_NE(restored.output.find("RIVULET.cnf: its CONF= lines are not those of the restored "
                                 "SFMCONF.DAT; '" +
                                 refresh + "' writes them afresh\n"),
            std::string::npos)
      << restored.output;
  EXPECT_EQ(directory.read("RIVULET.cnf"), written) << "a restore rewrites nothing unasked";

  PipeOptions refreshing;
  refreshing.arguments = {"--hub", "RIVULET", "--accept", "none", "--configure", "keep"};
  PipeResult refreshed = runPiped(directory, "", refreshing);
  ASSERT_EQ(refreshed.status, exitedWith(0)) << refreshed.errors;
  EXPECT_EQ(directory.read("RIVULET.cnf")->find("CONF= 31,"), std::string::npos);
  // Back to the imported state: the refreshed .cnf no longer fits, the first one did.
  PipeResult again = runPiped(directory, "", restoreOptions());
  EXPECT_NE(again.output.find("RIVULET.cnf: its CONF= lines"), std::string::npos) << again.output;
}

// A .cnf whose lines fit the restored file, or whose hub list is gone, is not named.
TEST(Generations, ARestoreSaysNothingOfACnfThatFits) {
  TemporaryBbs directory;
  for (const auto& entry : fs::directory_iterator(sampleBbs)) {
    fs::copy_file(entry.path(), directory.pathOf(entry.path().filename().string()));
  }
  ASSERT_EQ(runPiped(directory, "RIVULET\rnnnYRIVULET\r" + std::string(9, '\r')).status,
            exitedWith(0));
  directory.write("LANTERN.cnf", "CONF= 99,1\r\n");
  fs::remove(directory.pathOf("LANTERN"));
  directory.write("SFMCONF.TLV", directory.read("SFMCONF.DAT")->substr(0, 128 * 29));
  PipeResult restored = runPiped(directory, "", restoreOptions());
  ASSERT_EQ(restored.status, exitedWith(0)) << restored.errors;
  EXPECT_EQ(restored.output.find(".cnf:"), std::string::npos) << restored.output;
}

}  // namespace
}  // namespace quillset::test
