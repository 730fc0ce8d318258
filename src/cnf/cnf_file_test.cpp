/*
 * Exercises the configuration file writer on real files in a temporary directory. The first tests
 * open a file by name for appending and check where new lines start, how buffered lines arrive and
 * what remains when a write hits a size limit. The later ones go through openCnfFiles(), where the
 * named file changes only at commit() and close() without it drops the new file. The parameterized
 * tests of that path compare whole directory listings, so a stray temporary or copy fails them
 * too.
 */
#include "cnf/cnf_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "cnf/cnf_test_support.h"
#include "conferences/hub_list.h"
#include "failure/run_failure.h"

namespace quillset {
namespace {

using test::crlfLines;
using test::TemporaryBbs;

struct AppendCase {
  const char* what;
  std::string older;  // empty: no older file
  std::string expectedBefore;
};

// Older content followed by `count` filler bytes.
std::string withFiller(std::string head, std::size_t count, std::string tail = {}) {
  return head + std::string(count, 'y') + tail;
}

void PrintTo(const AppendCase& c, std::ostream* out) {
  *out << c.what;
}

class AppendRule : public ::testing::TestWithParam<AppendCase> {};

// Two lines are written, the second empty, because an empty text must still yield its CR LF. The
// comparison covers the whole file, which also catches bytes left behind a cut end mark.
TEST_P(AppendRule, NewLinesStartWhereTheRuleSays) {
  const AppendCase& c = GetParam();
  TemporaryBbs dir;
  if (!c.older.empty()) dir.write("RIVULET.cnf", c.older);
  BbsDirectory bbs(dir.path());

  CnfFile file = openCnfFile(bbs, "RIVULET.cnf");
  file.writeLine("ANSI=ALL");
  file.writeLine("");
  file.close();

  EXPECT_EQ(dir.read("RIVULET.cnf"), c.expectedBefore + "ANSI=ALL\r\n\r\n");
}

// The two boundary cases differ by one filler byte. With 127 the file is 129 bytes long and the
// window starts at offset 1, right on the mark, so only X stays. With 128 the file is 130 bytes
// long, the window starts at offset 2, and the mark is missed and kept.
INSTANTIATE_TEST_SUITE_P(
    OlderFiles, AppendRule,
    ::testing::Values(
        AppendCase{"none", "", ""}, AppendCase{"no end mark", "OLD=1\r\n", "OLD=1\r\n"},
        AppendCase{"end mark at the end", "OLD=1\r\n\x1A", "OLD=1\r\n"},
        // The mark and everything after it is replaced, also when the new lines are shorter.
        AppendCase{"end mark then junk", "OLD=1\r\n\x1Ajunk after the mark\r\n", "OLD=1\r\n"},
        AppendCase{"first of two marks",
                   "A\x1A"
                   "B\x1A"
                   "C",
                   "A"},
        AppendCase{"only a mark", "\x1A", ""},
        // 200 filler bytes follow the mark: it lies outside the last 128 and stays.
        AppendCase{"mark before the last 128 bytes", withFiller("X\x1A", 200),
                   withFiller("X\x1A", 200)},
        AppendCase{"mark exactly 128 bytes from the end", withFiller("X\x1A", 127), "X"},
        AppendCase{"mark 129 bytes from the end", withFiller("X\x1A", 128),
                   withFiller("X\x1A", 128)},
        AppendCase{"a long file with a mark near its end", withFiller("", 5000, "\x1Atail"),
                   withFiller("", 5000)}),
    [](const auto& info) { return test::caseName(info.param.what); });

// The text includes CR, LF and byte 26. The end mark is looked for only when an older file is
// opened, so a byte 26 inside a written line cuts nothing.
TEST(CnfFileTest, WritesEveryByteAsGivenAndOnlyCrLfAfterIt) {
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));

  CnfFile file = openCnfFile(bbs, "x.cnf");
  file.writeLine(allBytes);
  file.writeLine("LAST");
  file.close();

  EXPECT_EQ(dir.read("x.cnf"), allBytes + "\r\nLAST\r\n");
}

TEST(CnfFileTest, ManyLinesAndOneHugeLineArriveWholeAndInOrder) {
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  std::string expected;
  CnfFile file = openCnfFile(bbs, "big.cnf");
  // These lines pass the buffer limit several times, so flush() runs from writeLine() as well as
  // from close().
  for (int i = 0; i < 20000; ++i) {
    std::string line = "CONF= " + std::to_string(i + 1) + ",id" + std::to_string(i);
    file.writeLine(line);
    expected += line + "\r\n";
  }
  // One line of 196625 bytes. writeLine() appends it whole before it compares sizes, so the buffer
  // outgrows its limit and is written out at once.
  const std::string huge(3 * CnfFile::bufferLimit + 17, 'h');
  file.writeLine(huge);
  expected += huge + "\r\n";
  file.close();

  EXPECT_EQ(dir.read("big.cnf"), expected);
}

// With the handle closed, close() returns early and writeLine() throws before it buffers anything,
// so the file still ends after A.
TEST(CnfFileTest, ClosingTwiceDoesNothingAndWritingAfterCloseFails) {
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  CnfFile file = openCnfFile(bbs, "x.cnf");
  file.writeLine("A");
  file.close();
  EXPECT_NO_THROW(file.close());
  EXPECT_THROW(file.writeLine("B"), RunFailure);
  EXPECT_EQ(dir.read("x.cnf"), "A\r\n");
}

TEST(CnfFileTest, AFileLeftWithoutCloseStillGetsItsLines) {
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  {
    CnfFile file = openCnfFile(bbs, "x.cnf");
    // The move takes the handle and buffer along. At the end of the block moved is destroyed first
    // and its flush() writes the line; the emptied file has nothing to add.
    CnfFile moved = std::move(file);
    moved.writeLine("A");
  }
  EXPECT_EQ(dir.read("x.cnf"), "A\r\n");
}

// Caps the size of every file this process writes, for the length of a test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Passing the limit raises SIGXFSZ, which by default ends the process. Once it is ignored, the
    // write fails with an error that the writer can report.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back first, so no oversized write can meet the restored signal handler.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

struct DiskFullCase {
  const char* what;
  std::size_t limit;
  int lines;
};

void PrintTo(const DiskFullCase& c, std::ostream* out) {
  *out << c.what;
}

class CnfFileDiskFull : public ::testing::TestWithParam<DiskFullCase> {};

// Every line is 30 bytes with its CR LF; the file keeps the whole lines that fit, never a torn
// one, and the failure says "Disk full".
TEST_P(CnfFileDiskFull, KeepsTheWholeLinesWrittenBeforeIt) {
  const DiskFullCase& c = GetParam();
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  std::string allLines;
  for (int i = 0; i < c.lines; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "CONF= %08d,%013d", i, i);
    allLines += std::string(line) + "\r\n";
  }

  std::optional<CnfFile> file;
  std::string message;
  {
    FileSizeLimit limit(c.limit);
    try {
      file.emplace(openCnfFile(bbs, "full.cnf"));
      // Steps over 30 bytes but hands on 28, since writeLine() adds the CR LF itself.
      for (std::size_t at = 0; at < allLines.size(); at += 30) {
        file->writeLine(std::string_view(allLines).substr(at, 28));
      }
      file->close();
    } catch (const RunFailure& failure) {
      message = failure.message();
    }
    // The error trap closes the file again; nothing is left to fail a second time.
    ASSERT_TRUE(file.has_value());
    // The failed flush() emptied the buffer but left the handle open, so this call only has to
    // sync and close.
    EXPECT_NO_THROW(file->close());
  }

  EXPECT_EQ(message, failure::diskFull);
  // Integer division drops the torn line: a limit of 100 keeps 90 bytes, or three lines.
  std::size_t whole = c.limit / 30 * 30;
  EXPECT_EQ(dir.read("full.cnf"), allLines.substr(0, whole));
}

// The 300 bytes of the first case stay buffered until close(). In the last case a flush comes
// after 2185 lines, or 65550 bytes, so the third flush crosses the limit of 196615. Of its bytes
// 65515 fit, flush() keeps 65490, and the file ends at 196590 bytes, which is 6553 whole lines.
INSTANTIATE_TEST_SUITE_P(
    Limits, CnfFileDiskFull,
    ::testing::Values(DiskFullCase{"at close", 100, 10}, DiskFullCase{"at the first byte", 0, 3},
                      DiskFullCase{"while lines are written", 3 * CnfFile::bufferLimit + 7, 20000}),
    [](const auto& info) { return test::caseName(info.param.what); });

struct OpenCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // contents; "/" makes a directory
  std::string hubName;
  std::string failure;  // empty: both files open
  // Can be true beside a failure, because the .cnf is begun before the hub list is opened.
  bool file3Open;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
  *out << c.what;
}

// Every entry but this program's temporaries.
std::set<std::string> lasting(const TemporaryBbs& dir) {
  // While a new file is open its temporary may sit in the directory, so a listing taken then must
  // leave it out.
  std::set<std::string> names;
  for (const std::string& name : dir.names()) {
    if (!name.starts_with(".quillset-tmp-")) names.insert(name);
  }
  return names;
}

class OpenCnfFiles : public ::testing::TestWithParam<OpenCase> {};

// Opening touches no file: the new .cnf is begun beside the earlier one, and a run that ends
// before the new one is whole leaves every file as it was and no temporary.
TEST_P(OpenCnfFiles, OpensFile3BeforeFile4AndTouchesNoFile) {
  const OpenCase& c = GetParam();
  const std::string list = test::rivuletList;
  TemporaryBbs dir;
  for (const auto& [name, bytes] : c.files) {
    if (bytes == "/") {
      std::filesystem::create_directory(dir.pathOf(name));
    } else {
      dir.write(name, bytes == "list" ? list : bytes);
    }
  }
  const std::set<std::string> before = dir.names();
  BbsDirectory bbs(dir.path());
  std::optional<CnfFile> file3;
  std::optional<HubListFile> file4;

  std::string message;
  try {
    openCnfFiles(bbs, c.hubName, file3, file4);
  } catch (const RunFailure& failure) {
    message = failure.message();
  }

  EXPECT_EQ(message, c.failure);
  EXPECT_EQ(lasting(dir), before);
  EXPECT_EQ(file3.has_value(), c.file3Open);
  EXPECT_EQ(file4.has_value(), c.failure.empty());
  if (file4) {
    EXPECT_EQ(readHubHeader(*file4).hostSystemName, "RIVULET");
  }
  if (file3) {
    file3->writeLine("NEW=1");
    // Without commit() this drops the new file together with the line just written.
    file3->close();
  }
  // Unfiltered this time, so a leftover temporary fails the comparison.
  EXPECT_EQ(dir.names(), before);
  for (const auto& [name, bytes] : c.files) {
    if (bytes != "/") {
      EXPECT_EQ(dir.read(name), bytes == "list" ? list : bytes) << name;
    }
  }
}

// LANTERN has no list, so the .cnf is begun and then openHubList() throws, which leaves only file3
// set. An empty name or one with a path is refused before either file is begun.
INSTANTIATE_TEST_SUITE_P(
    Names, OpenCnfFiles,
    ::testing::Values(
        OpenCase{"older file in another case",
                 {{"RIVULET", "list"}, {"rivulet.cnf", "OLD=1\r\n\x1A"}},
                 "RIVULET",
                 "",
                 true},
        OpenCase{"hub list in another case", {{"RIVULET", "list"}}, "rivulet", "", true},
        OpenCase{"no list file leaves no cnf",
                 {{"RIVULET", "list"}},
                 "LANTERN",
                 failure::fileNotFound,
                 true},
        OpenCase{
            "empty name creates nothing", {{"RIVULET", "list"}}, "", failure::badFileName, false},
        OpenCase{"a path creates nothing",
                 {{"RIVULET", "list"}},
                 "./RIVULET",
                 failure::badFileName,
                 false},
        OpenCase{"cnf name is a directory",
                 {{"RIVULET", "list"}, {"RIVULET.cnf", "/"}},
                 "RIVULET",
                 failure::pathFileAccessError,
                 false}),
    [](const auto& info) { return test::caseName(info.param.what); });

// The earlier .cnf kept as <name>.cnf.bak once the new one is whole. Names starting with '>'
// are symbolic links to the rest of the text; "/" makes a directory.
struct KeptCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::string failure;                                     // empty: the commit goes through
  std::vector<std::pair<std::string, std::string>> after;  // each entry afterwards
  friend void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.what; }
};

std::string entryOf(const TemporaryBbs& dir, const std::string& name) {
  std::filesystem::path path = dir.pathOf(name);
  // Links are tested first, because is_directory() follows them and would report a link to a
  // directory as a directory.
  if (std::filesystem::is_symlink(path)) return ">" + std::filesystem::read_symlink(path).string();
  if (std::filesystem::is_directory(path)) return "/";
  return dir.read(name).value_or("?");
}

class EarlierCnf : public ::testing::TestWithParam<KeptCase> {};

TEST_P(EarlierCnf, IsKeptBesideTheNewOne) {
  const KeptCase& c = GetParam();
  TemporaryBbs dir;
  dir.write("RIVULET", test::rivuletList);
  for (const auto& [name, bytes] : c.files) {
    if (bytes == "/") {
      std::filesystem::create_directory(dir.pathOf(name));
    } else if (bytes.starts_with(">")) {
      std::filesystem::create_symlink(bytes.substr(1), dir.pathOf(name));
    } else {
      dir.write(name, bytes);
    }
  }
  std::optional<CnfFile> file3;
  std::optional<HubListFile> file4;
  std::string message;
  try {
    openCnfFiles(BbsDirectory(dir.path()), "RIVULET", file3, file4);
    file3->writeLine("NEW=1");
    file3->commit();
  } catch (const RunFailure& failure) {
    message = failure.message();
  }
  EXPECT_EQ(message, c.failure);
  // After a failed commit this drops the temporary; after a successful one the file is already
  // closed and nothing happens.
  if (file3) file3->close();
  // Built from the expected entries, so an additional name, such as a second copy in another case,
  // fails as well.
  std::set<std::string> names = {"RIVULET"};
  for (const auto& [name, bytes] : c.after) {
    names.insert(name);
    EXPECT_EQ(entryOf(dir, name), bytes) << name;
  }
  EXPECT_EQ(dir.names(), names);
}

// The new file takes the program's spelling, while the copy takes the earlier file's own:
// rivulet.CNF is kept as rivulet.CNF.bak beside the new RIVULET.cnf. A copy already there in
// another case lends its name instead. With a link at RIVULET.cnf the new bytes land in the file
// it points to.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierCnf,
    ::testing::Values(
        KeptCase{"no earlier file keeps nothing", {}, "", {{"RIVULET.cnf", "NEW=1\r\n"}}},
        KeptCase{"earlier file kept",
                 {{"RIVULET.cnf", "EARLIER"}},
                 "",
                 {{"RIVULET.cnf", "NEW=1\r\n"}, {"RIVULET.cnf.bak", "EARLIER"}}},
        KeptCase{"older copy replaced",
                 {{"RIVULET.cnf", "EARLIER"}, {"RIVULET.cnf.bak", "OLDEST"}},
                 "",
                 {{"RIVULET.cnf", "NEW=1\r\n"}, {"RIVULET.cnf.bak", "EARLIER"}}},
        KeptCase{"copy in another case replaced, never a second one",
                 {{"RIVULET.cnf", "EARLIER"}, {"rivulet.CNF.BAK", "OLDEST"}},
                 "",
                 {{"RIVULET.cnf", "NEW=1\r\n"}, {"rivulet.CNF.BAK", "EARLIER"}}},
        KeptCase{"earlier file in another case kept under its spelling, the new one under the "
                 "program's",
                 {{"rivulet.CNF", "EARLIER"}},
                 "",
                 {{"RIVULET.cnf", "NEW=1\r\n"}, {"rivulet.CNF.bak", "EARLIER"}}},
        KeptCase{
            "link at the copy's name replaced, not written through",
            {{"RIVULET.cnf", "EARLIER"}, {"OTHER", "sysop's file"}, {"RIVULET.cnf.bak", ">OTHER"}},
            "",
            {{"OTHER", "sysop's file"},
             {"RIVULET.cnf", "NEW=1\r\n"},
             {"RIVULET.cnf.bak", "EARLIER"}}},
        KeptCase{
            "a link at the cnf written through, the link kept",
            {{"OTHER", "EARLIER"}, {"RIVULET.cnf", ">OTHER"}},
            "",
            {{"OTHER", "NEW=1\r\n"}, {"RIVULET.cnf", ">OTHER"}, {"RIVULET.cnf.bak", "EARLIER"}}},
        KeptCase{"a link to nothing at the cnf makes the file it names",
                 {{"RIVULET.cnf", ">OTHER"}},
                 "",
                 {{"OTHER", "NEW=1\r\n"}, {"RIVULET.cnf", ">OTHER"}}},
        KeptCase{"a directory at the copy's name stops before the earlier file goes",
                 {{"RIVULET.cnf", "EARLIER"}, {"RIVULET.cnf.bak", "/"}},
                 failure::pathFileAccessError,
                 {{"RIVULET.cnf", "EARLIER"}, {"RIVULET.cnf.bak", "/"}}}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(NewCnf, KeepsTheEarlierFilesOwnerAndMode) {
  TemporaryBbs dir;
  // openCnfFiles() opens the hub list as well and would throw without it.
  dir.write("RIVULET", test::rivuletList);
  dir.write("RIVULET.cnf", "EARLIER");
  ASSERT_EQ(::chmod(dir.pathOf("RIVULET.cnf").c_str(), 0600), 0);
  // Root can give the file to another user, which shows that the owner is carried over to the new
  // file; an ordinary user may not give files away, so its own id is used.
  const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
  ASSERT_EQ(::chown(dir.pathOf("RIVULET.cnf").c_str(), owner, static_cast<gid_t>(-1)), 0);
  std::optional<CnfFile> file3;
  std::optional<HubListFile> file4;
  openCnfFiles(BbsDirectory(dir.path()), "RIVULET", file3, file4);
  file3->writeLine("NEW=1");
  file3->commit();
  struct stat status {};
  ASSERT_EQ(::stat(dir.pathOf("RIVULET.cnf").c_str(), &status), 0);
  // The mask drops the file type bits, leaving the permissions to compare.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(status.st_uid, owner);
  EXPECT_EQ(dir.read("RIVULET.cnf"), "NEW=1\r\n");
}

}  // namespace
}  // namespace quillset
