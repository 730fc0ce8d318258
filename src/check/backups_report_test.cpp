/*
 * Tests the backups report on two levels: comparedTo alone on strings in memory, and runBackups on
 * files in a temporary directory. The parameterized cases run the same pairs of contents through
 * several block sizes, so the wording must not depend on where a block ends. The fixture's tests
 * write the files first, call report, and then check the exit status, the captured rows and the
 * error text. Times of change are replaced by a pattern before whole rows are compared, since they
 * differ from run to run.
 */
#include "check/backups_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "temporary_bbs.h"

namespace quillset {
namespace {

// One record of 128 equal bytes per letter, so "ab" gives 256 bytes and changing a letter changes
// exactly that record.
std::string records(const std::string& letters) {
  std::string bytes;
  for (char c : letters) bytes += std::string(128, c);
  return bytes;
}

// Hands out `bytes` as a file would, from its start.
BlockSource sourceOf(const std::string& bytes) {
  // The position lives in the lambda, so a copy of the source goes on from its own place. The
  // string is held by reference and must outlive the source. At the end copy returns 0, which is
  // how a file's end is reported.
  return [&bytes, at = std::size_t{0}](char* into, std::size_t size) mutable {
    std::size_t got = bytes.copy(into, size, at);
    at += got;
    return got;
  };
}

// One pair of contents and the sentence expected for it. `name` becomes part of the test's name,
// so it must be unique and made of letters and digits.
struct CompareCase {
  const char* name;
  std::string current;
  std::string other;
  std::string said;
  // GoogleTest calls this to print a parameter; with the name alone, a failure does not dump
  // contents of up to 140800 bytes.
  friend void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }
};

// `count` records of 'a' with the byte at `at` changed, when one is given.
std::string longFile(std::size_t count, std::size_t at = std::string::npos) {
  std::string bytes = records(std::string(count, 'a'));
  // `at` is a byte offset and must lie below count * 128.
  if (at != std::string::npos) bytes[at] = 'x';
  return bytes;
}

// Each case read in blocks that fall inside, on and across record bounds, and in the program's
// own blocks, where the long files need more than one.
class Comparison : public ::testing::TestWithParam<std::tuple<CompareCase, std::size_t>> {};

// The sources refer to the strings inside the parameter, which lives as long as the test does.
TEST_P(Comparison, SaysHowABackupStandsToTheFile) {
  const auto& [compared, blockSize] = GetParam();
  EXPECT_EQ(comparedTo(sourceOf(compared.current), sourceOf(compared.other), blockSize),
            compared.said);
}

// Twelve pairs times four block sizes make 48 tests. The long files of 1100 records are 140800
// bytes, two full blocks of 65536 and a rest, and the changed byte 128007 lies in the second
// block. DiffersInTheThirdAndShorter shows that a difference is reported rather than the shorter
// length.
INSTANTIATE_TEST_SUITE_P(
    Cases, Comparison,
    ::testing::Combine(
        ::testing::Values(
            CompareCase{"Same", records("ab"), records("ab"), "the same"},
            CompareCase{"BothEmpty", "", "", "the same"},
            CompareCase{"RecordsFewer", records("abc"), records("a"),
                        "2 records fewer, otherwise the same"},
            CompareCase{"OneRecordMore", records("ab"), records("abc"),
                        "1 record more, otherwise the same"},
            CompareCase{"BytesMore", records("a"), records("a") + "xy",
                        "2 bytes more, otherwise the same"},
            CompareCase{"DiffersInTheFirst", records("ab"), records("xb"),
                        "differs from record 1 on"},
            CompareCase{"DiffersInTheThirdAndShorter", records("abcd"), records("abx"),
                        "differs from record 3 on"},
            CompareCase{"DiffersInTheLastByte", records("ab"),
                        records("a") + std::string(127, 'b') + "x", "differs from record 2 on"},
            CompareCase{"LongSame", longFile(1100), longFile(1100), "the same"},
            CompareCase{"DiffersPastTheFirstBlocks", longFile(1100), longFile(1100, 1000 * 128 + 7),
                        "differs from record 1001 on"},
            CompareCase{"ManyBlocksFewer", longFile(1100), longFile(3),
                        "1097 records fewer, otherwise the same"},
            CompareCase{"ManyBlocksMore", longFile(600), longFile(1100),
                        "500 records more, otherwise the same"}),
        ::testing::Values(std::size_t{1}, std::size_t{100}, std::size_t{128}, comparisonBlock)),
    [](const auto& info) {
      // Gives names such as SameIn128ByteBlocks; the block size is needed in them because
      // GoogleTest demands unique names within a suite.
      return std::string(std::get<0>(info.param).name) + "In" +
             std::to_string(std::get<1>(info.param)) + "ByteBlocks";
    });

class BackupsReport : public ::testing::Test {
 protected:
  // Runs the whole report on the directory as it stands now, so the files must be written before
  // the call. Output is appended to the streams: a second report in one test needs out_ cleared
  // first.
  int report(ReportFormat format) {
    return runBackups(BbsDirectory(directory_.path()), format, out_, errors_);
  }
  // Each file's row with its time of change, which the test does not set, in a pattern as wide.
  std::vector<std::string> rowsWithoutTimes() {
    // The pattern and its replacement both have 16 characters, so the rows still show whether the
    // columns line up.
    const std::regex time("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d");
    std::vector<std::string> rows;
    std::istringstream lines(out_.str());
    for (std::string line; std::getline(lines, line);) {
      rows.push_back(std::regex_replace(line, time, "YYYY-MM-DD hh:mm"));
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
  // Written in lower case but expected as SFMCONF.T01, so the name is found whatever its case and
  // shown in its fixed form.
  directory_.write("sfmconf.t01", records("a"));
  // A backup reached through a symbolic link is compared by the contents of its target. It holds
  // the same bytes as SFMCONF.T01 but gets no repeat note, because the link note already explains
  // that.
  std::filesystem::create_symlink("sfmconf.t01", directory_.pathOf("SFMCONF.T02"));
  // 2 * 128 + 5 = 261 bytes: the second record differs and the length is not whole records, so
  // both notes must appear, joined by a semicolon. "2 records + 5 bytes" is also the widest value
  // and sets the width of its column.
  directory_.write("SFMCONF.T03", records("ax") + "12345");
  EXPECT_EQ(report(ReportFormat::text), 0);
  EXPECT_EQ(rowsWithoutTimes(),
            (std::vector<std::string>{
                "File         Records              Changed           Compared with SFMCONF.DAT",
                "SFMCONF.DAT  3 records            YYYY-MM-DD hh:mm",
                "SFMCONF.TLV  3 records            YYYY-MM-DD hh:mm  the same",
                "SFMCONF.T01  1 record             YYYY-MM-DD hh:mm  2 records fewer, "
                "otherwise the same",
                "SFMCONF.T02  1 record             YYYY-MM-DD hh:mm  2 records fewer, "
                "otherwise the same; a symbolic link to sfmconf.t01",
                "SFMCONF.T03  2 records + 5 bytes  YYYY-MM-DD hh:mm  differs from record 2 on; "
                "not whole 128-byte records",
            }))
      << out_.str();
  EXPECT_EQ(errors_.str(), "");
}

// Two separate backups with the same bytes: the older is marked, in text and in tsv.
TEST_F(BackupsReport, MarksABackupThatRepeatsANewerOne) {
  directory_.write("SFMCONF.DAT", records("abc"));
  directory_.write("SFMCONF.TLV", records("ab"));
  directory_.write("SFMCONF.T01", records("abc"));
  directory_.write("SFMCONF.T02", records("ab"));
  directory_.write("SFMCONF.T03", records("ab"));
  EXPECT_EQ(report(ReportFormat::text), 0);
  std::vector<std::string> rows = rowsWithoutTimes();
  // A header and five files. The check is fatal because the rows are indexed below; rows[2] is the
  // newest backup.
  ASSERT_EQ(rows.size(), 6u) << out_.str();
  EXPECT_EQ(rows[2],
            "SFMCONF.TLV  2 records  YYYY-MM-DD hh:mm  1 record fewer, otherwise the same");
  // It equals the record file, which the comparison column says already; the repeat note is about
  // backups among themselves.
  EXPECT_EQ(rows[3], "SFMCONF.T01  3 records  YYYY-MM-DD hh:mm  the same");
  EXPECT_EQ(rows[4],
            "SFMCONF.T02  2 records  YYYY-MM-DD hh:mm  1 record fewer, otherwise the "
            "same; the same bytes as SFMCONF.TLV");
  // SFMCONF.T02 holds these bytes too, but the newest backup that has them is the one named.
  EXPECT_EQ(rows[5],
            "SFMCONF.T03  2 records  YYYY-MM-DD hh:mm  1 record fewer, otherwise the "
            "same; the same bytes as SFMCONF.TLV");
  // Without this the tsv would follow the text report in the same stream.
  out_.str("");
  EXPECT_EQ(report(ReportFormat::tsv), 0);
  // A name between a tab and the line's end can only be the last column, same_bytes_as.
  EXPECT_NE(out_.str().find("\tSFMCONF.TLV\n"), std::string::npos) << out_.str();
}

// The widest row comes to 13 + 12 + 18 columns and 34 characters of comparison, 77 in all. The
// rows of missing files must end without trailing blanks.
TEST_F(BackupsReport, ColumnsAsWideAsTheirValuesFitEightyColumns) {
  directory_.write("SFMCONF.DAT", records(std::string(31, 'a')));
  directory_.write("SFMCONF.TLV", records(std::string(30, 'a')));
  EXPECT_EQ(report(ReportFormat::text), 0);
  std::vector<std::string> rows = rowsWithoutTimes();
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "File         Records     Changed           Compared with SFMCONF.DAT",
                      "SFMCONF.DAT  31 records  YYYY-MM-DD hh:mm",
                      "SFMCONF.TLV  30 records  YYYY-MM-DD hh:mm  1 record fewer, otherwise the "
                      "same",
                      "SFMCONF.T01  missing",
                      "SFMCONF.T02  missing",
                      "SFMCONF.T03  missing",
                  }))
      << out_.str();
  for (const std::string& row : rows) EXPECT_LE(row.size(), 80u) << row;
}

TEST_F(BackupsReport, TsvForScriptsAndAMissingFile) {
  directory_.write("SFMCONF.DAT", records("ab"));
  directory_.write("SFMCONF.TLV", records("a"));
  // A hard link gives one file two of the five names, which has to show up as a link and not as a
  // repeated backup.
  ASSERT_EQ(
      ::link(directory_.pathOf("SFMCONF.TLV").c_str(), directory_.pathOf("SFMCONF.T01").c_str()),
      0);
  EXPECT_EQ(report(ReportFormat::tsv), 0);
  std::istringstream lines(out_.str());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 6u) << out_.str();
  EXPECT_EQ(
      rows[0],
      "file\tstate\tlength\trecords\tchanged\tcompared_with_SFMCONF.DAT\tlink\tsame_bytes_as");
  EXPECT_TRUE(rows[2].starts_with("SFMCONF.TLV\tpresent\t128\t1\t")) << rows[2];
  // The closing tab shows that same_bytes_as is empty, although both names lead to the same bytes.
  EXPECT_TRUE(
      rows[2].ends_with("\t1 record fewer, otherwise the same\tthe same file as "
                        "SFMCONF.T01\t"))
      << rows[2];
  // Seven tabs for eight columns: a missing file keeps its empty fields, so the columns stay in
  // place for scripts.
  EXPECT_EQ(rows[4], "SFMCONF.T02\tmissing\t\t\t\t\t\t");
  // Scripts get the time of change to the second; the text form shows it to the minute.
  EXPECT_TRUE(std::regex_search(rows[2], std::regex("^([^\t]*\t){4}\\d{4}-\\d\\d-\\d\\d "
                                                    "\\d\\d:\\d\\d:\\d\\d\t")))
      << rows[2];
}

// The link itself exists, so this is not a missing file: it counts as unreadable and makes the
// exit status 1.
TEST_F(BackupsReport, ALinkToNothingCannotBeRead) {
  directory_.write("SFMCONF.DAT", records("a"));
  std::filesystem::create_symlink("SFMCONF.GONE", directory_.pathOf("SFMCONF.TLV"));
  EXPECT_EQ(report(ReportFormat::text), 1);
  EXPECT_EQ(errors_.str(), "quillset: SFMCONF.TLV cannot be read: a link to nothing\n");
}

// The system's own file that every read fails stands in for a SFMCONF.DAT on a failing disk:
// the failure shows only when it is compared with a backup, and it is SFMCONF.DAT's.
TEST_F(BackupsReport, AFailedReadOfTheFileIsNotTheBackups) {
  std::filesystem::create_symlink("/proc/self/mem", directory_.pathOf("SFMCONF.DAT"));
  directory_.write("SFMCONF.TLV", records("a"));
  EXPECT_EQ(report(ReportFormat::text), 1);
  EXPECT_TRUE(errors_.str().starts_with("quillset: SFMCONF.DAT cannot be read: ")) << errors_.str();
  // The backup was read without trouble, so no error line may name it.
  EXPECT_EQ(errors_.str().find("SFMCONF.TLV"), std::string::npos) << errors_.str();
  std::vector<std::string> rows = rowsWithoutTimes();
  ASSERT_EQ(rows.size(), 6u) << out_.str();
  EXPECT_TRUE(rows[1].starts_with("SFMCONF.DAT  cannot be read")) << rows[1];
  // The backup keeps its record count but has no comparison, because the other side could not be
  // read. The padding follows "cannot be read", the widest value in that column.
  EXPECT_EQ(rows[2], "SFMCONF.TLV  1 record        YYYY-MM-DD hh:mm") << out_.str();
}

// A directory stands where a backup should be. The error line carries no reason, while the
// report's own row says that it is not a regular file.
TEST_F(BackupsReport, AFileThatCannotBeReadIsExitStatusOne) {
  directory_.write("SFMCONF.DAT", records("a"));
  std::filesystem::create_directory(directory_.pathOf("SFMCONF.TLV"));
  EXPECT_EQ(report(ReportFormat::text), 1);
  EXPECT_EQ(errors_.str(), "quillset: SFMCONF.TLV cannot be read\n");
  EXPECT_NE(out_.str().find("SFMCONF.TLV  not a regular file"), std::string::npos) << out_.str();
}

}  // namespace
}  // namespace quillset
