// The two reports on the real program, and the older backups that runs leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pipe_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

namespace fs = std::filesystem;

// Runs quillset in throwaway BBS directories and compares its exit status, its output and the
// files it leaves with exact expectations. The report tests go through report(), which sends no
// keys. The backup test drives whole runs with scripted keys, each run starting from the files the
// last one left. Most tests copy the sample directory named by the build's QUILLSET_SAMPLE_BBS
// macro, so their literal numbers hold only while that sample keeps its 30 conference records and
// its hub lists.
const fs::path sampleBbs = QUILLSET_SAMPLE_BBS;

// The key input is empty, so a report has no answer to read if it ever asks a question. The
// arguments are taken by value and moved into the options, which lets callers pass a braced list.
PipeResult report(const TemporaryBbs& directory, std::vector<std::string> arguments) {
  PipeOptions options;
  options.arguments = std::move(arguments);
  return runPiped(directory, "", options);
}

// The name serves both as the hub argument after --check and as the test's name, and googletest
// accepts only letters, digits and underscores there.
struct SampleHub {
  const char* name;
  // Rows may be left out, as entries 32 and 33 of lantern are, because the search skips whatever
  // stands between two listed rows.
  std::vector<std::string> rows;  // the rows of the table, in order
  friend void PrintTo(const SampleHub& c, std::ostream* out) { *out << c.name; }
};

class SampleCheck : public ::testing::TestWithParam<SampleHub> {};

TEST_P(SampleCheck, OffersEveryEntryAndChangesNothing) {
  TemporaryBbs directory;
  directory.copyFrom(sampleBbs);
  const auto before = directory.contents();
  PipeResult result = report(directory, {"--check", GetParam().name});
  EXPECT_EQ(result.status, exitedWith(0)) << result.output << result.errors;
  EXPECT_EQ(result.errors, "");
  // The search resumes at the line end that opened the last match, not after it. Adjacent rows
  // share one line end, so stepping past the whole match would miss the next row. Starting from
  // there also fails a table whose rows come in another order.
  std::size_t at = 0;
  for (const std::string& row : GetParam().rows) {
    at = result.output.find("\n  " + row + "\n", at);
    ASSERT_NE(at, std::string::npos) << row << "\n" << result.output;
  }
  EXPECT_NE(result.output.find("Verdict: a run that accepts every conference ends on the closing "
                               "screen.\n"),
            std::string::npos);
  // A check only predicts a run, so the directory must come out exactly as it went in.
  EXPECT_EQ(directory.contents(), before);
}

// Numbering starts at 31 because the sample SFMCONF.DAT already holds 30 records.
INSTANTIATE_TEST_SUITE_P(
    Samples, SampleCheck,
    ::testing::Values(
        SampleHub{
            "RIVULET",
            {"  31  General Chat        GENERAL  200       101     already conferences #2, #4",
             "  32  Sysops, Only        SYSOPS   asks      102",
             "  33  Programmers Corner  CODING   200       103     already conference #3"}},
        SampleHub{
            "lantern",
            {"  31  Tolvane Announcements  TVANNOUNCE  200       1",
             "  34  Net Coordinators       TVCOORD     asks      4",
             "  38  Buy and Sell           TVFORSALE   200       8       already conference #7"}},
        SampleHub{"OAKSHADE",
                  {"  31  Modem Help         OSMODEM  200       301     already conference #15",
                   "  33  Oakshade Staff     OSSTAFF  asks      303",
                   "  35  Writers Workshop   OSWRITE  200       305     already conference #20"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrokenHub {
  const char* what;
  std::string bytes;
  const char* shown;
  // Without this, googletest would print a failing parameter as raw object bytes; the short label
  // names the case instead.
  friend void PrintTo(const BrokenHub& c, std::ostream* out) { *out << c.what; }
};

class BrokenCheck : public ::testing::TestWithParam<BrokenHub> {};

// Each case is written as a hub file named BROKEN beside the sample's own files, then checked by
// that name.
TEST_P(BrokenCheck, SaysWhereAndWhyTheRunWouldEndOnTheErrorScreen) {
  TemporaryBbs directory;
  directory.copyFrom(sampleBbs);
  directory.write("BROKEN", GetParam().bytes);
  PipeResult result = report(directory, {"--check", "BROKEN"});
  // The check reports a foreseen error screen with status 1, although a real run that ends on that
  // screen exits with 0, as the mistyped run in OlderBackups does.
  EXPECT_EQ(result.status, exitedWith(1)) << result.output;
  EXPECT_NE(result.output.find(std::string("A run would end on the error screen:\n  ") +
                               GetParam().shown + "\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("ends on the error screen.\n"), std::string::npos);
}

// Two header lines, 8 and 12 bytes with their CR LF. The offsets expected below count from here:
// the unclosed quote's entry is 29 bytes, so input ends at 20 + 29 = 49; the two entries of 28 and
// 17 bytes end at 65.
const std::string head = "BROKEN\r\nBroken hub\r\n";  // 20 bytes

INSTANTIATE_TEST_SUITE_P(
    Causes, BrokenCheck,
    ::testing::Values(
        BrokenHub{"LfLineEnds", "BROKEN\nBroken hub\n1,General Chat,101,GENERAL\n",
                  "header line 2 (host tag), line 4, byte offset 45: \"Input past end\": the lines "
                  "end in LF only: the first line takes in the whole file; convert it to CR LF "
                  "line ends"},
        BrokenHub{"QuoteNeverClosed", head + "1,\"General Chat,101,GENERAL\r\n",
                  "entry 1, item 3 (hub conference id), line 4, byte offset 49: \"Input past "
                  "end\": a quoted item is never closed: it takes in the rest of the file"},
        BrokenHub{"LastEntryThreeItems", head + "1,General Chat,101,GENERAL\r\n1,Ham Radio,102\r\n",
                  "entry 2, item 4 (tag), line 5, byte offset 65: \"Input past end\": the last "
                  "entry has 3 of its 4 items"},
        BrokenHub{"LineOf40000Bytes", std::string(40000, 'x') + "\r\nBroken hub\r\n1,A,1,A\r\n",
                  "header line 1 (host system name), line 1, byte offset 32766: \"String too "
                  "long\": a line of 40,000 bytes, more than 32,766"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ListReport, ShowsTheSampleConferencesAndATailThatIsNoRecord) {
  TemporaryBbs directory;
  directory.copyFrom(sampleBbs);
  PipeResult whole = report(directory, {"--list"});
  EXPECT_EQ(whole.status, exitedWith(0)) << whole.errors;
  // Position 0 means that nothing may be printed before this heading.
  EXPECT_EQ(whole.output.find("SFMCONF.DAT: 30 records of 128 bytes\n"), 0u) << whole.output;
  EXPECT_NE(whole.output.find("\n     5  SYSOPS, ONLY             SYSOPS         250   250        "
                              "12        6\n"),
            std::string::npos)
      << whole.output;
  // Every column as wide as its widest value: the sample fits an 80-column terminal.
  std::istringstream lines(whole.output);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  // The added text is 10 bytes, too short for a 128-byte record. The snapshot is taken after this
  // write, so the comparison at the end covers the report alone.
  directory.write("SFMCONF.DAT", directory.read("SFMCONF.DAT").value() + "misaligned");
  const auto before = directory.contents();
  PipeResult misaligned = report(directory, {"--list", "--format=tsv"});
  EXPECT_EQ(misaligned.status, exitedWith(1));
  // The whole records are still listed despite the failing status: 31 line ends are the 30 records
  // and one line more. The complaint about the tail goes to standard error, which keeps the table
  // fit for other programs to read.
  EXPECT_EQ(std::count(misaligned.output.begin(), misaligned.output.end(), '\n'), 31);
  EXPECT_EQ(misaligned.errors,
            "quillset: SFMCONF.DAT: a tail of 10 bytes after record 30 is not a whole record: the "
            "run refuses this file\n");
  EXPECT_EQ(directory.contents(), before);
}

TEST(Reports, UsageErrorsEndWithStatusTwo) {
  TemporaryBbs directory;
  // The first list spells out its type so that the loop's element type can be deduced; the bare
  // braces after it then convert to the same type.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--check"},
                                                    {"--list", "--format=csv"},
                                                    {"--list", "--check", "X"}}) {
    PipeResult result = report(directory, arguments);
    EXPECT_EQ(result.status, exitedWith(2)) << arguments[0];
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("usage: quillset"), std::string::npos) << result.errors;
  }
  // The directory began empty, so even a lock file left by a refused command line would show here.
  EXPECT_EQ(directory.names(), std::set<std::string>{});
}

// Two runs that accept different conferences, then one that ends at once on a mistyped hub
// name: the first import can still be undone.
TEST(OlderBackups, KeepTheStatesBeforeEachOfTheLastRuns) {
  TemporaryBbs directory;
  directory.copyFrom(sampleBbs);
  const std::string original = directory.read("SFMCONF.DAT").value();

  // General Chat accepted, the others declined; the configuration declined.
  PipeResult first = runPiped(directory, "RIVULET\rynnN");
  ASSERT_EQ(first.status, exitedWith(0));
  const std::string afterFirst = directory.read("SFMCONF.DAT").value();
  ASSERT_EQ(afterFirst.size(), original.size() + 128);
  // The new record starts at the old end of the file. Its name begins 4 bytes in, after the three
  // leading bytes and the length byte.
  EXPECT_EQ(afterFirst.compare(original.size() + 4, 12, "General Chat"), 0);

  // Programmers Corner accepted.
  PipeResult second = runPiped(directory, "RIVULET\rnnyN");
  ASSERT_EQ(second.status, exitedWith(0));
  const std::string afterSecond = directory.read("SFMCONF.DAT").value();
  ASSERT_EQ(afterSecond.size(), afterFirst.size() + 128);
  EXPECT_EQ(afterSecond.compare(afterFirst.size() + 4, 18, "Programmers Corner"), 0);

  // No such hub file exists, so the run ends on the error screen and adds no conference, yet it
  // has already made its backup by then.
  PipeResult mistyped = runPiped(directory, "RIVULTE\r");
  ASSERT_EQ(mistyped.status, exitedWith(0));
  EXPECT_NE(mistyped.output.find(errorScreen()[0]), std::string::npos) << mistyped.output;

  const std::set<std::string> names = {".quillset.lock", "LANTERN",     "OAKSHADE",
                                       "RIVULET",        "SFMCONF.DAT", "SFMCONF.T01",
                                       "SFMCONF.T02",    "SFMCONF.TLV"};
  // The backups run from newest to oldest: TLV holds the file as the third run found it, T01 as
  // the second did, T02 as the first did.
  EXPECT_EQ(directory.read("SFMCONF.DAT"), afterSecond);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), afterSecond);
  EXPECT_EQ(directory.read("SFMCONF.T01"), afterFirst);
  EXPECT_EQ(directory.read("SFMCONF.T02"), original);
  // The exact set of names also shows that no temporary file stays behind and that no further
  // backup was started.
  EXPECT_EQ(directory.names(), names);

  // Its backup already equals SFMCONF.DAT: another such run moves nothing.
  ASSERT_EQ(runPiped(directory, "RIVULTE\r").status, exitedWith(0));
  EXPECT_EQ(directory.read("SFMCONF.TLV"), afterSecond);
  EXPECT_EQ(directory.read("SFMCONF.T01"), afterFirst);
  EXPECT_EQ(directory.read("SFMCONF.T02"), original);
  EXPECT_EQ(directory.names(), names);
}

// Files that a 32-bit build without 64-bit file offsets and times took for missing.
struct LargeFile {
  const char* name;
  // The file's size is this times 128. With 2^24 + 3 records it is 2,147,484,032 bytes, 385 more
  // than a signed 32-bit offset can hold.
  std::uintmax_t records;
  std::optional<std::chrono::sys_seconds> changed;  // none: now
  // Where the time is left at now, the text stops before the date, which would differ from day to
  // day.
  std::string row;                                  // the start of SFMCONF.DAT's row
  friend void PrintTo(const LargeFile& c, std::ostream* out) { *out << c.name; }
};

class BackupsReportOf : public ::testing::TestWithParam<LargeFile> {};

TEST_P(BackupsReportOf, ShowsTheFileAsItIs) {
  const LargeFile& c = GetParam();
  TemporaryBbs directory;
  directory.write("SFMCONF.DAT", "");
  // Sparse: it takes no room.
  fs::resize_file(directory.path() / "SFMCONF.DAT", c.records * 128);
  // The time is set after the resize, since changing a file's size updates its modification time.
  if (c.changed) {
    const timespec when{c.changed->time_since_epoch().count(), 0};
    // The first element is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, (directory.path() / "SFMCONF.DAT").c_str(), times, 0), 0);
  }
  PipeResult result = report(directory, {"--backups"});
  EXPECT_EQ(result.status, exitedWith(0)) << result.errors;
  EXPECT_NE(result.output.find(c.row), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    ThirtyTwoBitLimits, BackupsReportOf,
    ::testing::Values(LargeFile{"past_two_gibibytes",
                                (std::uintmax_t{1} << 24) + 3,
                                {},
                                "SFMCONF.DAT  16777219 records"},
                      // Mid-month at noon, so that no time zone moves it into another month.
                      LargeFile{"changed_after_2038", 3,
                                std::chrono::sys_days{std::chrono::year{2040} / 6 / 15} +
                                    std::chrono::hours{12},
                                "SFMCONF.DAT  3 records  2040-06-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
