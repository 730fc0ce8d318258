// The run's copies never let anyone read more than the files they copy: a private hub list
// gives a private work copy, a private SFMCONF.DAT a private backup, whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "pipe_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

mode_t modeOf(const TemporaryBbs& directory, const std::string& name) {
  struct stat status {};
  if (::stat((directory.path() / name).c_str(), &status) != 0) return 07777;
  return status.st_mode & 07777;
}

TEST(CopyPermissions, PrivateFilesGivePrivateCopies) {
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", conferenceFile({"Main Board"}));
  directory.write("RIVULET", rivuletList);
  // An older backup that anyone could read is narrowed to what its source allows.
  directory.write("SFMCONF.TLV", "older backup");
  ::chmod((directory.path() / "SFMCONF.DAT").c_str(), 0600);
  ::chmod((directory.path() / "RIVULET").c_str(), 0600);
  ::chmod((directory.path() / "SFMCONF.TLV").c_str(), 0644);
  PipeResult result = runPiped(directory, "RIVULET\rnnnN");
  ASSERT_EQ(result.status, exitedWith(0)) << result.errors;
  EXPECT_EQ(modeOf(directory, "TOLVANE.ADD"), 0600u);
  EXPECT_EQ(modeOf(directory, "SFMCONF.TLV"), 0600u);
  EXPECT_EQ(directory.read("TOLVANE.ADD"), rivuletList);
}

}  // namespace
}  // namespace quillset::test
