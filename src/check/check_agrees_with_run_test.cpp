// The check's verdict against the run itself, on every hub list of the reader's fuzz corpus:
// a run that accepts every entry at level 200, answers Y and names the same hub again ends on
// the error screen exactly when the check says 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "check/hub_check.h"
#include "check/report_command.h"
#include "console/scripted_key_source.h"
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

// Keys for a run that accepts every entry the list holds, answering 200 where it is asked.
test::ScriptedKeySource acceptingEverything(const HubListReading& reading,
                                            const std::string& name) {
  test::ScriptedKeySource keys;
  keys.type(name + "\r");
  for (const CheckedEntry& entry : reading.entries) {
    keys.type("y");
    if (entry.asksSecurity) keys.type("200\r");
  }
  keys.type("Y");
  keys.type(name + "\r");
  for (int answer = 0; answer < 9; ++answer) keys.type("\r");
  return keys;
}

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

using Setup = void (*)(const test::TemporaryBbs& directory);

// Runs the check and the run on one list, in a directory `setup` may change after the list
// and SFMCONF.DAT are written; true when the run ended on the error screen.
bool agreeOn(const std::string& bytes, const std::string& label, const std::string& name = hubName,
             Setup setup = nullptr) {
  test::TemporaryBbs directory;
  directory.write(name, bytes);
  directory.write("SFMCONF.DAT",
                  test::nameOnlyRecord("Main Board") + test::nameOnlyRecord("General Chat"));
  if (setup != nullptr) setup(directory);

  std::ostringstream out;
  std::ostringstream errors;
  int verdict = runReport({ReportRequest::Report::check, name}, BbsDirectory(directory.path()),
                          GlyphMode::utf8, out, errors);
  EXPECT_NE(verdict, 2) << label << "\n" << errors.str();

  test::ScriptedKeySource keys = acceptingEverything(readHubListForCheck(bytes), name);
  Ending ending = runProgramOn(directory, keys);
  EXPECT_NE(ending, Ending::other) << label;
  EXPECT_EQ(verdict == 1, ending == Ending::errorScreen) << label << "\n" << out.str();
  return ending == Ending::errorScreen;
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
  ASSERT_EQ(runProgramOn(directory, keys, RunOptions{true}), Ending::other);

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

// Names the run resolves its own way: links to directories, a link to nothing, a .cnf name
// longer than a file name may be.
struct DirectoryCase {
  const char* what;
  Setup setup;
  std::size_t hubNameLength;  // 0: the usual name
  bool errorScreen;
  friend void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.what; }
};

void linkToADirectory(const test::TemporaryBbs& directory, const char* name) {
  fs::create_directory(fs::path(directory.path()) / "elsewhere");
  fs::create_symlink("elsewhere", fs::path(directory.path()) / name);
}

const DirectoryCase directoryCases[] = {
    {"work copy a link to a directory",
     [](const test::TemporaryBbs& d) { linkToADirectory(d, "TOLVANE.ADD"); }, 0, false},
    {"work copy a directory",
     [](const test::TemporaryBbs& d) { fs::create_directory(fs::path(d.path()) / "TOLVANE.ADD"); },
     0, true},
    {"cnf a link to a directory",
     [](const test::TemporaryBbs& d) { linkToADirectory(d, "HUB.cnf"); }, 0, false},
    {"cnf a directory",
     [](const test::TemporaryBbs& d) { fs::create_directory(fs::path(d.path()) / "HUB.cnf"); }, 0,
     true},
    {"backup a link to a directory",
     [](const test::TemporaryBbs& d) { linkToADirectory(d, "SFMCONF.TLV"); }, 0, false},
    {"backup a directory",
     [](const test::TemporaryBbs& d) { fs::create_directory(fs::path(d.path()) / "SFMCONF.TLV"); },
     0, true},
    {"conference file a link to nothing",
     [](const test::TemporaryBbs& d) {
       fs::remove(fs::path(d.path()) / "SFMCONF.DAT");
       fs::create_symlink("nowhere", fs::path(d.path()) / "SFMCONF.DAT");
     },
     0, true},
    {"cnf name of 255 bytes", nullptr, 251, false},
    {"cnf name of 256 bytes", nullptr, 252, true},
    {"cnf name of 259 bytes", nullptr, 255, true},
};

class CheckAgreesWithRunOnNames : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(CheckAgreesWithRunOnNames, WhereTheRunResolvesThem) {
  const DirectoryCase& c = GetParam();
  std::string name =
      c.hubNameLength == 0 ? std::string(hubName) : std::string(c.hubNameLength, 'h');
  EXPECT_EQ(agreeOn("H\r\nT\r\n1,A,1,T\r\n", c.what, name, c.setup), c.errorScreen) << c.what;
}

INSTANTIATE_TEST_SUITE_P(CheckAgreesWithRun, CheckAgreesWithRunOnNames,
                         ::testing::ValuesIn(directoryCases), [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace quillset
