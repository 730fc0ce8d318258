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

Ending runProgramOn(const test::TemporaryBbs& directory, test::ScriptedKeySource& keys) {
  TextScreen screen(1, 1);
  runProgram(screen, keys, BbsDirectory(directory.path()), Settings(), nullptr);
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

// Runs the check and the run on one list; true when the run ended on the error screen.
bool agreeOn(const std::string& bytes, const std::string& label,
             const std::string& name = hubName) {
  test::TemporaryBbs directory;
  directory.write(name, bytes);
  directory.write("SFMCONF.DAT",
                  test::nameOnlyRecord("Main Board") + test::nameOnlyRecord("General Chat"));

  std::ostringstream out;
  std::ostringstream errors;
  int verdict =
      runReport({"--check", name}, BbsDirectory(directory.path()), GlyphMode::utf8, out, errors);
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

// A list under the work copy's own name is removed by the run before it is copied.
TEST(CheckAgreesWithRun, OnAListNamedLikeTheWorkCopy) {
  EXPECT_TRUE(agreeOn("H\r\nT\r\n1,A,1,T\r\n", "list named tolvane.add", "tolvane.add"));
}

}  // namespace
}  // namespace quillset
