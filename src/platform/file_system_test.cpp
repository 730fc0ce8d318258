/*
 * Exercises BbsDirectory and FileHandle on real files: which names are valid, lookup without
 * regard to case, opening, copying, removing, and clearing leftovers of a killed run. The fixture
 * gives each of its tests a new directory under /tmp and deletes it afterwards. A test sets up
 * files with write(), acts through BbsDirectory, and checks the outcome with read() and entries(),
 * which use the standard library so that they don't depend on the code being tested.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/failure.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

class BbsDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char pattern[] = "/tmp/quillset-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // A test may have taken away the write permission of the directory; without it remove_all
    // could not delete the entries inside.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  void write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next step of the test.
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Sorted, since directory_iterator gives no fixed order and the tests compare with a literal
  // list. Names starting with a dot are listed too, so a leftover temporary would show.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
};

TEST(BbsDirectoryNames, WhatNamesAFile) {
  // The length 3 keeps the zero byte in the name; built from the literal alone, the string would
  // end after "a".
  struct {
    std::string name;
    bool valid;
  } cases[] = {{"RIVULET", true},     {"sfmconf.dat", true}, {"", false},
               {"a/b", false},        {"/etc/passwd", false}, {std::string("a\0b", 3), false},
               {"..", false},         {".", false},           {" ", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(BbsDirectory::namesAFile(c.name), c.valid) << '"' << c.name << '"';
  }
}

// Needs a file system that tells case apart, or the three writes would hit one file. "RiVuLeT"
// equals none of them, so the byte order decides: upper-case letters sort before lower-case ones,
// which puts "RIVULET" first.
TEST_F(BbsDirectoryTest, ResolvesWithoutRegardToCasePreferringTheExactName) {
  write("Rivulet", "x");
  write("RIVULET", "y");
  write("rivulet", "z");
  BbsDirectory directory(root_);
  EXPECT_EQ(directory.resolve("rivulet"), "rivulet");
  EXPECT_EQ(directory.resolve("RiVuLeT"), "RIVULET");  // first in byte order
  EXPECT_EQ(directory.resolve("LANTERN"), std::nullopt);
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
  for (const auto& c : cases) {
    try {
      directory.openForReading(c.name);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << c.name << " opened";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.message(), c.message) << c.name;
    }
  }
  EXPECT_THROW(directory.openForUpdate("Rivulet"), RunFailure);
}

TEST_F(BbsDirectoryTest, OpenForUpdateCreatesOnlyWhereNothingResolves) {
  write("sfmconf.dat", "abc");
  BbsDirectory directory(root_);
  FileHandle existing = directory.openForUpdate("SFMCONF.DAT");
  // Size 3 shows that opening for update keeps the content, and the name below is the spelling on
  // disk, not the one asked for.
  EXPECT_EQ(existing.size(), 3u);
  EXPECT_EQ(existing.name(), "sfmconf.dat");
  FileHandle created = directory.openForUpdate("NEW.DAT");
  EXPECT_EQ(created.size(), 0u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"NEW.DAT", "sfmconf.dat"}));
}

TEST_F(BbsDirectoryTest, CopyReplacesTheFileTheNameResolvesTo) {
  write("SFMCONF.DAT", std::string("new\0bytes", 9));
  // The old content has 10 bytes and the new one 9, so a copy that only wrote over the start would
  // leave a byte behind and fail the comparison.
  write("sfmconf.tlv", "old backup");
  ::chmod((root_ / "sfmconf.tlv").c_str(), 0640);
  BbsDirectory directory(root_);
  directory.copyFile("SFMCONF.DAT", "SFMCONF.TLV");
  EXPECT_EQ(entries(), (std::vector<std::string>{"SFMCONF.DAT", "sfmconf.tlv"}));
  EXPECT_EQ(read("sfmconf.tlv"), std::string("new\0bytes", 9));
  struct stat status {};
  ASSERT_EQ(::stat((root_ / "sfmconf.tlv").c_str(), &status), 0);
  // The mask drops the file type bits. The target had 0640 before the copy and must still have it,
  // whatever mode a new file would get.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(BbsDirectoryTest, FailedCopyLeavesTheTargetAndNoTemporary) {
  write("SFMCONF.TLV", "older backup");
  BbsDirectory directory(root_);
  // Two ways to fail: here the source is missing, further down the target name belongs to a
  // directory. The final list of entries proves that neither attempt left a temporary.
  EXPECT_THROW(directory.copyFile("SFMCONF.DAT", "SFMCONF.TLV"), RunFailure);
  fs::create_directory(root_ / "TOLVANE.ADD");
  write("RIVULET", "list");
  EXPECT_THROW(directory.copyFile("RIVULET", "TOLVANE.ADD"), RunFailure);
  EXPECT_EQ(read("SFMCONF.TLV"), "older backup");
  EXPECT_EQ(entries(), (std::vector<std::string>{"RIVULET", "SFMCONF.TLV", "TOLVANE.ADD"}));
}

TEST_F(BbsDirectoryTest, CopyInAReadOnlyDirectoryFailsCleanly) {
  // Root is not held back by permission bits, so the copy would succeed and the test would fail
  // for no fault of the code.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  write("RIVULET", "list");
  // Execute permission stays so that names inside can still be reached; only creating and removing
  // entries is denied.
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
  EXPECT_FALSE(directory.removeFile("old.cnf"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.CNF"}));
}

TEST_F(BbsDirectoryTest, StaleTemporariesOfAKilledRunAreRemoved) {
  // The other dot file must survive: starting with a dot is not enough to count as a temporary.
  write(".quillset-tmp-4242-SFMCONF.TLV", "half a backup");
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
  // The write left the position at 10, beyond the new end at 4, so reading needs to start over
  // from 0.
  file.seek(0);
  char buffer[16] = {};
  EXPECT_EQ(file.read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // At the end of the file a read returns 0 and does not throw.
  EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
  file.sync();
  file.close();
  EXPECT_FALSE(file.isOpen());
  file.close();  // closing twice does nothing
}

}  // namespace
}  // namespace quillset
