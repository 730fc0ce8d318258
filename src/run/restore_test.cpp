/*
 * Runs restoreConferenceFile on real files in a temporary directory and checks what it leaves
 * there, what it prints and what status it returns. A table drives most of the checks: a row's
 * files are laid out, the directory is read back before and after the call, and the two snapshots
 * are compared whole, so a stray or lost file shows up as well as wrong bytes. The tests after the
 * table need what a row cannot say, such as several restores in a row, file modes, a dead output
 * stream, another user or a lock already held. Rows and snapshots share one notation for links and
 * directories.
 */
#include "run/restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "files/run_lock.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

// States of SFMCONF.DAT as whole records: A one record, B two, C three.
const std::string A(128, 'a');
// B begins with the whole of A, and C with the whole of B, so the states are 128, 256 and 384
// bytes long. A comparison that stopped at the shorter length would take two of them for the same
// state.
const std::string B = A + std::string(128, 'b');
const std::string C = B + std::string(128, 'c');

using Files = std::map<std::string, std::string>;

// One row of the table. Rows are filled by position, so a new field has to go in at the same place
// in every row.
struct RestoreCase {
  const char* name;
  Files before;  // a value ">X" makes a symbolic link to X, "=X" a hard link to X, "/" a directory
  std::string requested;
  int status;
  Files after;         // every file afterwards; empty: as before
  std::string output;  // standard output, or the reason on standard error after a refusal
  // GoogleTest finds this through the argument's type and uses it when it describes the parameter,
  // so a failure shows the row's name instead of a dump of the struct's bytes.
  friend void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }
};

// Serves the table and the single tests alike. GoogleTest builds a new object for each test, so
// directory and streams start afresh. Tests written with TEST_F have no parameter and must not
// call GetParam.
class Restore : public ::testing::TestWithParam<RestoreCase> {
 protected:
  // Takes a snapshot of the directory in the notation that `lay` reads, with one difference: a
  // hard link comes back as the bytes it shares, not as "=X". A row therefore spells out those
  // bytes in `after`.
  Files files() const {
    Files all;
    for (const std::string& name : directory_.names()) {
      // The lock's file is no state of the conferences; counted here, it would make an otherwise
      // untouched directory look changed.
      if (name == ".quillset.lock") continue;
      std::filesystem::path path = directory_.pathOf(name);
      // The link test has to come first. is_directory follows links, and reading through a link
      // would give the target's bytes, or nothing at all where the target does not exist, as in
      // the row whose link points to a name with control bytes. A file that cannot be read makes
      // value() throw, which fails the test.
      all[name] = std::filesystem::is_symlink(path)
                      ? ">" + std::filesystem::read_symlink(path).string()
                  : std::filesystem::is_directory(path) ? "/"
                                                        : directory_.read(name).value();
    }
    return all;
  }
  // Works in two passes because a hard link can be made only to a file that exists. The map is
  // sorted by name, so in the row where SFMCONF.T01 is "=SFMCONF.TLV" a single pass would reach
  // T01 before TLV had been written.
  void lay(const Files& before) const {
    for (const auto& [name, bytes] : before) {
      // The notation takes these values for itself: no row can lay a plain file that holds just
      // "/" or that starts with ">" or "=".
      if (bytes == "/") {
        std::filesystem::create_directory(directory_.pathOf(name));
      } else if (!bytes.starts_with(">") && !bytes.starts_with("=")) {
        directory_.write(name, bytes);
      }
    }
    for (const auto& [name, bytes] : before) {
      if (bytes.starts_with(">")) {
        // The target is stored as written, relative to the link's own directory, and need not
        // exist. The hard link below is different: it is made at once, so its target needs the
        // full path.
        std::filesystem::create_symlink(bytes.substr(1), directory_.pathOf(name));
      } else if (bytes.starts_with("=")) {
        std::filesystem::create_hard_link(directory_.pathOf(bytes.substr(1)),
                                          directory_.pathOf(name));
      }
    }
  }
  // Uses the default command and UTF-8. Both streams keep their text from one call to the next, so
  // a test that restores more than once sees the output of its calls joined together.
  int restore(const std::string& name) {
    return restoreConferenceFile(BbsDirectory(directory_.path()), name, out_, errors_);
  }
  test::TemporaryBbs directory_;
  std::ostringstream out_;
  std::ostringstream errors_;
};

TEST_P(Restore, PutsBackTheStateAskedForOrRefuses) {
  const RestoreCase& c = GetParam();
  lay(c.before);
  // Read back from the disk instead of taken from the row, because a hard link laid as "=X" reads
  // as bytes and would not match the row's own notation.
  Files before = files();
  EXPECT_EQ(restore(c.requested), c.status);
  // An empty `after` stands for an unchanged directory. The refusals use it, and so does the
  // successful row where the named backup already equals SFMCONF.DAT.
  EXPECT_EQ(files(), c.after.empty() ? before : c.after);
  // The status decides which stream may speak. The other one must stay empty, so a refusal that
  // also reported success would fail here.
  if (c.status == 0) {
    EXPECT_EQ(out_.str(), c.output + "\n");
    EXPECT_EQ(errors_.str(), "");
  } else {
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(errors_.str(), "quillset: nothing restored: " + c.output + "\n");
  }
}

// In the first row SFMCONF.TLV equals SFMCONF.DAT, so an empty name goes on to T01. A comes back,
// B becomes the newest backup, the old TLV is dropped as a repeat, and three files become two. In
// the row that restores T03, "x" goes to TLV, C moves to T01, and B, held twice before, is kept
// once at T02. That row also shows that the file being replaced need not be whole records, while a
// backup of broken length is refused. Refusal rows leave `after` empty.
const RestoreCase restoreCases[] = {
    {"AfterAMistypedRunTheStateBeforeTheImport",
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", B}, {"SFMCONF.T01", A}},
     "",
     0,
     {{"SFMCONF.DAT", A}, {"SFMCONF.TLV", B}},
     "SFMCONF.DAT: 1 record restored from SFMCONF.T01 (was 2 records, now kept as SFMCONF.TLV)"},
    {"NewestThatDiffers",
     {{"SFMCONF.DAT", C}, {"SFMCONF.TLV", B}, {"SFMCONF.T01", A}},
     "",
     0,
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", C}, {"SFMCONF.T01", A}},
     "SFMCONF.DAT: 2 records restored from SFMCONF.TLV (was 3 records, now kept as SFMCONF.TLV)"},
    {"NamedOlderInAnyCaseOnDisk",
     {{"SFMCONF.DAT", C}, {"SFMCONF.TLV", C}, {"sfmconf.t01", B}, {"SFMCONF.T02", A}},
     "SFMCONF.T02",
     0,
     {{"SFMCONF.DAT", A}, {"SFMCONF.TLV", C}, {"sfmconf.t01", B}},
     "SFMCONF.DAT: 1 record restored from SFMCONF.T02 (was 3 records, now kept as SFMCONF.TLV)"},
    {"TheOldestMovedOutStillRestored",
     {{"SFMCONF.DAT", "x"},
      {"SFMCONF.TLV", C},
      {"SFMCONF.T01", B},
      {"SFMCONF.T02", B},
      {"SFMCONF.T03", A}},
     "SFMCONF.T03",
     0,
     {{"SFMCONF.DAT", A}, {"SFMCONF.TLV", "x"}, {"SFMCONF.T01", C}, {"SFMCONF.T02", B}},
     "SFMCONF.DAT: 1 record restored from SFMCONF.T03 (was 0 records and 1 byte, now kept as "
     "SFMCONF.TLV; the older backups moved up one)"},
    {"NoConferenceFile",
     {{"SFMCONF.TLV", B}},
     "",
     0,
     {{"SFMCONF.DAT", B}},
     "SFMCONF.DAT: 2 records restored from SFMCONF.TLV (there was no SFMCONF.DAT)"},
    {"ASymbolicLinkAtABackupNameIsPassedOverAndRemoved",
     {{"SFMCONF.DAT", C}, {"SFMCONF.TLV", ">SFMCONF.T01"}, {"SFMCONF.T01", B}},
     "",
     0,
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", C}},
     "SFMCONF.DAT: 2 records restored from SFMCONF.T01 (was 3 records, now kept as SFMCONF.TLV)"},
    {"AHardLinkBetweenBackupsIsOneState",
     {{"SFMCONF.DAT", C}, {"SFMCONF.TLV", B}, {"SFMCONF.T01", "=SFMCONF.TLV"}, {"SFMCONF.T02", A}},
     "SFMCONF.T02",
     0,
     {{"SFMCONF.DAT", A}, {"SFMCONF.TLV", C}, {"SFMCONF.T01", B}},
     "SFMCONF.DAT: 1 record restored from SFMCONF.T02 (was 3 records, now kept as SFMCONF.TLV; "
     "the older backups moved up one)"},
    {"ADirectoryAtAnOlderNameStaysAndTheRestStopBelowIt",
     {{"SFMCONF.DAT", C}, {"SFMCONF.TLV", B}, {"SFMCONF.T01", "/"}, {"SFMCONF.T02", A}},
     "SFMCONF.TLV",
     0,
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", C}, {"SFMCONF.T01", "/"}, {"SFMCONF.T02", A}},
     "SFMCONF.DAT: 2 records restored from SFMCONF.TLV (was 3 records, now kept as SFMCONF.TLV; "
     "SFMCONF.T01 is not a file: left where it is, and the older backups stop below it)"},
    {"NamedAndAlreadyTheSame",
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", B}},
     "SFMCONF.TLV",
     0,
     {},
     "SFMCONF.DAT already holds what SFMCONF.TLV holds; nothing changed"},
    {"NewestNotWholeRecordsIsNamedNeverPassedOver",
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A + "xy"}, {"SFMCONF.T01", A}},
     "",
     1,
     {},
     "SFMCONF.TLV is not whole 128-byte records (1 record and 2 bytes); name an older backup to "
     "restore that one"},
    {"EveryBackupTheSame",
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", B}},
     "",
     1,
     {},
     "every backup holds what SFMCONF.DAT holds, so there is nothing to restore"},
    {"NoBackupAtAll",
     {{"SFMCONF.DAT", B}},
     "",
     1,
     {},
     "there is no backup of SFMCONF.DAT to restore"},
    {"NamedMissing",
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}},
     "SFMCONF.T02",
     1,
     {},
     "there is no SFMCONF.T02"},
    {"NamedNotAFile",
     {{"SFMCONF.DAT", B}, {"SFMCONF.T01", "/"}},
     "SFMCONF.T01",
     1,
     {},
     "SFMCONF.T01 is not a regular file"},
    {"NamedASymbolicLink",
     {{"SFMCONF.DAT", B}, {"SFMCONF.T02", A}, {"SFMCONF.T01", ">SFMCONF.T02"}},
     "SFMCONF.T01",
     1,
     {},
     "SFMCONF.T01 is a symbolic link to SFMCONF.T02, not a backup of its own"},
    {"ConferenceFileASymbolicLink",
     {{"REAL.DAT", B}, {"SFMCONF.DAT", ">REAL.DAT"}, {"SFMCONF.TLV", A}},
     "",
     1,
     {},
     "SFMCONF.DAT is a symbolic link to REAL.DAT; restore the file it points to instead"},
    {"LinkTargetShownWithItsControlBytesEscaped",
     {{"SFMCONF.DAT", ">X\x1b]0;T\a"}, {"SFMCONF.TLV", A}},
     "",
     1,
     {},
     "SFMCONF.DAT is a symbolic link to X\\e]0;T\\a; restore the file it points to instead"},
    {"ConferenceFileWithAnotherHardLink",
     {{"SFMCONF.DAT", B}, {"OTHER.DAT", "=SFMCONF.DAT"}, {"SFMCONF.TLV", A}},
     "",
     1,
     {},
     "SFMCONF.DAT has 1 other hard link(s), which a restore would leave with the current state"},
    {"LetterCaseTwinsOfTheConferenceFile",
     {{"SFMCONF.DAT", C}, {"sfmconf.dat", A}, {"SFMCONF.TLV", B}},
     "",
     1,
     {},
     "SFMCONF.DAT and sfmconf.dat are one name in different letter case, so the restore cannot "
     "tell which is SFMCONF.DAT; neither is touched: rename or remove the one that is not"},
    // Not "nothing to restore" for want of looking at the other spelling.
    {"LetterCaseTwinsOfABackup",
     {{"SFMCONF.DAT", B}, {"SFMCONF.TLV", B}, {"sfmconf.tlv", A}},
     "",
     1,
     {},
     "SFMCONF.TLV and sfmconf.tlv are one name in different letter case, so the restore cannot "
     "tell which is SFMCONF.TLV; neither is touched: rename or remove the one that is not"},
    {"LetterCaseTwinsOfAnOlderBackupWhenAnotherIsNamed",
     {{"SFMCONF.DAT", C}, {"SFMCONF.TLV", B}, {"SFMCONF.T02", A}, {"Sfmconf.T02", B}},
     "SFMCONF.TLV",
     1,
     {},
     "SFMCONF.T02 and Sfmconf.T02 are one name in different letter case, so the restore cannot "
     "tell which is SFMCONF.T02; neither is touched: rename or remove the one that is not"},
};

// The row's name becomes the end of the test's name, so names must be unique and made of letters,
// digits and underscores, or GoogleTest will not accept them.
INSTANTIATE_TEST_SUITE_P(Cases, Restore, ::testing::ValuesIn(restoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The state replaced becomes the newest backup, and that is the first one an empty name looks at.
// B with backup A turns into A with backup B, then back again, and so on for as long as it is
// repeated.
TEST_F(Restore, TwoInARowToggleBetweenTheLastTwoStates) {
  lay({{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}});
  EXPECT_EQ(restore(""), 0);
  EXPECT_EQ(directory_.read("SFMCONF.DAT"), A);
  EXPECT_EQ(restore(""), 0);
  EXPECT_EQ(directory_.read("SFMCONF.DAT"), B);
  EXPECT_EQ(restore(""), 0);
  EXPECT_EQ(directory_.read("SFMCONF.DAT"), A);
}

TEST_F(Restore, KeepsTheOwnerAndModeOfTheConferenceFile) {
  lay({{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}});
  // A mode that a new file would hardly get by chance: one created with 0666 under a umask of 022
  // would read 0644.
  ASSERT_EQ(::chmod(directory_.pathOf("SFMCONF.DAT").c_str(), 0640), 0);
  EXPECT_EQ(restore(""), 0);
  // The word `struct` is needed, because `stat` is also the name of the function called below.
  struct stat status {};
  ASSERT_EQ(::stat(directory_.pathOf("SFMCONF.DAT").c_str(), &status), 0);
  // The mask drops the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Standard output closed or full: the restore is done, but the exit status says that its
// report is lost.
TEST_F(Restore, AReportThatCannotBeWrittenExitsOne) {
  lay({{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}});
  // A stream without a buffer is in a failed state from the start, so whatever is written to it is
  // lost.
  std::ostream unwritable(nullptr);
  EXPECT_EQ(restoreConferenceFile(BbsDirectory(directory_.path()), "", unwritable, errors_), 1);
  // Status 1 goes with a changed file here. A caller cannot conclude from the status alone that
  // nothing was restored; the message tells the two apart.
  EXPECT_EQ(directory_.read("SFMCONF.DAT"), A);
  EXPECT_EQ(errors_.str(),
            "quillset: the restore's report could not be written; 'quillset --backups' shows "
            "what SFMCONF.DAT and its backups hold now\n");
}

// Told its directory with -C, it names the command with it.
TEST_F(Restore, TheCommandItGivesCarriesTheDirectory) {
  lay({{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}});
  std::ostream unwritable(nullptr);
  // The path serves the text of the command alone; the restore itself works in the temporary
  // directory. Its space is there to show that the command comes out quoted, ready to be typed.
  EXPECT_EQ(restoreConferenceFile(BbsDirectory(directory_.path()), "", unwritable, errors_,
                                  CommandToType(std::string("/srv/my bbs"))),
            1);
  EXPECT_EQ(errors_.str(),
            "quillset: the restore's report could not be written; 'quillset -C \"/srv/my bbs\" "
            "--backups' shows what SFMCONF.DAT and its backups hold now\n");
}

// A backup this user may not read is named as what failed, not as a backup being made.
TEST_F(Restore, ABackupThatCannotBeReadIsNamed) {
  lay({{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}});
  // The other user has to be able to enter the directory and create files in it. Otherwise the
  // restore could fail before it came to the backup.
  std::filesystem::permissions(directory_.path(), std::filesystem::perms::all);
  // SFMCONF.DAT is opened to others for reading and writing, so that the backup, readable by its
  // owner alone, is the one file that stands in the way.
  std::filesystem::permissions(
      directory_.pathOf("SFMCONF.DAT"),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
          std::filesystem::perms::others_read | std::filesystem::perms::others_write);
  std::filesystem::permissions(directory_.pathOf("SFMCONF.TLV"),
                               std::filesystem::perms::owner_read);
  Files before = files();
  const std::string expected =
      "quillset: nothing restored: the backup SFMCONF.TLV cannot be read (Permission denied); "
      "SFMCONF.DAT and every backup are as they were\n";
  // The lambda folds its checks into one number: 0 if both the status and the message are as
  // expected, 1 if not. The number cannot say what differed, so the message is printed on a
  // mismatch.
  int outcome = test::runAsNobody([&] {
    int status = restore("");
    if (errors_.str() != expected) std::cerr << errors_.str();
    return status == 1 && errors_.str() == expected ? 0 : 1;
  });
  // A value of -1 is not one the lambda returns, so it can stand for the switch of user not having
  // taken place. The test is then skipped, not failed.
  if (outcome == -1) GTEST_SKIP() << "needs root, to run as nobody";
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(files(), before);
}

TEST_F(Restore, RefusedWhileARunHoldsTheLock) {
  lay({{"SFMCONF.DAT", B}, {"SFMCONF.TLV", A}});
  Files before = files();
  // The lock's own messages get a separate stream, so that `errors_` holds nothing but what the
  // refused restore says.
  std::ostringstream lockErrors;
  RunLock run = RunLock::take(directory_.path(), lockErrors);
  // Without the lock really held, the checks below would say nothing about a refusal, so the test
  // stops here.
  ASSERT_EQ(run.state(), RunLock::State::held);
  EXPECT_EQ(restore(""), 1);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(errors_.str(),
            "quillset: another run of quillset is using this directory\n"
            "quillset: nothing restored\n");
}

}  // namespace
}  // namespace quillset

namespace quillset {
namespace {

// Five distinct states; two restores only to look at the previous state and back: every
// state is still kept, the two oldest included, and no two generations hold the same bytes.
TEST(RestoreTwice, KeepsEveryStateAndNoRepeat) {
  test::TemporaryBbs directory;
  // In order of age, the current file first. The index into this list is also the index into
  // `states`.
  const char* const names[] = {"SFMCONF.DAT", "SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02",
                               "SFMCONF.T03"};
  std::vector<std::string> states;
  // Gives states of 30, 29, 28, 27 and 26 records. They share their leading records and differ in
  // length alone, so states[0] is the longest and states[4] the shortest.
  for (int records = 30; records >= 26; --records) {
    std::string bytes;
    for (int i = 0; i < records; ++i) bytes += test::conferenceRecord("R" + std::to_string(i), "T");
    states.push_back(bytes);
  }
  for (int i = 0; i < 5; ++i) directory.write(names[i], states[i]);
  std::ostringstream out;
  std::ostringstream errors;
  // Counted in records, 30, 29, 28, 27, 26 becomes 29, 30, 28, 27, 26: the first two change places
  // and the older three stay where they are.
  ASSERT_EQ(restoreConferenceFile(BbsDirectory(directory.path()), "", out, errors), 0);
  ASSERT_EQ(directory.read("SFMCONF.DAT"), states[1]);
  // The newest backup is now the 30-record state, so this call swaps the two back. A restore that
  // pushed the backups down without taking out the one restored would have lost the oldest by now.
  ASSERT_EQ(restoreConferenceFile(BbsDirectory(directory.path()), "", out, errors), 0);
  EXPECT_EQ(directory.read("SFMCONF.DAT"), states[0]) << errors.str();
  std::vector<std::string> generations;
  // A missing generation becomes an empty string, so it shows up as a difference in the comparison
  // and does not end the test with an exception.
  for (int i = 1; i < 5; ++i) generations.push_back(directory.read(names[i]).value_or(""));
  // 29, 28, 27 and 26 records, in order: the 27- and 26-record states still kept.
  EXPECT_EQ(generations, (std::vector<std::string>{states[1], states[2], states[3], states[4]}))
      << out.str();
}

}  // namespace
}  // namespace quillset
