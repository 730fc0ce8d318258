#include "check/backups_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "temporary_bbs.h"

namespace quillset {
namespace {

std::string records(const std::string& letters) {
  std::string bytes;
  for (char c : letters) bytes += std::string(128, c);
  return bytes;
}

struct CompareCase {
  const char* name;
  std::string current;
  std::string other;
  std::string said;
  friend void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }
};

class Comparison : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Comparison, SaysHowABackupStandsToTheFile) {
  EXPECT_EQ(comparedTo(GetParam().current, GetParam().other), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison,
    ::testing::Values(
        CompareCase{"Same", records("ab"), records("ab"), "the same"},
        CompareCase{"BothEmpty", "", "", "the same"},
        CompareCase{"RecordsFewer", records("abc"), records("a"),
                    "2 records fewer, otherwise the same"},
        CompareCase{"OneRecordMore", records("ab"), records("abc"),
                    "1 record more, otherwise the same"},
        CompareCase{"BytesMore", records("a"), records("a") + "xy",
                    "2 bytes more, otherwise the same"},
        CompareCase{"DiffersInTheFirst", records("ab"), records("xb"), "differs from record 1 on"},
        CompareCase{"DiffersInTheThirdAndShorter", records("abcd"), records("abx"),
                    "differs from record 3 on"},
        CompareCase{"DiffersInTheLastByte", records("ab"),
                    records("a") + std::string(127, 'b') + "x", "differs from record 2 on"}),
    [](const auto& info) { return std::string(info.param.name); });

class BackupsReport : public ::testing::Test {
 protected:
  int report(ReportFormat format) {
    return runBackups(BbsDirectory(directory_.path()), format, out_, errors_);
  }
  // Each file's row with its time of change cut out, which the test does not set.
  std::vector<std::string> rowsWithoutTimes() {
    std::vector<std::string> rows;
    std::istringstream lines(out_.str());
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > 42 && line[38] == '-' && line[41] == '-') line.erase(34, 21);
      line.erase(line.find_last_not_of(' ') + 1);
      rows.push_back(line);
    }
    return rows;
  }
  test::TemporaryBbs directory_;
  std::ostringstream out_;
  std::ostringstream errors_;
};

TEST_F(BackupsReport, ShowsEachFileRecordsAndHowItStands) {
  directory_.write("SFMCONF.DAT", records("abc"));
  directory_.write("SFMCONF.TLV", records("abc"));
  directory_.write("sfmconf.t01", records("a"));
  std::filesystem::create_symlink("sfmconf.t01", directory_.pathOf("SFMCONF.T02"));
  directory_.write("SFMCONF.T03", records("ax") + "12345");
  EXPECT_EQ(report(ReportFormat::text), 0);
  EXPECT_EQ(rowsWithoutTimes(),
            (std::vector<std::string>{
                "File         Records              Changed              Compared with SFMCONF.DAT",
                "SFMCONF.DAT  3 records",
                "SFMCONF.TLV  3 records            the same",
                "SFMCONF.T01  1 record             2 records fewer, otherwise the same",
                "SFMCONF.T02  1 record             2 records fewer, otherwise the same; a "
                "symbolic link to sfmconf.t01",
                "SFMCONF.T03  2 records + 5 bytes  differs from record 2 on; not whole 128-byte "
                "records",
            }))
      << out_.str();
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(BackupsReport, TsvForScriptsAndAMissingFile) {
  directory_.write("SFMCONF.DAT", records("ab"));
  directory_.write("SFMCONF.TLV", records("a"));
  ASSERT_EQ(
      ::link(directory_.pathOf("SFMCONF.TLV").c_str(), directory_.pathOf("SFMCONF.T01").c_str()),
      0);
  EXPECT_EQ(report(ReportFormat::tsv), 0);
  std::istringstream lines(out_.str());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 6u) << out_.str();
  EXPECT_EQ(rows[0], "file\tstate\tlength\trecords\tchanged\tcompared_with_SFMCONF.DAT\tlink");
  EXPECT_TRUE(rows[2].starts_with("SFMCONF.TLV\tpresent\t128\t1\t")) << rows[2];
  EXPECT_TRUE(
      rows[2].ends_with("\t1 record fewer, otherwise the same\tthe same file as "
                        "SFMCONF.T01"))
      << rows[2];
  EXPECT_EQ(rows[4], "SFMCONF.T02\tmissing\t\t\t\t\t");
}

TEST_F(BackupsReport, ALinkToNothingCannotBeRead) {
  directory_.write("SFMCONF.DAT", records("a"));
  std::filesystem::create_symlink("SFMCONF.GONE", directory_.pathOf("SFMCONF.TLV"));
  EXPECT_EQ(report(ReportFormat::text), 1);
  EXPECT_EQ(errors_.str(), "quillset: SFMCONF.TLV cannot be read: a link to nothing\n");
}

TEST_F(BackupsReport, AFileThatCannotBeReadIsExitStatusOne) {
  directory_.write("SFMCONF.DAT", records("a"));
  std::filesystem::create_directory(directory_.pathOf("SFMCONF.TLV"));
  EXPECT_EQ(report(ReportFormat::text), 1);
  EXPECT_EQ(errors_.str(), "quillset: SFMCONF.TLV cannot be read\n");
  EXPECT_NE(out_.str().find("SFMCONF.TLV  not a regular file"), std::string::npos) << out_.str();
}

}  // namespace
}  // namespace quillset
