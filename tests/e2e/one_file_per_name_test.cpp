// One file for one name during a run: with SFMCONF.DAT spelled twice on disk the run cannot
// tell which is meant and touches neither; in a directory that can be entered but not listed a
// name means only its exact spelling, and a name that would need the listing stops the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "pipe_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"
#include "temporary_directory.h"

namespace quillset::test {
namespace {

const std::string records = conferenceFile({"Main Board", "Files", "Chatter"});
const std::string generalChat = conferenceRecord("General Chat", "GENERAL", 200);
// General Chat accepted as conference 4, the other two declined, then the .cnf with every
// answer left empty.
const std::string keys = "RIVULET\rynnYRIVULET\r\r\r\r\r\r\r\r\r\r";

std::string errorScreenDump() {
  std::string text;
  for (const auto& row : errorScreen()) text += row + "\n";
  return text;
}

TEST(OneFilePerName, TwoSpellingsOfTheConferenceFileAreBothLeftAlone) {
  TemporaryBbs directory;
  const std::string other = conferenceFile({"Elsewhere", "Nothing Here"});
  directory.write("SFMCONF.DAT", records);
  directory.write("sfmconf.dat", other);
  directory.write("RIVULET", rivuletList);
  PipeResult result = runPiped(directory, keys);
  ASSERT_EQ(result.status, exitedWith(0)) << result.errors;
  EXPECT_EQ(result.output, errorScreenDump());
  EXPECT_EQ(result.errors,
            "quillset: SFMCONF.DAT and sfmconf.dat are one name in different letter case, so the "
            "run cannot tell which is SFMCONF.DAT; neither is touched: rename or remove the one "
            "that is not\n");
  EXPECT_EQ(directory.read("SFMCONF.DAT"), records);
  EXPECT_EQ(directory.read("sfmconf.dat"), other);
  EXPECT_EQ(directory.names(),
            (std::set<std::string>{".quillset.lock", "RIVULET", "SFMCONF.DAT", "sfmconf.dat"}));
}

// Root lists every directory: under root the run is made as the unprivileged user that owns
// the directory, whose mode lets it be entered and written but not listed.
class UnlistableDirectory : public ::testing::Test {
 protected:
  // The build tree may lie where that user cannot go (a checkout in a private directory), so
  // the program runs from a copy that every user can reach.
  void SetUp() override {
    if (::geteuid() != 0) return;
    programDirectory_ = makeTemporaryDirectory("quillset-program");
    std::filesystem::permissions(programDirectory_, std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_read |
                                                        std::filesystem::perms::others_exec);
    options_.program = (programDirectory_ / "quillset").string();
    std::filesystem::copy_file(quillsetBinary(), options_.program);
  }
  void makeUnlistable() {
    if (::geteuid() == 0) {
      for (const std::string& name : directory_.names()) {
        ASSERT_EQ(::chown((directory_.path() / name).c_str(), nobody, nobody), 0);
      }
    }
    ASSERT_EQ(::chmod(directory_.path().c_str(), 0311), 0);
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown(directory_.path().c_str(), nobody, nobody), 0);
    // Real and effective user both, so the program starts as an ordinary process of that
    // user; the saved one stays root for the way back.
    ASSERT_EQ(::setresgid(nobody, nobody, 0), 0);
    ASSERT_EQ(::setresuid(nobody, nobody, 0), 0);
    dropped_ = true;
  }
  void restorePrivileges() {
    if (dropped_) {
      EXPECT_EQ(::setresuid(0, 0, 0), 0);
      EXPECT_EQ(::setresgid(0, 0, 0), 0);
    }
    dropped_ = false;
    ::chmod(directory_.path().c_str(), 0700);
  }
  void TearDown() override {
    restorePrivileges();
    if (!programDirectory_.empty()) std::filesystem::remove_all(programDirectory_);
  }
  std::set<std::string> names() {
    ::chmod(directory_.path().c_str(), 0711);
    std::set<std::string> all = directory_.names();
    ::chmod(directory_.path().c_str(), 0311);
    return all;
  }

  static constexpr uid_t nobody = 65534;
  TemporaryBbs directory_;
  bool dropped_ = false;
  std::filesystem::path programDirectory_;
  PipeOptions options_;
};

// Whether an old work copy sits under another spelling, or SFMCONF.DAT is two spellings of one
// name, only the listing can tell: the run stops at the first such name, before its work copy
// and its backups, on the error screen, with the conference files as they were and nothing
// made.
TEST_F(UnlistableDirectory, NameThatNeedsTheListingEndsTheRunOnTheErrorScreen) {
  struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> left;
    const char* unresolved;  // the first name the run cannot look up
  } cases[] = {
      {"no old work copy",
       {{"RIVULET", rivuletList}, {"SFMCONF.DAT", records}},
       {".quillset.lock", "RIVULET", "SFMCONF.DAT"},
       "TOLVANE.ADD"},
      // The exact spellings are found: the old work copy goes, as in every run, and the backups
      // stay as they were.
      {"every file spelled exactly",
       {{"RIVULET", rivuletList},
        {"SFMCONF.DAT", records},
        {"SFMCONF.TLV", "older backup"},
        {"TOLVANE.ADD", "older work copy"}},
       {".quillset.lock", "RIVULET", "SFMCONF.DAT", "SFMCONF.TLV"},
       "SFMCONF.DAT"},
  };
  for (const auto& c : cases) {
    for (const auto& [name, bytes] : c.files) directory_.write(name, bytes);
    makeUnlistable();
    if (HasFatalFailure()) return;
    PipeResult result = runPiped(directory_, keys, options_);
    EXPECT_EQ(result.status, exitedWith(0)) << c.what << ": " << result.errors;
    EXPECT_EQ(result.output, errorScreenDump()) << c.what;
    EXPECT_TRUE(result.errors.starts_with("quillset: " + std::string(c.unresolved) +
                                          " cannot be found: ") &&
                result.errors.find("cannot be listed") != std::string::npos)
        << c.what << ": " << result.errors;
    EXPECT_EQ(names(), c.left) << c.what;
    EXPECT_EQ(directory_.read("SFMCONF.DAT"), records) << c.what;
    if (c.left.count("SFMCONF.TLV")) {
      EXPECT_EQ(directory_.read("SFMCONF.TLV"), "older backup") << c.what;
    }
    restorePrivileges();
    for (const std::string& name : names()) std::filesystem::remove(directory_.path() / name);
  }
}

}  // namespace
}  // namespace quillset::test
