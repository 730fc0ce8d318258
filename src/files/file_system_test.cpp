/*
 * Runs BbsDirectory and FileHandle against real files in a temporary directory. The tests lay out
 * entries through bbs_ or directly on root_, call a BbsDirectory over the same path, and then
 * check results, the entries left on disk, or the fields of the RunFailure raised. Names are asked
 * for in another letter case than the entries have, since resolving them is what the other
 * operations build on. Some tests change permissions, the umask or the effective user, and the
 * last two act on the whole process, so they are put back before the fixture goes.
 */
#include "files/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "failure/run_failure.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

class BbsDirectoryTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& bytes) { bbs_.write(name, bytes); }
  // Empty when there is no such file.
  std::string read(const std::string& name) { return bbs_.read(name).value_or(""); }
  // In byte order.
  std::vector<std::string> entries() {
    // The set sorts by bytes, so upper-case names come before lower-case ones; the expected lists
    // in the tests are written in that order.
    std::set<std::string> names = bbs_.names();
    return {names.begin(), names.end()};
  }

  test::TemporaryBbs bbs_;
  // Taken from bbs_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  const fs::path& root_ = bbs_.path();
};

// The name with a NUL byte is built with an explicit length of 3; from the bare literal the string
// would end at the NUL and be "a", a valid name.
TEST(BbsDirectoryNames, WhatNamesAFile) {
  struct {
    std::string name;
    bool valid;
  } cases[] = {{"RIVULET", true}, {"sfmconf.dat", true},  {"", false},
               {"a/b", false},    {"/etc/passwd", false}, {std::string("a\0b", 3), false},
               {"..", false},     {".", false},           {" ", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(BbsDirectory::namesAFile(c.name), c.valid) << '"' << c.name << '"';
  }
}

TEST_F(BbsDirectoryTest, ResolvesWithoutRegardToCasePreferringTheExactName) {
  // Three separate entries, which needs a file system that tells letter cases apart. RIVULET sorts
  // before Rivulet because I (0x49) is below i (0x69), and both sort before rivulet.
  write("Rivulet", "x");
  write("RIVULET", "y");
  write("rivulet", "z");
  BbsDirectory directory(root_);
  EXPECT_EQ(directory.resolve("rivulet"), "rivulet");
  EXPECT_EQ(directory.resolve("RiVuLeT"), "RIVULET");  // first in byte order
  EXPECT_EQ(directory.resolve("LANTERN"), std::nullopt);
  // A name with a slash resolves to nothing instead of raising; opening such a name is what fails.
  EXPECT_EQ(directory.resolve("../x"), std::nullopt);
}

TEST_F(BbsDirectoryTest, OpeningFailuresCarryTheStandardMessages) {
  fs::create_directory(root_ / "RIVULET");
  BbsDirectory directory(root_);
  struct {
    std::string name;
    std::string message;
  } cases[] = {{"LANTERN", failure::fileNotFound},
               {"rivulet", failure::pathFileAccessError},
               {"", failure::badFileName},
               {"x/y", failure::badFileName}};
  // The directory RIVULET answers to "rivulet" and so gives an access error, not "file not found";
  // malformed names have a message of their own.
  for (const auto& c : cases) {
    try {
      directory.openForReading(c.name);
      // Reached only when the open raised nothing, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << c.name << " opened";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), c.message) << c.name;
    }
  }
  // The existing directory must make this fail, not lead to a new file spelled Rivulet beside it.
  EXPECT_THROW(directory.openForUpdate("Rivulet"), RunFailure);
}

TEST_F(BbsDirectoryTest, OpenForUpdateCreatesOnlyWhereNothingResolves) {
  write("sfmconf.dat", "abc");
  BbsDirectory directory(root_);
  FileHandle existing = directory.openForUpdate("SFMCONF.DAT");
  // Three bytes show that opening for update keeps the contents; the name is the directory's
  // spelling, not the caller's.
  EXPECT_EQ(existing.size(), 3u);
  EXPECT_EQ(existing.name(), "sfmconf.dat");
  FileHandle created = directory.openForUpdate("NEW.DAT");
  EXPECT_EQ(created.size(), 0u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"NEW.DAT", "sfmconf.dat"}));
}

TEST_F(BbsDirectoryTest, CopyReplacesTheFileTheNameResolvesTo) {
  // The length of 9 counts the NUL (3 + 1 + 5), so a copy that stopped at it would be noticed.
  write("SFMCONF.DAT", std::string("new\0bytes", 9));
  write("sfmconf.tlv", "old backup");
  ::chmod((root_ / "sfmconf.tlv").c_str(), 0640);
  BbsDirectory directory(root_);
  directory.copyFile("SFMCONF.DAT", "SFMCONF.TLV");
  // The copy lands under the spelling already there; a second entry SFMCONF.TLV would be a
  // letter-case variant of it.
  EXPECT_EQ(entries(), (std::vector<std::string>{"SFMCONF.DAT", "sfmconf.tlv"}));
  EXPECT_EQ(read("sfmconf.tlv"), std::string("new\0bytes", 9));
  struct stat status {};
  ASSERT_EQ(::stat((root_ / "sfmconf.tlv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(BbsDirectoryTest, FailedCopyLeavesTheTargetAndNoTemporary) {
  write("SFMCONF.TLV", "older backup");
  BbsDirectory directory(root_);
  EXPECT_THROW(directory.copyFile("SFMCONF.DAT", "SFMCONF.TLV"), RunFailure);
  // The second way to fail: here the source can be read, but a directory stands where the copy
  // should go. The list of entries at the end would show a temporary left by either attempt.
  fs::create_directory(root_ / "TOLVANE.ADD");
  write("RIVULET", "list");
  EXPECT_THROW(directory.copyFile("RIVULET", "TOLVANE.ADD"), RunFailure);
  EXPECT_EQ(read("SFMCONF.TLV"), "older backup");
  EXPECT_EQ(entries(), (std::vector<std::string>{"RIVULET", "SFMCONF.TLV", "TOLVANE.ADD"}));
}

// The sysop's sentences are chosen by these fields, so each step must say what it was doing
// and to which file, the temporary standing for the file it will become.
TEST_F(BbsDirectoryTest, FailuresNameTheStepAndTheFile) {
  fs::create_directory(root_ / "TOLVANE.ADD");
  write("RIVULET", "list");
  const std::string temporary = BbsDirectory::temporaryNameFor("SFMCONF.TLV");
  // Made by hand so that a handle bearing a temporary's name can be opened below.
  write(temporary, "");
  BbsDirectory directory(root_);
  // Hands back the failure for its fields to be compared. A step that succeeds ends the test with
  // a logic_error, as there would be no failure to look at.
  auto failureOf = [](auto step) -> RunFailure {
    try {
      step();
    } catch (const RunFailure& failure) {
      return failure;
    }
    throw std::logic_error("the step did not fail");
  };

  RunFailure missing = failureOf([&] { directory.copyFile("SFMCONF.DAT", "SFMCONF.TLV"); });
  EXPECT_EQ(missing.operation(), Operation::opening);
  EXPECT_EQ(missing.file(), "SFMCONF.DAT");
  EXPECT_EQ(missing.place(), "opening SFMCONF.DAT");

  RunFailure intoDirectory = failureOf([&] { directory.copyFile("RIVULET", "TOLVANE.ADD"); });
  EXPECT_EQ(intoDirectory.operation(), Operation::copying);
  EXPECT_EQ(intoDirectory.file(), "RIVULET");
  EXPECT_EQ(intoDirectory.target(), "TOLVANE.ADD");
  EXPECT_EQ(intoDirectory.condition(), Condition::targetIsDirectory);
  EXPECT_EQ(intoDirectory.place(), "copying RIVULET to TOLVANE.ADD");

  // Writing through a read-only descriptor fails for every user, root included, so this step needs
  // no special permissions.
  int descriptor = ::open((root_ / temporary).c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  FileHandle readOnly(descriptor, temporary);
  RunFailure onTemporary = failureOf([&] { readOnly.writeAll("x", 1); });
  EXPECT_EQ(onTemporary.operation(), Operation::writing);
  // file() gives the name the temporary stands for, while place() keeps the temporary's own name.
  EXPECT_EQ(onTemporary.file(), "SFMCONF.TLV");
  EXPECT_EQ(onTemporary.place(), "writing " + temporary);
  EXPECT_EQ(onTemporary.condition(), Condition::none);
}

TEST_F(BbsDirectoryTest, CopyInAReadOnlyDirectoryFailsCleanly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  write("RIVULET", "list");
  // Mode 0500 still lets the directory be listed and entered, so RIVULET resolves; adding or
  // removing an entry is what needs the missing write bit. copyFile raises for it, removeFile
  // returns false.
  fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec);
  BbsDirectory directory(root_);
  EXPECT_THROW(directory.copyFile("RIVULET", "TOLVANE.ADD"), RunFailure);
  EXPECT_FALSE(directory.removeFile("RIVULET"));
}

TEST_F(BbsDirectoryTest, RemoveFileActsOnTheResolvedNameAndNeverOnDirectories) {
  write("tolvane.add", "old");
  fs::create_directory(root_ / "OLD.CNF");
  BbsDirectory directory(root_);
  EXPECT_TRUE(directory.removeFile("TOLVANE.ADD"));
  EXPECT_TRUE(directory.removeFile("TOLVANE.ADD"));  // nothing left is success too
  // The name resolves to the directory OLD.CNF, which is refused with false and stays in place.
  EXPECT_FALSE(directory.removeFile("old.cnf"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.CNF"}));
}

TEST_F(BbsDirectoryTest, StaleTemporariesOfAKilledRunAreRemoved) {
  write(".quillset-tmp-4242-SFMCONF.TLV", "half a backup");
  // Also begins with a dot, so a cleanup that took every hidden file would fail here.
  write(".profile", "keep");
  BbsDirectory(root_).removeStaleTemporaries();
  EXPECT_EQ(entries(), (std::vector<std::string>{".profile"}));
}

TEST_F(BbsDirectoryTest, FileHandleReadsWritesAndTruncates) {
  BbsDirectory directory(root_);
  FileHandle file = directory.openForUpdate("DATA");
  file.writeAll("0123456789", 10);
  EXPECT_EQ(file.position(), 10u);
  file.truncate(4);
  // Reading starts at the handle's position, so it has to go back to the beginning first.
  file.seek(0);
  char buffer[16] = {};
  EXPECT_EQ(file.read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // At the end of the file a read gives 0 and does not raise.
  EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
  file.sync();
  file.close();
  EXPECT_FALSE(file.isOpen());
  file.close();  // closing twice does nothing
}

// The directory can be entered and written but not listed. Root lists every directory, so
// under root the test looks at it as the unprivileged user that owns it.
class UnlistableDirectory {
 public:
  explicit UnlistableDirectory(const fs::path& path) {
    ::chmod(path.c_str(), 0311);
    if (::geteuid() != 0) return;
    // The order matters: the directory is given away while still root, and the group is changed
    // before the user, because without root's effective id the process could no longer change it.
    asNobody_ = ::chown(path.c_str(), nobody, nobody) == 0 && ::setegid(nobody) == 0 &&
                ::seteuid(nobody) == 0;
  }
  ~UnlistableDirectory() {
    // Asks for the real user, which is still root while the effective one is not. The user comes
    // back first, since restoring the group needs its rights.
    if (::getuid() == 0) {
      (void)::seteuid(0);
      (void)::setegid(0);
    }
  }
  // A copy's destructor would bring root back while the test still relies on being unprivileged.
  UnlistableDirectory(const UnlistableDirectory&) = delete;
  UnlistableDirectory& operator=(const UnlistableDirectory&) = delete;

  // An ordinary user is bound by the mode already; under root all three calls must have succeeded.
  bool usable() const { return ::getuid() != 0 || asNobody_; }

 private:
  static constexpr uid_t nobody = 65534;
  bool asNobody_ = false;
};

TEST_F(BbsDirectoryTest, UnlistableDirectoryResolvesOnlyTheExactSpelling) {
  write("SFMCONF.DAT", "records");
  BbsDirectory directory(root_);
  // A local of the test body, so it is destroyed, and root restored, before the fixture's members
  // are.
  UnlistableDirectory unlistable(root_);
  ASSERT_TRUE(unlistable.usable());
  EXPECT_EQ(directory.resolve("SFMCONF.DAT"), "SFMCONF.DAT");
  // The lower-case spelling may name the same file or none: only a listing can tell, so
  // neither answer is given.
  for (const char* name : {"sfmconf.dat", "TOLVANE.ADD"}) {
    try {
      (void)directory.resolve(name);
      ADD_FAILURE() << name << " resolved without a listing";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), failure::pathFileAccessError) << name;
      EXPECT_NE(failure.cause().find("cannot be listed"), std::string::npos) << failure.cause();
    }
  }
  EXPECT_THROW(directory.openForUpdate("sfmconf.dat"), RunFailure);
  EXPECT_THROW((void)directory.removeFile("TOLVANE.ADD"), RunFailure);
  // Nothing was created for a name that could not be resolved.
  EXPECT_EQ(::access((root_ / "sfmconf.dat").c_str(), F_OK), -1);
}

// The copy's mode: new copies take the source's permission bits, replaced ones keep their
// own less what the source lacks. The umask would let a new copy of a private file be
// readable by everyone.
TEST_F(BbsDirectoryTest, CopiesNeverWidenPermissions) {
  struct {
    const char* what;
    mode_t source;
    std::optional<mode_t> target;  // the file replaced, if any
    // For a replaced file this is source & target: 0640 & 0604 = 0600, as group read is missing
    // from the target and read for others from the source.
    mode_t expected;
  } cases[] = {
      {"new copy of a private file", 0600, std::nullopt, 0600},
      {"new copy of a group-readable file", 0640, std::nullopt, 0640},
      {"replaced file wider than the source", 0600, 0644, 0600},
      {"replaced file narrower than the source", 0644, 0600, 0600},
      {"replaced file of other bits", 0640, 0604, 0600},
  };
  // A fixed mask makes the outcome independent of the caller's. A copy created with 0666 would
  // come out as 0644 and fail the first case.
  mode_t oldMask = ::umask(022);
  for (const auto& c : cases) {
    write("SOURCE", "bytes");
    ::chmod((root_ / "SOURCE").c_str(), c.source);
    // Clears the previous case's copy, so that a case without a target really makes a new file;
    // removing a missing file is no error.
    fs::remove(root_ / "TARGET");
    if (c.target) {
      write("TARGET", "old");
      ::chmod((root_ / "TARGET").c_str(), *c.target);
    }
    BbsDirectory(root_).copyFile("SOURCE", "TARGET");
    struct stat status {};
    ASSERT_EQ(::stat((root_ / "TARGET").c_str(), &status), 0) << c.what;
    EXPECT_EQ(status.st_mode & 07777, c.expected) << c.what;
    EXPECT_EQ(read("TARGET"), "bytes") << c.what;
  }
  ::umask(oldMask);
}

TEST_F(BbsDirectoryTest, IdentityFollowsTheNameToTheFileItNamesNow) {
  write("SFMCONF.DAT", "old");
  BbsDirectory directory(root_);
  // Stays open to the end: while it does, the system cannot give the old file's inode to another
  // file, so differing identities are certain to mean differing files.
  FileHandle open = directory.openForReading("sfmconf.dat");
  EXPECT_EQ(directory.identityOf("SFMCONF.DAT"), open.identity());
  write("REPLACEMENT", "new");
  fs::rename(root_ / "REPLACEMENT", root_ / "SFMCONF.DAT");
  EXPECT_NE(directory.identityOf("SFMCONF.DAT"), open.identity());
  fs::remove(root_ / "SFMCONF.DAT");
  EXPECT_EQ(directory.identityOf("SFMCONF.DAT"), std::nullopt);
}

}  // namespace
}  // namespace quillset
