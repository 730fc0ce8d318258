// The check's verdict against the run itself, on every hub list of the reader's fuzz corpus:
// a run that accepts every entry at level 200, answers Y and names the same hub again ends on
// the error screen exactly when the check says 1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "case_name.h"
#include "check/hub_check.h"
#include "check/report_command.h"
#include "check_then_run.h"
#include "console/scripted_key_source.h"
#include "file_flags.h"
#include "files/run_lock.h"
#include "run/program.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

namespace fs = std::filesystem;

constexpr const char* hubName = "HUB";
const std::string errorScreenTop = test::errorScreen()[0];
const std::string closingScreenTop = test::closingScreen("", "")[0];

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

enum class Ending { closingScreen, errorScreen, other };

Ending runProgramOn(const test::TemporaryBbs& directory, test::ScriptedKeySource& keys,
                    RunOptions options = {}) {
  TextScreen screen(1, 1);
  AfterScreenLines afterScreen;
  runProgram(screen, keys, BbsDirectory(directory.path()), Settings(), options, afterScreen);
  std::string top = trimmed(screen.rowText(1));
  if (top == errorScreenTop) return Ending::errorScreen;
  if (top == closingScreenTop) return Ending::closingScreen;
  return Ending::other;
}

std::vector<fs::path> corpus() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(QUILLSET_HUB_LIST_CORPUS)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

using Setup = void (*)(const test::TemporaryBbs& directory, const std::string& hubName);

// Who runs the check and the run.
enum class User { root, nobody };

// Runs the check and the run on one list, in a directory `setup` may change after the list
// and SFMCONF.DAT are written; true when the run ended on the error screen or was refused.
bool agreeOn(const std::string& bytes, const std::string& label, const std::string& name = hubName,
             Setup setup = nullptr, User user = User::root) {
  test::TemporaryBbs directory;
  directory.write(name, bytes);
  directory.write("SFMCONF.DAT",
                  test::nameOnlyRecord("Main Board") + test::nameOnlyRecord("General Chat"));
  if (setup != nullptr) setup(directory, name);

  if (user == User::nobody) {
    fs::permissions(directory.path(), fs::perms::all);
    // The child reports whether the two agreed, and how the run ended.
    int outcome = test::runAsNobody([&] {
      test::CheckThenRun both = test::checkThenRun(directory.path(), name, bytes);
      return (both.agree() ? 1 : 0) | (both.ending == test::RunEnding::closingScreen ? 0 : 2);
    });
    EXPECT_NE(outcome, -1) << label << ": could not run as nobody";
    EXPECT_EQ(outcome & 1, 1) << label << ": the check and the run disagree as nobody";
    return (outcome & 2) != 0;
  }
  test::CheckThenRun both = test::checkThenRun(directory.path(), name, bytes);
  EXPECT_NE(both.verdict, 2) << label << "\n" << both.errors;
  EXPECT_NE(both.ending, test::RunEnding::other) << label;
  EXPECT_TRUE(both.agree()) << label << "\n" << both.report;
  return both.ending != test::RunEnding::closingScreen;
}

TEST(CheckAgreesWithRun, OnEveryListOfTheReadersCorpus) {
  std::vector<fs::path> files = corpus();
  ASSERT_GT(files.size(), 100u);
  int errorScreens = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (agreeOn(bytes, file.string())) ++errorScreens;
  }
  // The corpus holds both kinds, or the agreement proves little.
  EXPECT_GT(errorScreens, 10);
  EXPECT_LT(errorScreens, static_cast<int>(files.size()) - 10);
}

// What the reader's corpus does not reach: failures while the record is built.
TEST(CheckAgreesWithRun, OnListsThatFailWhileARecordIsBuilt) {
  const std::string header = "H\r\nT\r\n";
  EXPECT_TRUE(agreeOn(header + "1e20,A,1,T\r\n", "security choice overflows"));
  EXPECT_TRUE(agreeOn(header + "1," + std::string(256, 'n') + ",1,T\r\n", "name of 256 bytes"));
  EXPECT_TRUE(agreeOn(header + "0,A,1," + std::string(256, 't') + "\r\n", "tag of 256 bytes"));
  EXPECT_FALSE(
      agreeOn(header + "0," + std::string(255, 'n') + ",1," + std::string(255, 't') + "\r\n",
              "name and tag of 255 bytes"));
}

// The check asks for a level exactly where the run does, or the keys typed for the run would
// fall out of step and end it elsewhere.
TEST(CheckAgreesWithRun, OnTheSecurityChoicesAmpersandForms) {
  const std::string header = "H\r\nT\r\n";
  for (const char* choice : {"&7", "&07", "-&7", "&H7", "&O7", "&H"}) {
    const std::string entry = std::string(choice) + ",A,1,T\r\n";
    EXPECT_FALSE(agreeOn(header + entry + entry, std::string("choice ") + choice));
  }
}

// A list under the work copy's own name is removed by the run before it is copied.
TEST(CheckAgreesWithRun, OnAListNamedLikeTheWorkCopy) {
  EXPECT_TRUE(agreeOn("H\r\nT\r\n1,A,1,T\r\n", "list named tolvane.add", "tolvane.add"));
}

// A run started while another holds the lock is refused; the check says so, and says the
// closing screen again once the other run is over.
TEST(CheckAgreesWithRun, WhileAnotherRunHoldsTheLock) {
  const std::string list = "H\r\nT\r\n1,A,1,T\r\n";
  test::TemporaryBbs directory;
  directory.write(hubName, list);
  {
    std::ostringstream ignored;
    RunLock other = RunLock::take(directory.path().string(), ignored);
    ASSERT_EQ(other.state(), RunLock::State::held);
    test::CheckThenRun both = test::checkThenRun(directory.path(), hubName, list);
    EXPECT_EQ(both.ending, test::RunEnding::refusedAtTheLock);
    EXPECT_TRUE(both.agree()) << both.report;
    EXPECT_NE(both.report.find("  another run of quillset is using this directory\n"),
              std::string::npos)
        << both.report;
  }
  test::CheckThenRun after = test::checkThenRun(directory.path(), hubName, list);
  EXPECT_EQ(after.ending, test::RunEnding::closingScreen);
  EXPECT_TRUE(after.agree()) << after.report;
}

// With --new-only the check shows what the run offers: the same entries, under the same numbers.
struct NewOnlyList {
  const char* what;
  std::string entries;
};

void PrintTo(const NewOnlyList& c, std::ostream* out) {
  *out << c.what;
}

class CheckAgreesWithNewOnlyRun : public ::testing::TestWithParam<NewOnlyList> {};

TEST_P(CheckAgreesWithNewOnlyRun, OnWhatIsOfferedAndItsNumbers) {
  const std::string records = test::nameOnlyRecord("Main Board") +
                              test::nameOnlyRecord("General Chat") +
                              test::nameOnlyRecord("SYSOPS, ONLY");
  const std::string bytes = "H\r\nT\r\n" + GetParam().entries;
  test::TemporaryBbs directory;
  directory.write(hubName, bytes);
  directory.write("SFMCONF.DAT", records);

  ReportRequest request{ReportRequest::Report::check, hubName, ReportFormat::tsv, true};
  std::ostringstream out;
  std::ostringstream errors;
  ASSERT_EQ(runReport(request, BbsDirectory(directory.path()), GlyphMode::utf8, out, errors), 0)
      << errors.str();
  // The tsv's rows: the conference number (empty when passed over), then the stored name.
  std::vector<std::string> offered;
  std::istringstream rows(out.str());
  std::string row;
  std::getline(rows, row);
  test::ScriptedKeySource keys;
  keys.type(std::string(hubName) + "\r");
  HubListReading reading = readHubListForCheck(bytes);
  for (std::size_t i = 0; std::getline(rows, row); ++i) {
    std::string number = row.substr(0, row.find('\t'));
    if (number.empty()) continue;
    std::string name = reading.entries[i].storedName();
    offered.push_back(number + " " + name);
    keys.type("y");
    if (reading.entries[i].asksSecurity) keys.type("200\r");
  }
  keys.type("N");
  ASSERT_EQ(runProgramOn(directory, keys, RunOptions{true, std::nullopt}), Ending::other);

  // The run appended a record for every offer it made; each record's number is its place.
  std::string file = directory.read("SFMCONF.DAT").value();
  ASSERT_EQ(file.substr(0, records.size()), records);
  std::vector<std::string> appended;
  for (std::size_t at = records.size(); at + recordSize <= file.size(); at += recordSize) {
    auto length = static_cast<unsigned char>(file[at + 3]);
    appended.push_back(std::to_string(at / recordSize + 1) + " " + file.substr(at + 4, length));
  }
  EXPECT_EQ(appended, offered);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CheckAgreesWithNewOnlyRun,
    ::testing::Values(
        NewOnlyList{"carried and new", "1,General Chat,1,G\r\n0,Sysops,2,S\r\n1,Chat,3,C\r\n"},
        NewOnlyList{"a name twice", "1,Games,1,G\r\n1,Games,2,G\r\n1,Main Board,3,M\r\n"},
        NewOnlyList{"the same after the cut", "1," + std::string(39, 'x') + "1,1,X\r\n1," +
                                                  std::string(39, 'x') + "2,2,X\r\n1," +
                                                  std::string(38, 'x') + ",3,X\r\n"},
        NewOnlyList{"nothing new", "1,Main,1,M\r\n1,Board,2,B\r\n"}));

// A --new-only run passes over what the BBS carries before it builds a record, so an entry
// too long to store ends the run only when it is offered.
TEST(CheckAgreesWithNewOnlyRun, OnEntriesTooLongToStore) {
  const std::string carriedName(39, 'n');
  struct {
    const char* what;
    std::string entries;
    bool errorScreen;
  } cases[] = {
      {"a carried name of 256 bytes", "1," + std::string(256, 'n') + ",1,T\r\n1,New,2,N\r\n",
       false},
      {"a carried name with a tag of 256 bytes",
       "1," + carriedName + ",1," + std::string(256, 't') + "\r\n1,New,2,N\r\n", false},
      {"a new name with a tag of 256 bytes", "1,New,1," + std::string(256, 't') + "\r\n", true},
      {"a name of 256 bytes carried by an earlier entry",
       "1," + std::string(40, 'x') + ",1,X\r\n1," + std::string(256, 'x') + ",2,X\r\n", false},
      {"a name of 256 bytes after a carried one",
       "1," + carriedName + ",1,T\r\n1," + std::string(256, 'm') + ",2,M\r\n", true},
  };
  for (const auto& c : cases) {
    test::TemporaryBbs directory;
    const std::string list = "H\r\nT\r\n" + c.entries;
    directory.write(hubName, list);
    directory.write("SFMCONF.DAT", test::nameOnlyRecord(carriedName));
    test::CheckThenRun both = test::checkThenRun(directory.path(), hubName, list, true);
    EXPECT_TRUE(both.agree()) << c.what << "\n" << both.report;
    EXPECT_EQ(both.ending,
              c.errorScreen ? test::RunEnding::errorScreen : test::RunEnding::closingScreen)
        << c.what;
  }
}

// Names the run resolves its own way (links to directories, a link to nothing, names longer
// than a file name may be), files this user may not read, and files the file system keeps as
// they are whatever their permissions say.
struct DirectoryCase {
  const char* what;
  Setup setup;
  std::size_t hubNameLength;  // 0: the usual name
  bool errorScreen;
  User user = User::root;
  friend void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.what; }
};

fs::path in(const test::TemporaryBbs& directory, const std::string& name) {
  return fs::path(directory.path()) / name;
}

void linkToADirectory(const test::TemporaryBbs& directory, const std::string& name) {
  fs::create_directory(in(directory, "elsewhere"));
  fs::create_symlink("elsewhere", in(directory, name));
}

void mark(const test::TemporaryBbs& directory, const std::string& name, test::FileMark mark) {
  if (!test::markFile(in(directory, name), mark)) ADD_FAILURE() << "cannot mark " << name;
}

void rootsOnly(const test::TemporaryBbs& directory, const std::string& name, fs::perms perms) {
  fs::permissions(in(directory, name), perms);
}

// An earlier state of SFMCONF.DAT in the backup, which the run moves up a generation.
void earlierBackup(const test::TemporaryBbs& directory) {
  directory.write("SFMCONF.TLV", test::nameOnlyRecord("Main Board"));
}

constexpr auto immutable = test::FileMark::immutable;
constexpr auto appendOnly = test::FileMark::appendOnly;
constexpr auto readWrite = fs::perms::owner_read | fs::perms::owner_write;
constexpr auto readableByAll = readWrite | fs::perms::group_read | fs::perms::others_read;

const DirectoryCase directoryCases[] = {
    {"work copy a link to a directory",
     [](const test::TemporaryBbs& d, const std::string&) { linkToADirectory(d, "TOLVANE.ADD"); }, 0,
     false},
    {"work copy a directory",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::create_directory(in(d, "TOLVANE.ADD"));
     },
     0, true},
    {"cnf a link to a directory",
     [](const test::TemporaryBbs& d, const std::string&) { linkToADirectory(d, "HUB.cnf"); }, 0,
     true},
    {"cnf a directory",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::create_directory(in(d, "HUB.cnf"));
     },
     0, true},
    {"backup a link to a directory",
     [](const test::TemporaryBbs& d, const std::string&) { linkToADirectory(d, "SFMCONF.TLV"); }, 0,
     false},
    {"backup a directory",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::create_directory(in(d, "SFMCONF.TLV"));
     },
     0, true},
    {"conference file a link to nothing",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::remove(in(d, "SFMCONF.DAT"));
       fs::create_symlink("nowhere", in(d, "SFMCONF.DAT"));
     },
     0, true},
    {"cnf name of 255 bytes", nullptr, 251, false},
    {"cnf name of 256 bytes", nullptr, 252, true},
    {"cnf name of 259 bytes", nullptr, 255, true},
    {"kept cnf a directory",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("HUB.cnf", "EARLIER\r\n");
       fs::create_directory(in(d, "hub.cnf.bak"));
     },
     0, true},
    {"kept cnf a link to a directory",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("HUB.cnf", "EARLIER\r\n");
       linkToADirectory(d, "HUB.cnf.bak");
     },
     0, false},
    // A .cnf that is a link is kept by a copy, which replaces a link at the kept name too.
    {"kept cnf a link to a directory and the cnf a link to a file",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("earlier.cnf", "EARLIER\r\n");
       fs::create_symlink("earlier.cnf", in(d, "HUB.cnf"));
       linkToADirectory(d, "HUB.cnf.bak");
     },
     0, false},
    {"kept cnf a directory and no cnf to keep",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::create_directory(in(d, "HUB.cnf.bak"));
     },
     0, false},
    // The kept name's temporary under the longest process id: 14 + 7 + 1 + 225 + 8 bytes.
    {"kept cnf name with room for its temporary",
     [](const test::TemporaryBbs& d, const std::string& hub) { d.write(hub + ".cnf", "E\r\n"); },
     225, false},
    {"kept cnf name without room for its temporary",
     [](const test::TemporaryBbs& d, const std::string& hub) { d.write(hub + ".cnf", "E\r\n"); },
     226, true},
    {"long hub name and no cnf to keep", nullptr, 240, false},
    {"conference file marked append-only",
     [](const test::TemporaryBbs& d, const std::string&) { mark(d, "SFMCONF.DAT", appendOnly); }, 0,
     true},
    {"work copy marked immutable",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("TOLVANE.ADD", "old");
       mark(d, "TOLVANE.ADD", immutable);
     },
     0, true},
    {"backup marked immutable over an earlier state",
     [](const test::TemporaryBbs& d, const std::string&) {
       earlierBackup(d);
       mark(d, "SFMCONF.TLV", immutable);
     },
     0, true},
    {"backup marked immutable holding what the conference file holds",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("SFMCONF.TLV", d.read("SFMCONF.DAT").value());
       mark(d, "SFMCONF.TLV", immutable);
     },
     0, false},
    {"older backup marked append-only",
     [](const test::TemporaryBbs& d, const std::string&) {
       earlierBackup(d);
       d.write("SFMCONF.T02", test::nameOnlyRecord("Old"));
       mark(d, "SFMCONF.T02", appendOnly);
     },
     0, true},
    {"cnf marked immutable",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("HUB.cnf", "EARLIER\r\n");
       mark(d, "HUB.cnf", immutable);
     },
     0, true},
    {"cnf marked append-only",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("HUB.cnf", "EARLIER\r\n");
       mark(d, "HUB.cnf", appendOnly);
     },
     0, true},
    {"kept cnf marked immutable",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("HUB.cnf", "EARLIER\r\n");
       d.write("HUB.cnf.bak", "OLDER\r\n");
       mark(d, "HUB.cnf.bak", immutable);
     },
     0, true},
    {"cnf in two letter cases",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("HUB.cnf", "EARLIER\r\n");
       d.write("hub.CNF", "OTHER\r\n");
     },
     0, true},
    {"conference file in two letter cases",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("sfmconf.dat", d.read("SFMCONF.DAT").value());
     },
     0, true},
    {"older backup in two letter cases",
     [](const test::TemporaryBbs& d, const std::string&) {
       d.write("SFMCONF.T02", test::nameOnlyRecord("Old"));
       d.write("sfmconf.t02", test::nameOnlyRecord("Old"));
     },
     0, true},
    {"as nobody with nothing in the way",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::permissions(in(d, "SFMCONF.DAT"), fs::perms::all & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
     },
     0, false, User::nobody},
    {"as nobody with a conference file only root may write",
     [](const test::TemporaryBbs& d, const std::string&) {
       rootsOnly(d, "SFMCONF.DAT", readableByAll);
     },
     0, true, User::nobody},
    {"as nobody with a backup only root may read",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::permissions(in(d, "SFMCONF.DAT"), fs::perms::all & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
       earlierBackup(d);
       rootsOnly(d, "SFMCONF.TLV", readWrite);
     },
     0, true, User::nobody},
    // The earlier .cnf becomes the .bak by its name, never read: whose it is does not matter.
    {"as nobody with a cnf only root may read",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::permissions(in(d, "SFMCONF.DAT"), fs::perms::all & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
       d.write("HUB.cnf", "EARLIER\r\n");
       rootsOnly(d, "HUB.cnf", readWrite);
     },
     0, false, User::nobody},
    {"as nobody with a link at the cnf to a file only root may read",
     [](const test::TemporaryBbs& d, const std::string&) {
       fs::permissions(in(d, "SFMCONF.DAT"), fs::perms::all & ~fs::perms::owner_exec &
                                                 ~fs::perms::group_exec & ~fs::perms::others_exec);
       d.write("ROOTS.cnf", "EARLIER\r\n");
       rootsOnly(d, "ROOTS.cnf", readWrite);
       fs::create_symlink("ROOTS.cnf", in(d, "HUB.cnf"));
     },
     0, true, User::nobody},
};

class CheckAgreesWithRunOnNames : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(CheckAgreesWithRunOnNames, WhereTheRunResolvesThem) {
  const DirectoryCase& c = GetParam();
  // Marks and other users are a root's to set up; as root, every row runs.
  if (::geteuid() != 0 && (c.user == User::nobody ||
                           std::string_view(c.what).find("marked") != std::string_view::npos)) {
    GTEST_SKIP() << "needs root";
  }
  std::string name =
      c.hubNameLength == 0 ? std::string(hubName) : std::string(c.hubNameLength, 'h');
  EXPECT_EQ(agreeOn("H\r\nT\r\n1,A,1,T\r\n", c.what, name, c.setup, c.user), c.errorScreen)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(CheckAgreesWithRun, CheckAgreesWithRunOnNames,
                         ::testing::ValuesIn(directoryCases),
                         [](const auto& info) { return test::caseName(info.param.what); });

}  // namespace
}  // namespace quillset
