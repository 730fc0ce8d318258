// Files that are not what the program expects: directories in their place, a hub list that
// vanishes between the two passes, a read-only directory, and hub lists of hostile text.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sweep.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

using namespace std::string_literals;

// The error_code overload reports a failed lookup as false instead of throwing, so an entry the
// program deleted shows up as a failed expectation and not as an exception.
bool isDirectory(const TemporaryBbs& directory, const std::string& name) {
  std::error_code ignored;
  return std::filesystem::is_directory(directory.pathOf(name), ignored);
}

// ---- A directory where a file should be -------------------------------------------------

struct InTheWayCase {
  const char* name;      // the file a directory stands in for
  // Counts from the front of the scenario's `accepted`, so it must not exceed that list's size.
  std::size_t appended;  // records SFMCONF.DAT gains before the failure
  // True expects SFMCONF.TLV to equal the original SFMCONF.DAT; false expects the older backup
  // still in place.
  bool backupMade;
  friend void PrintTo(const InTheWayCase& c, std::ostream* out) { *out << c.name; }
};

class DirectoryInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

TEST_P(DirectoryInTheWay, EndsOnTheErrorScreenAndLeavesItAlone) {
  const InTheWayCase& c = GetParam();
  Scenario scenario = importAndConfigure();
  TemporaryBbs directory;
  directory.reset(scenario.files);
  // A directory cannot be created over an existing file, so the name is freed first. Removing a
  // name that is absent is no error, which lets the same two lines serve files the scenario does
  // not lay.
  std::filesystem::remove(directory.pathOf(c.name));
  std::filesystem::create_directory(directory.pathOf(c.name));

  ChildResult result = runChild(optionsFor(scenario, directory));
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(endingOf(scenario, result.output), Ending::errorScreen) << result.output;
  EXPECT_TRUE(isDirectory(directory, c.name));
  EXPECT_TRUE(std::filesystem::is_empty(directory.pathOf(c.name)));

  // Builds the original plus the first `appended` records in order. For the RIVULET.cnf row that
  // is the original followed by accepted[0], accepted[1] and accepted[2].
  std::string expected = scenario.original.value_or("");
  for (std::size_t i = 0; i < c.appended; ++i) expected += scenario.accepted[i];
  // When SFMCONF.DAT is itself the directory there are no bytes to compare; the two checks above
  // already show it was left alone and empty.
  if (std::string(c.name) != "SFMCONF.DAT") {
    EXPECT_EQ(directory.read("SFMCONF.DAT"), expected);
  }
  EXPECT_EQ(directory.read("SFMCONF.TLV"), c.backupMade ? scenario.original : scenario.olderBackup);
  for (const std::string& name : directory.names()) {
    EXPECT_FALSE(name.starts_with(".quillset-tmp-")) << "left behind: " << name;
  }
}

// The rows differ in how far the run gets. SFMCONF.DAT fails before a backup exists, RIVULET and
// TOLVANE.ADD fail after the backup but before an append, and RIVULET.cnf fails once three records
// are in.
const InTheWayCase inTheWay[] = {
    {"SFMCONF.DAT", 0, false},
    {"RIVULET", 0, true},
    {"TOLVANE.ADD", 0, true},
    {"RIVULET.cnf", 3, true},
};

INSTANTIATE_TEST_SUITE_P(Directory, DirectoryInTheWay, ::testing::ValuesIn(inTheWay),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest accepts just letters, digits and underscores in a
                           // parameter name, so RIVULET.cnf becomes RIVULET_cnf.
                           for (char& ch : name) ch = ch == '.' ? '_' : ch;
                           return name;
                         });

// ---- A named pipe where a file should be ------------------------------------------------

// Opening a named pipe for reading waits for a writer that never comes; the program must
// refuse it as not a file instead of hanging.
class PipeInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

TEST_P(PipeInTheWay, EndsOnTheErrorScreenInsteadOfWaiting) {
  const InTheWayCase& c = GetParam();
  Scenario scenario = importAndConfigure();
  TemporaryBbs directory;
  directory.reset(scenario.files);
  std::filesystem::remove(directory.pathOf(c.name));
  // mkfifo fails with EEXIST on a name in use, hence the remove before it. An assertion, because
  // without the pipe the rest would prove nothing.
  ASSERT_EQ(::mkfifo(directory.pathOf(c.name).c_str(), 0600), 0);

  ChildOptions options = optionsFor(scenario, directory);
  ChildResult result = runChild(options);
  // Checked before the exit code and the screen, since a run that had to be ended for overstaying
  // has no meaningful value for either.
  ASSERT_FALSE(result.timedOut) << "still waiting on the pipe " << c.name;
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(endingOf(scenario, result.output), Ending::errorScreen) << result.output;
  EXPECT_TRUE(std::filesystem::is_fifo(directory.pathOf(c.name)));
  // Both rows stop before the first append, so the original alone is expected. A row that gains
  // records would need the expected bytes built up as in the directory test.
  if (std::string(c.name) != "SFMCONF.DAT") {
    EXPECT_EQ(directory.read("SFMCONF.DAT"), scenario.original);
  }
  EXPECT_EQ(directory.read("SFMCONF.TLV"), c.backupMade ? scenario.original : scenario.olderBackup);
}

const InTheWayCase pipeInTheWay[] = {
    {"SFMCONF.DAT", 0, false},
    {"RIVULET", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Fifo, PipeInTheWay, ::testing::ValuesIn(pipeInTheWay),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) ch = ch == '.' ? '_' : ch;
                           return name;
                         });

// ---- The hub list deleted between the two passes -----------------------------------------

TEST(VanishedHubList, EndsOnTheErrorScreenWithTheImportKept) {
  Scenario scenario = importAndConfigure();
  TemporaryBbs directory;
  directory.reset(scenario.files);
  ChildOptions options = optionsFor(scenario, directory);
  // The keys are handed over in two stages below instead of in one piece, so that the deletion can
  // happen between them.
  options.input.clear();
  // Finds the first capital Y, so nothing typed earlier may contain one: the hub name RIVULET has
  // none, and offers are accepted with a small y. The Y itself belongs to the second stage.
  std::size_t cut = scenario.keys.find('Y');  // the configuration question's answer
  // Each record takes 128 bytes, so the file's size tells when the last one has arrived. An
  // original of 384 bytes with three accepted records would give 384 + 384 = 768.
  std::size_t imported = scenario.original->size() + 128 * scenario.accepted.size();
  // The list has to be gone before the Y is typed. Deleted earlier, it could disturb the import;
  // deleted later, the second pass might already have opened it.
  options.stages = {
      {nullptr, nullptr, scenario.keys.substr(0, cut)},
      // The import is over once its last record is in; the program then waits for Y or N.
      {[&] { return directory.read("SFMCONF.DAT").value_or("").size() == imported; },
       [&] { std::filesystem::remove(directory.pathOf("RIVULET")); }, scenario.keys.substr(cut)},
  };
  ChildResult result = runChild(options);
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(endingOf(scenario, result.output), Ending::errorScreen) << result.output;
  std::string expected = *scenario.original;
  for (const std::string& record : scenario.accepted) expected += record;
  EXPECT_EQ(directory.read("SFMCONF.DAT"), expected);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), scenario.original);
  // The work copy made for the import is still there after this ending, and it holds the same
  // bytes as the deleted list.
  EXPECT_EQ(directory.read("TOLVANE.ADD"), scenario.hubBytes);
  // Only a whole configuration file is ever made.
  EXPECT_FALSE(directory.exists("RIVULET.cnf"));
}

// ---- A read-only directory ---------------------------------------------------------------

// The BBS directory seen through a read-only bind mount (root ignores file modes), or
// made read-only by its mode when not root.
class ReadOnlyView {
 public:
  // Success is signalled through path_ alone: each way out that fails leaves it empty, and the
  // caller must test that before using the view.
  explicit ReadOnlyView(const TemporaryBbs& directory) : source_(directory.path()) {
    if (::geteuid() != 0) {
      if (::chmod(source_.c_str(), 0555) == 0) path_ = source_;
      return;
    }
    // The view is a sibling of the source, not a child, so it adds no name to the directory whose
    // listing the test compares.
    view_ = source_ + "-ro";
    std::filesystem::create_directory(view_);
    // Two mount calls are needed because Linux ignores MS_RDONLY when it is given together with
    // the first MS_BIND; the flag takes effect on the bind remount that follows.
    if (::mount(source_.c_str(), view_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      reason_ = std::string("bind mount: ") + std::strerror(errno);
      return;
    }
    // Set before the remount is tried, so that the destructor also unmounts a view that was bound
    // but could not be made read-only.
    mounted_ = true;
    if (::mount(nullptr, view_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      reason_ = std::string("read-only remount: ") + std::strerror(errno);
      return;
    }
    path_ = view_;
  }
  // Undoes the steps in reverse: a directory still used as a mount point cannot be removed, so the
  // unmount comes first. MNT_DETACH lets it succeed even if something still uses the view. The
  // mode is put back last so that the directory's contents can be deleted again.
  ~ReadOnlyView() {
    if (mounted_) ::umount2(view_.c_str(), MNT_DETACH);
    if (!view_.empty()) ::rmdir(view_.c_str());
    ::chmod(source_.c_str(), 0700);
  }
  // Empty when the directory could not be made read-only.
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string source_;
  // Stays empty when not root, as no second directory is made then; the destructor uses that to
  // decide whether there is one to remove.
  std::string view_;
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};

// With a lock file there, read-only as everything else, the run locks and ends on the error
// screen at the first file it must write; without one, none can be made and the run refuses.
struct ReadOnlyCase {
  const char* what;
  bool lockFileThere;
  friend void PrintTo(const ReadOnlyCase& c, std::ostream* out) { *out << c.what; }
};

class ReadOnlyDirectory : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyDirectory, ChangesNothing) {
  const ReadOnlyCase& c = GetParam();
  Scenario scenario = importAndConfigure();
  TemporaryBbs directory;
  directory.reset(scenario.files);
  // An old work copy that cannot be removed must never be read.
  std::string oldList = hubList("OLD", "old", {{"1", "Stale Entry", "9", "STALE"}});
  // This file and the lock file must be written before the view is built, because without root the
  // view takes write permission away from the directory itself.
  directory.write("TOLVANE.ADD", oldList);
  if (c.lockFileThere) directory.write(".quillset.lock", "");
  // Declared after `directory`, so it is destroyed first and gives write permission back while the
  // directory still exists to be cleaned up.
  ReadOnlyView view(directory);
  if (view.path().empty()) {
    // Mounting can be refused even to root, for instance in a container, so this counts as a
    // skipped test and not a failed one.
    GTEST_SKIP() << "cannot make a read-only directory here (" << view.reason() << ")";
  }
  ChildOptions options = optionsFor(scenario, directory);
  // The program works through the view, while the checks below read through `directory`. Under
  // root these are two paths to the same files.
  options.directory = view.path();
  ChildResult result = runChild(options);
  if (c.lockFileThere) {
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(endingOf(scenario, result.output), Ending::errorScreen) << result.output;
  } else {
    EXPECT_EQ(result.code, 1);
    // The refusal comes before a single byte of screen output, and the reason goes to the error
    // stream with exit code 1; the error screen, by contrast, ends with code 0.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "quillset: cannot lock this directory: .quillset.lock cannot be created (Read-only "
              "file system); run quillset as a user who may write this directory\n");
  }
  // This name appears solely in the old work copy, so seeing it on the screen would mean the run
  // had fallen back on that copy instead of the current list.
  EXPECT_EQ(result.output.find("Stale Entry"), std::string::npos);
  EXPECT_EQ(directory.read("SFMCONF.DAT"), scenario.original);
  EXPECT_EQ(directory.read("SFMCONF.TLV"), scenario.olderBackup);
  EXPECT_EQ(directory.read("TOLVANE.ADD"), oldList);
  // Comparing the whole set of names catches a file added, such as a temporary, as well as one
  // removed.
  std::set<std::string> names = {"RIVULET",     "SFMCONF.DAT", "SFMCONF.T01", "SFMCONF.T02",
                                 "SFMCONF.T03", "SFMCONF.TLV", "TOLVANE.ADD"};
  if (c.lockFileThere) names.insert(".quillset.lock");
  EXPECT_EQ(directory.names(), names);
}

INSTANTIATE_TEST_SUITE_P(Lock, ReadOnlyDirectory,
                         ::testing::Values(ReadOnlyCase{"lock_file_there", true},
                                           ReadOnlyCase{"no_lock_file", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- Hostile text in the hub list ---------------------------------------------------------

bool onlyPrintable(const std::string& text) {
  for (char ch : text) {
    // Without the cast, a signed char would make bytes from 0x80 up negative and so less than
    // 0x20: 0x9B would be -101 and be rejected. As 155 it passes here, and validUtf8 judges the
    // high bytes instead. A carriage return counts as a control byte; a newline does not.
    auto byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return false;
  }
  return true;
}

struct HostileCase {
  const char* what;
  std::string hub;
  // One y or n for each offer, then the answer to the configuration question. Cases that end on
  // the error screen may leave some of it unread.
  std::string keys;  // after the hub name
  Ending ending;
  std::vector<std::string> appended;  // the records SFMCONF.DAT gains
  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what; }
};

// Makes the two lines that come before the entries. The host is a parameter so that the length
// cases can stretch that line alone.
std::string header(std::string_view host = "HOST") {
  return std::string(host) + "\r\nTAG\r\n";
}

// String literals are split after some hex escapes because an escape swallows every hex digit that
// follows: "\x9b1m" would be read as one oversized character. The NUL case needs the s suffix, or
// the text would end at its first NUL. Its expected record shows NULs being dropped, while escape
// bytes and broken UTF-8 reach the file unchanged. The host lines mark a boundary: 32766
// characters are read, 32767 end on the error screen.
std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases = {
      {"escape_sequences",
       header() + "1,A\x1b[2J\x1b]0;x\x07Z\x9b"
                  "1m,101,\x1b[31mTAG\r\n",
       "yN",
       Ending::declined,
       {conferenceRecord("A\x1b[2J\x1b]0;x\x07Z\x9b"
                         "1m",
                         "\x1b[31mTAG", 200)}},
      {"nul_bytes",
       header() + "1,Gen\x00"
                  "eral,101,G\x00"
                  "EN\r\n"s,
       "yN",
       Ending::declined,
       {conferenceRecord("General", "GEN", 200)}},
      {"byte_26_mid_line",
       header() + "1,Gen\x1a"
                  "eral,101,GEN\r\n",
       "yN",
       Ending::errorScreen,
       {}},
      {"invalid_utf8",
       header() + "1,\xc3\x28\xff\xfe\xe2\x82,101,\xf0\x28\r\n",
       "yN",
       Ending::declined,
       {conferenceRecord("\xc3\x28\xff\xfe\xe2\x82", "\xf0\x28", 200)}},
      {"host_line_of_32766",
       header(std::string(32766, 'H')) + "1,Chat,101,CHAT\r\n",
       "yN",
       Ending::declined,
       {conferenceRecord("Chat", "CHAT", 200)}},
      {"host_line_of_32767",
       header(std::string(32767, 'H')) + "1,Chat,101,CHAT\r\n",
       "yN",
       Ending::errorScreen,
       {}},
      // Read whole, then too long for a record: nothing of it is written.
      {"name_of_32766",
       header() + "1," + std::string(32766, 'N') + ",101,LONG\r\n",
       "yN",
       Ending::errorScreen,
       {}},
      {"name_of_32767",
       header() + "1," + std::string(32767, 'N') + ",101,LONG\r\n",
       "yN",
       Ending::errorScreen,
       {}},
  };
  // Every byte value in a name, control bytes included.
  std::string everyByte;
  // Starts at 1 to leave out NUL, which has its own case, and skips five more values, leaving 250
  // bytes. Comma, carriage return and newline would split the entry, and byte 26 ends on the error
  // screen as shown above.
  for (int b = 1; b < 256; ++b) {
    if (b != ',' && b != '\r' && b != '\x1a' && b != '\n' && b != '"')
      everyByte += static_cast<char>(b);
  }
  // The offer is declined, so this case tests how the name is displayed and expects SFMCONF.DAT to
  // stay unchanged.
  cases.push_back(
      {"every_byte", header() + "1," + everyByte + ",101,ALL\r\n", "nN", Ending::declined, {}});
  return cases;
}

class HostileText : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileText, EndsAsTheReadingRulesSayWithNoControlByteShown) {
  const HostileCase& c = GetParam();
  Scenario scenario = importOnly();
  // The hub bytes, the files and the keys are replaced together because the helpers read them from
  // the scenario. Its `accepted` list still describes the old hub, so the expected records come
  // from the case instead.
  scenario.hubBytes = c.hub;
  scenario.files = {{"SFMCONF.DAT", *scenario.original}, {"RIVULET", c.hub}};
  scenario.keys = "RIVULET\r" + c.keys;
  TemporaryBbs directory;
  directory.reset(scenario.files);
  ChildResult result = runChild(optionsFor(scenario, directory));
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.code, 0);
  // The message is cut to 2,000 bytes, since names and host lines of over 32,000 characters could
  // otherwise flood the report.
  EXPECT_EQ(endingOf(scenario, result.output), c.ending) << result.output.substr(0, 2000);
  EXPECT_TRUE(onlyPrintable(result.output));
  // Complements the check above, which lets high bytes through. A raw 0xC3 followed by 0x28 passes
  // there but is not valid UTF-8, so the program must show such names in another form than it
  // stores them.
  EXPECT_TRUE(validUtf8(result.output));
  std::string expected = *scenario.original;
  for (const std::string& record : c.appended) expected += record;
  EXPECT_EQ(directory.read("SFMCONF.DAT"), expected);
}

INSTANTIATE_TEST_SUITE_P(Hub, HostileText, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(HostileText, HundredThousandEntriesAreAllOffered) {
  std::vector<HubEntry> entries;
  std::string keys;
  std::vector<std::string> accepted;
  for (int i = 0; i < 100000; ++i) {
    entries.push_back({"1", "Conference " + std::to_string(i), std::to_string(i), "T"});
    // Accepts entries 9999, 19999 and so on up to 99999, ten in all. As the last entry is among
    // them, the run must reach the very end of the list to pass.
    bool take = i % 10000 == 9999;
    // Exactly one key for each entry: if an offer were skipped or repeated, the later answers
    // would shift and the wrong conferences would be appended.
    keys += take ? 'y' : 'n';
    if (take) accepted.push_back(conferenceRecord("Conference " + std::to_string(i), "T", 200));
  }
  Scenario scenario = importOnly();
  scenario.hubBytes = hubList("BIG", "big hub", entries);
  // Starting from an empty SFMCONF.DAT, the file must end up as just the ten accepted records,
  // 1,280 bytes.
  scenario.files = {{"SFMCONF.DAT", ""}, {"RIVULET", scenario.hubBytes}};
  scenario.keys = "RIVULET\r" + keys + "N";
  TemporaryBbs directory;
  directory.reset(scenario.files);
  ChildResult result = runChild(optionsFor(scenario, directory));
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(endingOf(scenario, result.output), Ending::declined);
  std::string expected;
  for (const std::string& record : accepted) expected += record;
  EXPECT_EQ(directory.read("SFMCONF.DAT"), expected);
}

}  // namespace
}  // namespace quillset::test
