// A full disk, made with RLIMIT_FSIZE on the program (started with SIGXFSZ at its default
// action, which the program must ignore so that writes past the limit fail with EFBIG): at the
// backup, at an append, and while the .cnf is written.

#include <gtest/gtest.h>

#include "sweep.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

Scenario bigConferenceFile() {
  Scenario s = importAndConfigure();
  std::string records;
  for (int i = 0; i < 100; ++i) records += conferenceRecord("Area " + std::to_string(i), "A", 10);
  s.original = records;
  s.files = {{"SFMCONF.DAT", records}, {"SFMCONF.TLV", *s.olderBackup}, {"RIVULET", s.hubBytes}};
  s.generations.clear();  // the directory above holds no older backups
  return s;
}

// Long answers make the .cnf the largest file the run writes.
Scenario longAnswers() {
  Scenario s = importOnly();
  s.keys.pop_back();  // the N
  s.keys += "YRIVULET\r";
  for (int i = 1; i <= 9; ++i) s.keys += std::string(200, static_cast<char>('a' + i)) + "\r";
  s.cnfName = "RIVULET.cnf";
  return s;
}

struct DiskCase {
  const char* what;
  Scenario (*scenario)();
  std::uint64_t limit;
  std::size_t recordsKept;  // accepted records in SFMCONF.DAT afterwards
  bool backupMade;
  friend void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.what; }
};

class FullDisk : public ::testing::TestWithParam<DiskCase> {};

TEST_P(FullDisk, EndsOnTheErrorScreenWithWholeRecordsOnly) {
  const DiskCase& c = GetParam();
  Scenario scenario = c.scenario();
  TemporaryBbs directory;
  CleanRun clean = runClean(scenario, directory);
  ASSERT_EQ(endingOf(scenario, clean.result.output), Ending::closingScreen);

  directory.reset(scenario.files);
  ChildOptions options = optionsFor(scenario, directory);
  options.fileSizeLimit = c.limit;
  ChildResult result = runChild(options);
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.code, 0);
  Ending ending = endingOf(scenario, result.output);
  EXPECT_EQ(ending, Ending::errorScreen) << result.output;
  EXPECT_NE(result.errors.find("File too large"), std::string::npos) << result.errors;
  EXPECT_EQ(fileProblems(scenario, directory, ending, clean.cnf), std::vector<std::string>{})
      << describeDirectory(directory);

  std::string dat = directory.read("SFMCONF.DAT").value_or("");
  EXPECT_EQ(dat.size(), scenario.original->size() + 128 * c.recordsKept);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), c.backupMade ? scenario.original : scenario.olderBackup);
}

const DiskCase diskCases[] = {
    // 12,800 bytes to back up, room for 8,192.
    {"at_the_backup", bigConferenceFile, 8192, 0, false},
    // 384 bytes and one record fit; the second record is cut off after 64 bytes.
    {"at_the_second_append", importAndConfigure, 384 + 128 + 64, 1, true},
    // Everything but the .cnf (some 2,300 bytes) fits.
    {"while_writing_the_cnf", longAnswers, 1500, 3, true},
};

INSTANTIATE_TEST_SUITE_P(Limit, FullDisk, ::testing::ValuesIn(diskCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillset::test
