/*
 * Runs whole rotations on real files and checks what each backup name holds afterwards. Each test
 * writes a starting state into the directory of its fixture, calls replaceBackupKeepingOlder once
 * or more, then compares the full listing with an expected map, so a lost state, a stray extra
 * file and a wrong order all fail alike. Plain rotations come first, then tables of cases for
 * linked names, for a step committed after the backup, and for directories and repeats. The order
 * restoring declared beside the rotation is exercised through it, not called directly.
 */
#include "files/backup_generations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

// Newest first, as the rotation expects: a state enters at T01 and leaves after T03. With
// SFMCONF.TLV in front, four backed-up states can exist at once.
constexpr std::string_view older[] = {"SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};

// GoogleTest builds a new fixture object for each test, so each starts with its own `directory_`
// and no test sees another's backups.
class BackupGenerations : public ::testing::Test {
 protected:
  // Makes a BbsDirectory for each call, so between two rotations of one test only the files on
  // disk carry over.
  void replace() {
    replaceBackupKeepingOlder(BbsDirectory(directory_.path()), "SFMCONF.DAT", "SFMCONF.TLV", older);
  }
  // Every file of the directory and its bytes.
  std::map<std::string, std::string> files() {
    // Compared as a whole map, so a name that should have gone, or a temporary file left behind,
    // fails a test just as wrong bytes do.
    std::map<std::string, std::string> all;
    for (const std::string& name : directory_.names()) all[name] = directory_.read(name).value();
    return all;
  }
  // Follows symbolic links, so it gives the inode of the file reached. The check is EXPECT because
  // ASSERT needs a function returning void; when stat fails, the zeroed struct makes the result 0.
  ino_t inodeOf(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(::stat(directory_.pathOf(name).c_str(), &status), 0) << name;
    return status.st_ino;
  }
  test::TemporaryBbs directory_;
};

TEST_F(BackupGenerations, TheFirstBackupMovesNothing) {
  directory_.write("SFMCONF.DAT", "state A");
  replace();
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SFMCONF.DAT", "state A"},
                                                         {"SFMCONF.TLV", "state A"}}));
}

TEST_F(BackupGenerations, EachReplacedBackupMovesUpAndTheFourthIsDropped) {
  // The fifth rotation is the first with no room. After "D" the backups hold D, state C, state B,
  // state A from TLV to T03; "E" then pushes each up one name and "state A" falls off the end.
  const std::vector<std::string> states = {"state A", "state B, longer", "state C", "D", "E"};
  for (const std::string& state : states) {
    directory_.write("SFMCONF.DAT", state);
    replace();
  }
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SFMCONF.DAT", "E"},
                                                         {"SFMCONF.TLV", "E"},
                                                         {"SFMCONF.T01", "D"},
                                                         {"SFMCONF.T02", "state C"},
                                                         {"SFMCONF.T03", "state B, longer"}}));
}

TEST_F(BackupGenerations, ABackupEqualToTheFileIsNeitherRewrittenNorMoved) {
  directory_.write("SFMCONF.DAT", "same bytes");
  directory_.write("SFMCONF.TLV", "same bytes");
  directory_.write("SFMCONF.T01", "older");
  // A new copy renamed over the backup would hold the same bytes, so the content alone cannot show
  // that nothing was written. An unchanged inode does.
  ino_t backup = inodeOf("SFMCONF.TLV");
  replace();
  EXPECT_EQ(inodeOf("SFMCONF.TLV"), backup);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SFMCONF.DAT", "same bytes"},
                                                         {"SFMCONF.TLV", "same bytes"},
                                                         {"SFMCONF.T01", "older"}}));
}

TEST_F(BackupGenerations, SameLengthOtherBytesIsADifferentState) {
  // Both states are seven bytes long, so a comparison of lengths cannot tell them apart and the
  // bytes have to be read.
  directory_.write("SFMCONF.DAT", "bytes 2");
  directory_.write("SFMCONF.TLV", "bytes 1");
  replace();
  EXPECT_EQ(directory_.read("SFMCONF.TLV"), "bytes 2");
  EXPECT_EQ(directory_.read("SFMCONF.T01"), "bytes 1");
}

// The replaced backup keeps its name on disk, sfmconf.tlv, while generations that move take the
// spelling given in `older`. "third" goes from Sfmconf.T03 down to T02 and then up to SFMCONF.T03.
TEST_F(BackupGenerations, TheOlderBackupsKeepTheSpellingTheyHaveOnDisk) {
  directory_.write("SFMCONF.DAT", "new");
  directory_.write("sfmconf.tlv", "backup");
  directory_.write("sfmconf.t01", "first");
  directory_.write("Sfmconf.T03", "third");
  replace();
  // The gap at T02 closes before the move up, so "third" is kept.
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SFMCONF.DAT", "new"},
                                                         {"sfmconf.tlv", "new"},
                                                         {"SFMCONF.T01", "backup"},
                                                         {"SFMCONF.T02", "first"},
                                                         {"SFMCONF.T03", "third"}}));
}

TEST_F(BackupGenerations, ABackupThatCannotBeMadeLeavesEveryBackupAsItWas) {
  directory_.write("SFMCONF.TLV", "backup");
  directory_.write("SFMCONF.T01", "first");
  // No SFMCONF.DAT to copy: the copy fails before anything moves.
  EXPECT_THROW(replace(), RunFailure);
  // The full listing also shows that the failed copy left no partial file behind.
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SFMCONF.TLV", "backup"},
                                                         {"SFMCONF.T01", "first"}}));
}

// Names that hold no state of their own: links to SFMCONF.DAT made by hand, and what a run
// killed during its moves leaves (a gap, or the backup's second name as T01).
struct LinkedCase {
  // Also becomes the end of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  const char* what;
  std::map<std::string, std::string> files;                // SFMCONF.DAT is "now" in every case
  std::vector<std::pair<std::string, std::string>> links;  // name, the name it is a link of
  // Applies to every link of the case; it has no effect when `links` is empty.
  bool symbolic;
  std::map<std::string, std::string> after;
  // GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
  // dumping the bytes of the struct.
  friend void PrintTo(const LinkedCase& c, std::ostream* out) { *out << c.what; }
};

class LinkedBackups : public ::testing::TestWithParam<LinkedCase> {
 protected:
  test::TemporaryBbs directory_;
};

TEST_P(LinkedBackups, EveryNameHoldsAStateOfItsOwnInOrder) {
  const LinkedCase& c = GetParam();
  directory_.write("SFMCONF.DAT", "now");
  // The files come before the links because a hard link can only be made to a file that exists.
  for (const auto& [name, bytes] : c.files) directory_.write(name, bytes);
  for (const auto& [name, target] : c.links) {
    // A symbolic link stores its target as text, resolved from the link's own directory, so the
    // bare name is enough. link() resolves both paths from the working directory and needs them in
    // full.
    int made = c.symbolic
                   ? ::symlink(target.c_str(), directory_.pathOf(name).c_str())
                   : ::link(directory_.pathOf(target).c_str(), directory_.pathOf(name).c_str());
    ASSERT_EQ(made, 0) << name;
  }
  replaceBackupKeepingOlder(BbsDirectory(directory_.path()), "SFMCONF.DAT", "SFMCONF.TLV", older);

  std::map<std::string, std::string> found;
  std::vector<ino_t> inodes;
  for (const std::string& name : directory_.names()) {
    struct stat status {};
    // lstat looks at the name itself; stat would follow a remaining symbolic link and report a
    // regular file.
    ASSERT_EQ(::lstat(directory_.pathOf(name).c_str(), &status), 0) << name;
    EXPECT_TRUE(S_ISREG(status.st_mode)) << name << " is still a link";
    // Two names with one inode in this directory are hard links to one file, where writing through
    // one would change the other. Equal bytes alone would not reveal it.
    EXPECT_EQ(std::count(inodes.begin(), inodes.end(), status.st_ino), 0)
        << name << " shares a file";
    inodes.push_back(status.st_ino);
    found[name] = directory_.read(name).value();
  }
  std::map<std::string, std::string> after = c.after;
  after["SFMCONF.DAT"] = "now";
  EXPECT_EQ(found, after);
}

// In "killed_after_linking_the_backup_as_t01", T01 is a second name of the backup and goes, so
// "first" and "second" move down to T01 and T02. The rotation then moves them up again and
// "backup" takes T01. Where the backup itself is a link to the file, it becomes a separate copy
// and T01 stays put, since no state was replaced.
INSTANTIATE_TEST_SUITE_P(
    BackupGenerations, LinkedBackups,
    ::testing::Values(
        LinkedCase{"backup_hard_linked_to_the_file",
                   {{"SFMCONF.T01", "first"}},
                   {{"SFMCONF.TLV", "SFMCONF.DAT"}},
                   false,
                   {{"SFMCONF.TLV", "now"}, {"SFMCONF.T01", "first"}}},
        LinkedCase{"backup_a_symlink_to_the_file",
                   {{"SFMCONF.T01", "first"}},
                   {{"SFMCONF.TLV", "SFMCONF.DAT"}},
                   true,
                   {{"SFMCONF.TLV", "now"}, {"SFMCONF.T01", "first"}}},
        LinkedCase{"generation_a_symlink_to_the_file",
                   {{"SFMCONF.TLV", "backup"}, {"SFMCONF.T01", "first"}, {"SFMCONF.T03", "third"}},
                   {{"SFMCONF.T02", "SFMCONF.DAT"}},
                   true,
                   {{"SFMCONF.TLV", "now"},
                    {"SFMCONF.T01", "backup"},
                    {"SFMCONF.T02", "first"},
                    {"SFMCONF.T03", "third"}}},
        LinkedCase{"generation_hard_linked_to_the_file",
                   {{"SFMCONF.TLV", "backup"}},
                   {{"SFMCONF.T01", "SFMCONF.DAT"}},
                   false,
                   {{"SFMCONF.TLV", "now"}, {"SFMCONF.T01", "backup"}}},
        LinkedCase{"killed_after_linking_the_backup_as_t01",
                   {{"SFMCONF.TLV", "backup"}, {"SFMCONF.T02", "first"}, {"SFMCONF.T03", "second"}},
                   {{"SFMCONF.T01", "SFMCONF.TLV"}},
                   false,
                   {{"SFMCONF.TLV", "now"},
                    {"SFMCONF.T01", "backup"},
                    {"SFMCONF.T02", "first"},
                    {"SFMCONF.T03", "second"}}},
        LinkedCase{"killed_after_moving_t01_up",
                   {{"SFMCONF.TLV", "backup"}, {"SFMCONF.T02", "first"}, {"SFMCONF.T03", "second"}},
                   {},
                   false,
                   {{"SFMCONF.TLV", "now"},
                    {"SFMCONF.T01", "backup"},
                    {"SFMCONF.T02", "first"},
                    {"SFMCONF.T03", "second"}}}),
    [](const auto& info) { return std::string(info.param.what); });

struct ThenCase {
  const char* name;
  // Includes SFMCONF.DAT, unlike `after`, because the failure test expects exactly this state
  // again.
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> after;  // SFMCONF.DAT aside, once the step is committed
  friend void PrintTo(const ThenCase& c, std::ostream* out) { *out << c.name; }
};

// Takes files() from BackupGenerations, which already derives from Test. WithParamInterface adds
// only the parameter; TestWithParam would bring in a second Test base.
class StepAfterTheBackup : public BackupGenerations,
                           public ::testing::WithParamInterface<ThenCase> {
 protected:
  // The caller keeps ownership of `then`, which has to outlive the call since only its address is
  // passed on.
  void replaceThen(StagedCopy& then) {
    replaceBackupKeepingOlder(BbsDirectory(directory_.path()), "SFMCONF.DAT", "SFMCONF.TLV", older,
                              &then);
  }
};

TEST_P(StepAfterTheBackup, IsCommittedLast) {
  for (const auto& [name, bytes] : GetParam().before) directory_.write(name, bytes);
  directory_.write("NEW", "new state");
  BbsDirectory directory(directory_.path());
  // Staged before the rotation but committed after it, so the backup receives the old "current". A
  // commit before the copy would leave "new state" in SFMCONF.TLV and the old state nowhere.
  StagedCopy then = directory.stageCopy("NEW", "SFMCONF.DAT");
  replaceThen(then);
  std::map<std::string, std::string> expected = GetParam().after;
  expected["NEW"] = "new state";
  expected["SFMCONF.DAT"] = "new state";
  EXPECT_EQ(files(), expected);
}

TEST_P(StepAfterTheBackup, ThatFailsPutsEveryBackupBack) {
  for (const auto& [name, bytes] : GetParam().before) directory_.write(name, bytes);
  directory_.write("NEW", "new state");
  BbsDirectory directory(directory_.path());
  {
    // Lives only in this inner block, so it is destroyed before the directory is listed; a staged
    // file still there would break the exact comparison.
    StagedCopy then = directory.stageCopy("NEW", "TARGET");
    // The target turns into a non-empty directory after the copy is staged: the rename fails.
    ASSERT_EQ(::mkdir(directory_.pathOf("TARGET").c_str(), 0755), 0);
    directory_.write("TARGET/inside", "x");
    EXPECT_THROW(replaceThen(then), RunFailure);
  }
  // Goes before files() runs, which reads every listed name as a file, and which would otherwise
  // find a name the expected map lacks.
  std::filesystem::remove_all(directory_.pathOf("TARGET"));
  std::map<std::string, std::string> expected = GetParam().before;
  expected["NEW"] = "new state";
  EXPECT_EQ(files(), expected);
}

// "AllGenerationsPresent" asks most of the undo: "third" is dropped on success, yet has to be back
// in T03 when the last step fails. "BackupAlreadyTheSame" shows that the step is still committed
// when the rotation itself has nothing to do.
const ThenCase thenCases[] = {
    {"NoBackupYet", {{"SFMCONF.DAT", "current"}}, {{"SFMCONF.TLV", "current"}}},
    {"BackupReplaced",
     {{"SFMCONF.DAT", "current"}, {"SFMCONF.TLV", "backup"}, {"SFMCONF.T01", "first"}},
     {{"SFMCONF.TLV", "current"}, {"SFMCONF.T01", "backup"}, {"SFMCONF.T02", "first"}}},
    {"AllGenerationsPresent",
     {{"SFMCONF.DAT", "current"},
      {"SFMCONF.TLV", "backup"},
      {"SFMCONF.T01", "first"},
      {"SFMCONF.T02", "second"},
      {"SFMCONF.T03", "third"}},
     {{"SFMCONF.TLV", "current"},
      {"SFMCONF.T01", "backup"},
      {"SFMCONF.T02", "first"},
      {"SFMCONF.T03", "second"}}},
    {"BackupAlreadyTheSame",
     {{"SFMCONF.DAT", "current"}, {"SFMCONF.TLV", "current"}},
     {{"SFMCONF.TLV", "current"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StepAfterTheBackup, ::testing::ValuesIn(thenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failing move and its undoing are injected by the fault tests (faults/fault_sweep_test.cpp).

}  // namespace
}  // namespace quillset

namespace quillset {
namespace {

// What a rotation leaves from hand-made links, directories and repeats at the backup names.
// A value ">X" is a symbolic link to X, "=X" a hard link to X, "/" a directory.
struct OddNamesCase {
  const char* what;
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> after;
};

class RotationOverOddNames : public ::testing::TestWithParam<OddNamesCase> {
 protected:
  // Describes each entry in the notation of the cases, except that a hard link shows as its bytes,
  // so "=X" has a meaning only in `before`. The link test comes first because is_directory follows
  // links and would report a link to a directory as "/".
  std::map<std::string, std::string> entries() {
    std::map<std::string, std::string> all;
    for (const std::string& name : directory_.names()) {
      std::filesystem::path path = directory_.pathOf(name);
      all[name] = std::filesystem::is_symlink(path)
                      ? ">" + std::filesystem::read_symlink(path).string()
                  : std::filesystem::is_directory(path) ? "/"
                                                        : directory_.read(name).value();
    }
    return all;
  }
  test::TemporaryBbs directory_;
};

TEST_P(RotationOverOddNames, LosesNoStateAndKeepsNoRepeat) {
  const OddNamesCase& c = GetParam();
  // Two passes, since the map goes by name and not by need: SFMCONF.T01 sorts before SFMCONF.TLV,
  // so a T01 that is "=SFMCONF.TLV" would be linked before its target exists.
  for (const auto& [name, bytes] : c.before) {
    if (bytes == "/") std::filesystem::create_directory(directory_.pathOf(name));
    if (!bytes.starts_with(">") && !bytes.starts_with("=") && bytes != "/") {
      directory_.write(name, bytes);
    }
  }
  for (const auto& [name, bytes] : c.before) {
    if (bytes.starts_with(">")) {
      // Dropping the marker leaves a bare name, which the link resolves within its own directory.
      std::filesystem::create_symlink(bytes.substr(1), directory_.pathOf(name));
    } else if (bytes.starts_with("=")) {
      std::filesystem::create_hard_link(directory_.pathOf(bytes.substr(1)),
                                        directory_.pathOf(name));
    }
  }
  replaceBackupKeepingOlder(BbsDirectory(directory_.path()), "SFMCONF.DAT", "SFMCONF.TLV", older);
  EXPECT_EQ(entries(), c.after);
}

// The numbers stand for states, a higher one being newer. With a directory at T02, "29" takes T01
// and "28" is dropped, having nowhere to go, while "26" beyond the directory stays. When T01
// repeats the file's "30", dropping it frees the place "29" needs, so "28" and "27" keep their
// names.
const OddNamesCase oddNames[] = {
    // The backup a link to the older one: the link is a name only, the older state stays.
    {"backup_a_symbolic_link_to_the_older_one",
     {{"SFMCONF.DAT", "30"}, {"SFMCONF.T01", "28"}, {"SFMCONF.TLV", ">SFMCONF.T01"}},
     {{"SFMCONF.DAT", "30"}, {"SFMCONF.TLV", "30"}, {"SFMCONF.T01", "28"}}},
    {"an_older_one_a_symbolic_link_to_the_next",
     {{"SFMCONF.DAT", "30"},
      {"SFMCONF.TLV", "29"},
      {"SFMCONF.T01", ">SFMCONF.T02"},
      {"SFMCONF.T02", "27"}},
     {{"SFMCONF.DAT", "30"}, {"SFMCONF.TLV", "30"}, {"SFMCONF.T01", "29"}, {"SFMCONF.T02", "27"}}},
    {"a_link_to_a_file_elsewhere_leaves_that_file",
     {{"SFMCONF.DAT", "30"}, {"SFMCONF.TLV", "29"}, {"SFMCONF.T01", ">KEEP"}, {"KEEP", "mine"}},
     {{"SFMCONF.DAT", "30"}, {"SFMCONF.TLV", "30"}, {"SFMCONF.T01", "29"}, {"KEEP", "mine"}}},
    {"an_older_one_a_hard_link_to_the_backup_is_one_state",
     {{"SFMCONF.DAT", "30"},
      {"SFMCONF.TLV", "29"},
      {"SFMCONF.T01", "=SFMCONF.TLV"},
      {"SFMCONF.T02", "27"}},
     {{"SFMCONF.DAT", "30"}, {"SFMCONF.TLV", "30"}, {"SFMCONF.T01", "29"}, {"SFMCONF.T02", "27"}}},
    // A directory there may hold the sysop's files: it stays, and nothing moves into or past it.
    {"a_directory_at_an_older_name_stops_the_rotation_below_it",
     {{"SFMCONF.DAT", "30"},
      {"SFMCONF.TLV", "29"},
      {"SFMCONF.T01", "28"},
      {"SFMCONF.T02", "/"},
      {"SFMCONF.T03", "26"}},
     {{"SFMCONF.DAT", "30"},
      {"SFMCONF.TLV", "30"},
      {"SFMCONF.T01", "29"},
      {"SFMCONF.T02", "/"},
      {"SFMCONF.T03", "26"}}},
    // A repeat of a newer state is dropped instead of moved up, so the oldest is kept longer.
    {"a_repeat_of_the_file_is_dropped",
     {{"SFMCONF.DAT", "30"},
      {"SFMCONF.TLV", "29"},
      {"SFMCONF.T01", "30"},
      {"SFMCONF.T02", "28"},
      {"SFMCONF.T03", "27"}},
     {{"SFMCONF.DAT", "30"},
      {"SFMCONF.TLV", "30"},
      {"SFMCONF.T01", "29"},
      {"SFMCONF.T02", "28"},
      {"SFMCONF.T03", "27"}}},
    {"a_repeat_of_a_newer_generation_is_dropped",
     {{"SFMCONF.DAT", "31"},
      {"SFMCONF.TLV", "30"},
      {"SFMCONF.T01", "29"},
      {"SFMCONF.T02", "30"},
      {"SFMCONF.T03", "28"}},
     {{"SFMCONF.DAT", "31"},
      {"SFMCONF.TLV", "31"},
      {"SFMCONF.T01", "30"},
      {"SFMCONF.T02", "29"},
      {"SFMCONF.T03", "28"}}},
};

// The prefix Cases can serve here as well as above because the two suites have different names.
INSTANTIATE_TEST_SUITE_P(Cases, RotationOverOddNames, ::testing::ValuesIn(oddNames),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillset
