// --check against the run on thousands of random directories, as root and as nobody: links at
// every name, directories where files go, files only root may read or write, files marked
// immutable or append-only, letter-case variants, long hub names, a lock another run holds,
// lists with entries too long to store, and --new-only. Whatever the directory, the check's
// verdict is the run's: 1 exactly when the run is refused or ends on the error screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "as_nobody.h"
#include "check_then_run.h"
#include "file_flags.h"
#include "files/run_lock.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

namespace fs = std::filesystem;

// Fixed, so that a trial number in a failure report leads to the same directory on the next run
// with the same standard library.
constexpr unsigned seed = 27;

// Draws one directory and the settings of one run from the shared generator. The public members
// are what sweep() hands on to checkThenRun() once layOut() has filled them. Directory and
// generator are held by reference and must outlive the object.
class RandomDirectory {
 public:
  RandomDirectory(const TemporaryBbs& directory, std::mt19937& random)
      : directory_(directory), random_(random) {}

  std::string hubName;
  // The drawn bytes, kept even when layList() leaves the file out or puts a directory in its
  // place.
  std::string list;
  bool newOnly = false;
  bool lockHeld = false;
  std::ostringstream laid;  // what was laid out, for the report of a misprediction

  void layOut() {
    // The long names straddle the 255-byte limit on file names: with 247 bytes the ".cnf.bak" name
    // still fits, with 248 it does not, and with 252 even ".cnf" is too long.
    hubName = chance(8) ? std::string(pick(222, 252), 'h') : std::string(chance(6) ? "hub" : "HUB");
    newOnly = chance(3);
    lockHeld = chance(30);
    laid << "hub " << (hubName.size() > 10 ? std::to_string(hubName.size()) + " bytes" : hubName)
         << (newOnly ? ", --new-only" : "") << (lockHeld ? ", lock held" : "") << ";";
    layList();
    const std::string records = nameOnlyRecord("Main Board") + nameOnlyRecord("General Chat");
    // The usual records, then a shorter, a longer and a different set, so a backup may or may not
    // equal the current file.
    const std::string states[] = {records, nameOnlyRecord("Main Board"),
                                  records + nameOnlyRecord("Files"), nameOnlyRecord("Old")};
    // A non-empty second argument marks a file that is normally present; the empty one below marks
    // files that are often missing.
    layFile("SFMCONF.DAT", records, states);
    for (const char* backup : {"SFMCONF.TLV", "SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"}) {
      layFile(backup, {}, states);
    }
    layFile("TOLVANE.ADD", {}, states);
    const std::string cnf = hubName + ".cnf";
    const std::string cnfs[] = {"EARLIER\r\n", "OLDER\r\n"};
    layFile(cnf, {}, cnfs);
    layFile(cnf + ".bak", {}, cnfs);
    if (chance(20)) variant("SFMCONF.DAT", "sfmconf.dat");
    if (chance(20)) variant(cnf, lowered(hubName) + ".CNF");
    if (chance(20)) variant("SFMCONF.T01", "sfmconf.t01");
  }

 private:
  // True once in `oneIn` calls on average. Every draw advances the generator, so adding, removing
  // or reordering draws changes all the directories that follow.
  bool chance(int oneIn) { return std::uniform_int_distribution<int>(1, oneIn)(random_) == 1; }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  fs::path at(const std::string& name) const { return directory_.path() / name; }

  static std::string lowered(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  }

  // Writes one to three entries. "Main Board" is also in most of the record sets, so an entry can
  // name a conference that already exists, and two entries can share a name. The 256-byte names
  // and tags are the entries too long to store.
  void layList() {
    std::string entries;
    int count = pick(1, 3);
    for (int i = 0; i < count; ++i) {
      std::string name = chance(3) ? "Main Board" : "Area " + std::to_string(i);
      if (chance(30)) name = std::string(256, 'M');
      std::string tag = chance(30) ? std::string(256, 't') : "T" + std::to_string(i);
      entries += std::string(chance(4) ? "0" : "1") + "," + name + "," + std::to_string(i) + "," +
                 tag + "\r\n";
    }
    list = "Host\r\nHT\r\n" + entries;
    if (chance(25)) {
      laid << " no list;";
      return;
    }
    if (chance(40)) {
      fs::create_directory(at(hubName));
      laid << " list a directory;";
      return;
    }
    directory_.write(hubName, list);
  }

  // One name as the run may find it: missing, a file holding one of `contents`, a directory,
  // a link to a file or a directory or nowhere; only root's to read or write, marked.
  template <std::size_t n>
  void layFile(const std::string& name, const std::string& usual,
               const std::string (&contents)[n]) {
    // Mostly what a BBS holds, so that each odd thing is often the only one in the way.
    const int roll = pick(0, 99);
    // With usual content: 8% missing, 72% a file, 4% a directory, 6% a link and 5% for each of the
    // two root-only modes. Without it, 40% are missing and 40% are files; the rest is unchanged.
    int kind = roll < (usual.empty() ? 40 : 8) ? 0
               : roll < 80                     ? 1
               : roll < 84                     ? 2
               : roll < 90                     ? 3
               : roll < 95                     ? 8
                                               : 9;
    if (name.size() > 255) kind = 0;  // no file can have the name
    switch (kind) {
      case 0:
        laid << " " << name << " missing;";
        return;
      case 1: {
        // Where there is usual content, three files in four hold it; the others hold a random
        // choice, which may be the same bytes.
        const std::string& bytes = usual.empty() || chance(4) ? contents[pick(0, n - 1)] : usual;
        // The extra byte gives a file that does not end where its content should.
        directory_.write(name, chance(25) ? bytes + "x" : bytes);
        laid << " " << name << " a file of " << bytes.size() << " bytes";
        break;
      }
      case 2:
        fs::create_directory(at(name));
        laid << " " << name << " a directory;";
        return;
      case 3:
        if (chance(2)) {
          fs::create_directory(at("elsewhere"));
          fs::create_symlink("elsewhere", at(name));
          laid << " " << name << " a link to a directory;";
        } else {
          // Link targets are relative, so they resolve inside the directory. When the name is
          // SFMCONF.DAT itself, the second target makes a link that points to itself.
          fs::create_symlink(chance(2) ? "nowhere" : "SFMCONF.DAT", at(name));
          laid << " " << name << " a link;";
        }
        return;
      case 8: {
        directory_.write(name, contents[0]);
        // The file belongs to root, who runs the sweep, so nobody can neither read nor write it;
        // with 0644 below, nobody can read it but not write it.
        fs::permissions(at(name), fs::perms::owner_read | fs::perms::owner_write);
        laid << " " << name << " root's 0600";
        break;
      }
      case 9: {
        directory_.write(name, contents[pick(0, n - 1)]);
        fs::permissions(at(name), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
        laid << " " << name << " root's 0644";
        break;
      }
    }
    if (kind == 1) {
      // 0777 without the execute bits is 0666, so an ordinary file is open to nobody as well,
      // whatever the umask was.
      fs::permissions(at(name), fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                   fs::perms::others_exec));
    }
    // Marks come last because an immutable file would refuse the write and the mode change above.
    // If markFile() returns false the trial goes on, and the report does not mention a mark.
    if (chance(12)) {
      FileMark mark = chance(2) ? FileMark::immutable : FileMark::appendOnly;
      if (markFile(at(name), mark)) laid << (mark == FileMark::immutable ? " +i" : " +a");
    }
    laid << ";";
  }

  void variant(const std::string& name, const std::string& other) {
    // The status of the link itself is asked for, so a dangling link counts as present. A variant
    // is added only beside an existing name and never replaces a file already laid out.
    if (other.size() > 255 || !fs::exists(fs::symlink_status(at(name))) ||
        fs::exists(fs::symlink_status(at(other)))) {
      return;
    }
    directory_.write(other, "another\r\n");
    laid << " also " << other << ";";
  }

  const TemporaryBbs& directory_;
  std::mt19937& random_;
};

// Counts for one user's sweep. It is filled through a reference because ASSERT_NE in sweep() needs
// a function returning void.
struct Tally {
  int trials = 0;
  int refusedOrError = 0;
  int mispredictions = 0;
};

void sweep(int trials, bool asNobody, Tally& tally) {
  // The two users get different seeds, so the second sweep does not repeat the first one's
  // directories.
  std::mt19937 random(seed + (asNobody ? 1 : 0));
  for (int trial = 0; trial < trials; ++trial) {
    TemporaryBbs directory;
    RandomDirectory laid(directory, random);
    laid.layOut();
    // Lets nobody create, rename and remove entries here, so that what stands in the way is what
    // layOut() drew.
    fs::permissions(directory.path(), fs::perms::all);
    std::ostringstream ignored;
    std::optional<RunLock> other;
    // The lock is held while both the check and the run go on. It is declared after the directory,
    // so it is destroyed first.
    if (laid.lockHeld) other.emplace(RunLock::take(directory.path().string(), ignored));

    // Filled only in the root branch; as nobody, the full result stays inside the lambda.
    CheckThenRun both;
    bool agree = false;
    if (asNobody) {
      int outcome = runAsNobody([&] {
        CheckThenRun inChild =
            checkThenRun(directory.path(), laid.hubName, laid.list, laid.newOnly);
        // Only an int comes back, so two answers share it: bit 0 for agreement, bit 1 for a run
        // that did not reach the closing screen. An outcome of 3 is a refusal or error that the
        // check foresaw.
        return (inChild.agree() ? 1 : 0) | (inChild.ending == RunEnding::closingScreen ? 0 : 2);
      });
      // This has to come before the bits are read: -1 has every bit set and would pass for an
      // agreement.
      ASSERT_NE(outcome, -1) << "could not run as nobody";
      agree = (outcome & 1) != 0;
      if (outcome & 2) ++tally.refusedOrError;
    } else {
      both = checkThenRun(directory.path(), laid.hubName, laid.list, laid.newOnly);
      agree = both.agree();
      if (both.ending != RunEnding::closingScreen) ++tally.refusedOrError;
    }
    ++tally.trials;
    if (!agree) {
      ++tally.mispredictions;
      // Only the first ten are described, to keep the output readable; the rest still count
      // towards the totals checked at the end.
      if (tally.mispredictions <= 10) {
        ADD_FAILURE() << (asNobody ? "as nobody" : "as root") << ", trial " << trial << ":"
                      << laid.laid.str() << "\n"
                      << both.report << both.errors;
      }
    }
  }
}

TEST(CheckSweep, AgreesWithTheRunOnRandomDirectoriesAsRootAndAsNobody) {
  if (::geteuid() != 0) GTEST_SKIP() << "marks and a second user are a root's to set up";
  Tally root;
  sweep(6000, false, root);
  Tally nobody;
  sweep(3000, true, nobody);
  std::cout << "as root: " << root.trials << " directories, " << root.refusedOrError
            << " runs refused or on the error screen, " << root.mispredictions
            << " mispredictions\nas nobody: " << nobody.trials << " directories, "
            << nobody.refusedOrError << " runs refused or on the error screen, "
            << nobody.mispredictions << " mispredictions\n";
  // Both verdicts come up often, or the agreement proves little.
  EXPECT_GT(root.refusedOrError, root.trials / 10);
  // For 6000 trials the two bounds together demand 601 to 5399 runs that were refused or ended in
  // an error.
  EXPECT_LT(root.refusedOrError, root.trials - root.trials / 10);
  EXPECT_EQ(root.mispredictions, 0);
  EXPECT_EQ(nobody.mispredictions, 0);
}

}  // namespace
}  // namespace quillset::test
