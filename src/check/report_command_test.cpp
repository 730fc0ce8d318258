/*
 * Runs the reports on real files in a temporary directory and compares the exit status and the two
 * output streams with what is expected. The fixture's run parses arguments as the program does and
 * returns an Outcome, while snapshot captures the directory so that two snapshots can show that
 * nothing changed. Short verdicts sit in a table that one parameterised test works through. The
 * later tests need special surroundings, such as a read-only directory or a huge sparse file; they
 * skip where the system refuses these, or put permissions and user back afterwards.
 */
#include "check/report_command.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "failure/run_failure.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

// Five records of 128 bytes, 640 in all, so the first offer is numbered 6. The names are chosen to
// meet the offers of the list: "General Chat" is found in #2 and also inside the longer name of
// #4, and the comma in #5 makes a name that the search does not match.
const std::string fiveRecords = test::conferenceRecord("Main Board", "MAIN", 10) +
                                test::conferenceRecord("General Chat", "CHAT", 20) +
                                test::conferenceRecord("Programmers Corner", "CODING", 30) +
                                test::conferenceRecord("General Chat Archive", "CHATARC", 50) +
                                test::conferenceRecord("SYSOPS, ONLY", "SYSOPS", 250);

// The two streams are kept apart, because TSV reports put the table on one and the messages on the
// other.
struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

class ReportCommand : public ::testing::Test {
 protected:
  // The report the arguments ask for, read by the program's own option parser.
  Outcome run(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed = parseCommandLine(arguments);
    // An expectation and not an assertion, as run returns a value and gtest's fatal assertions
    // work only in void functions. A parse error fails the test, but the report is still made.
    EXPECT_EQ(parsed.error, "");
    std::ostringstream out;
    std::ostringstream errors;
    int status = runReport(parsed.commandLine.report, BbsDirectory(directory_.path()),
                           GlyphMode::utf8, out, errors);
    return {status, out.str(), errors.str()};
  }
  // Maps each name in the directory to its bytes, so a created, removed, renamed or changed file
  // makes two snapshots differ. An entry that cannot be read as a file gets a marker, and what
  // lies inside a subdirectory is not looked at.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
      std::string name = entry.path().filename().string();
      files[name] = directory_.read(name).value_or("<not a file>");
    }
    return files;
  }
  test::TemporaryBbs directory_;
};

TEST_F(ReportCommand, CheckShowsEveryOfferAndWhatTheBbsAlreadyCarries) {
  // Stored in capitals and asked for as "rivulet" in the first run, so the test also covers
  // finding a file by another spelling.
  directory_.write("RIVULET", test::rivuletList);
  directory_.write("SFMCONF.DAT", fiveRecords);
  Outcome text = run({"--check", "rivulet"});
  EXPECT_EQ(text.status, 0) << text.errors;
  EXPECT_NE(text.out.find("Host tag:         Riverbank BBS, hub node\n"), std::string::npos);
  EXPECT_NE(
      text.out.find("     6  General Chat        GENERAL  200       101     already conferences "
                    "#2, #4\n"),
      std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("     7  Sysops, Only        SYSOPS   asks      102\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("ends on the closing screen"), std::string::npos);

  Outcome tsv = run({"--format=tsv", "--check", "RIVULET"});
  EXPECT_EQ(tsv.status, 0);
  // The whole table is compared, so a change to a column, its order or a separator shows up here.
  // Several matches are joined by a comma, as in 2,4, several warnings by a bar, and an offer with
  // neither keeps its empty fields.
  EXPECT_EQ(tsv.out,
            "conference\tname\tname_cut\ttag\ttag_cut\tsecurity\thub_id\talready\twarnings\n"
            "6\tGeneral Chat\tno\tGENERAL\tno\t200\t101\t2,4\t"
            "#4 \"General Chat Archive\" will get CONF= 4,101 for \"General Chat\"\n"
            "7\tSysops, Only\tno\tSYSOPS\tno\tasks\t102\t\t"
            "SFMCONF.DAT has #5 \"SYSOPS, ONLY\", which the search will not match | #5 \"SYSOPS, "
            "ONLY\" has this entry's tag SYSOPS: if the hub renamed it, answer n\n"
            "8\tProgrammers Corner\tno\tCODING\tno\t200\t103\t3\t\n");
  EXPECT_EQ(tsv.errors, "");
}

// One directory, one command line and one piece of text that must appear. Only a fragment is
// compared, so wording elsewhere in the report can change without touching the table.
struct ReportCase {
  const char* what;
  std::map<std::string, std::string> files;  // "<dir>" makes a directory
  std::vector<std::string> arguments;
  int status;
  const char* shown;  // on standard output or standard error
  // Lets gtest name a failing case by its label instead of dumping the bytes of the structure.
  friend void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.what; }
};

// Inherits the fixture for its directory and run, and takes the case from the parameter.
class Verdicts : public ReportCommand, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(Verdicts, FollowTheRunThatAcceptsEverything) {
  const ReportCase& c = GetParam();
  for (const auto& [name, bytes] : c.files) {
    if (bytes == "<dir>") {
      std::filesystem::create_directory(directory_.pathOf(name));
    } else {
      directory_.write(name, bytes);
    }
  }
  Outcome outcome = run(c.arguments);
  EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.errors;
  // The streams are joined, so a case alone does not pin which of them carried the text. The TSV
  // cases tell by their "quillset: " prefix, which the messages on the error stream bear.
  EXPECT_NE((outcome.out + outcome.errors).find(c.shown), std::string::npos)
      << outcome.out << outcome.errors;
}

// With no carriage return in it, the whole file is taken as one header line. It has 8 + 100 * 27 =
// 2708 bytes, the count that the report shows after the shortened text; a change to the lines here
// changes that number.
std::string lfOnlyList() {
  std::string list = "RIVULET\n";
  for (int i = 0; i < 100; ++i) list += "1,General Chat,101,GENERAL\n";
  return list;
}

// The sizes in the expected texts follow from fiveRecords: 640 + 3 bytes give the 643 of
// partial_records, and 37 or 1 added bytes give the tails of the listings. A missing conference
// file passes in both reports, while a directory in its place fails in both.
const ReportCase verdicts[] = {
    {"no_conference_file_is_a_note",
     {{"RIVULET", test::rivuletList}},
     {"--check", "RIVULET"},
     0,
     "Note: there is no SFMCONF.DAT: a run creates it empty"},
    {"no_such_hub",
     {{"SFMCONF.DAT", fiveRecords}},
     {"--check", "RIVULX"},
     1,
     "there is no hub list named RIVULX"},
    {"hub_is_a_directory",
     {{"RIVULET", "<dir>"}},
     {"--check", "RIVULET"},
     1,
     "RIVULET is a directory, not a hub list"},
    {"hub_names_no_file", {}, {"--check", "a/b"}, 1, "\"a/b\" names no file"},
    {"hub_is_the_work_copy",
     {{"TOLVANE.ADD", test::rivuletList}},
     {"--check", "tolvane.add"},
     1,
     "tolvane.add is the work copy, which a run removes before it copies the hub list"},
    {"broken_list",
     {{"RIVULET", test::rivuletList + "\r\n"}},
     {"--check", "RIVULET"},
     1,
     "entry 4, item 2 (name), line 10, byte offset 137: \"Input past end\": blank lines"},
    {"lf_header_shown_by_its_start",
     {{"RIVULET", lfOnlyList()}},
     {"--check", "RIVULET"},
     1,
     "Host system name: RIVULET\u25D91,General Chat,101,GENERAL\u25D91,General Chat,101,GENERA"
     " ... (2708 bytes)\n"},
    {"header_shown_as_far_as_read",
     {{"RIVULET", "RIVULET\r\n"}},
     {"--check", "RIVULET"},
     1,
     "Host system name: RIVULET\nSFMCONF.DAT:"},
    {"partial_records",
     {{"RIVULET", test::rivuletList}, {"SFMCONF.DAT", fiveRecords + "abc"}},
     {"--check", "RIVULET"},
     1,
     "SFMCONF.DAT has 643 bytes, not a whole number of 128-byte records (5 records and 3 bytes "
     "more)"},
    {"conference_file_is_a_directory",
     {{"RIVULET", test::rivuletList}, {"SFMCONF.DAT", "<dir>"}},
     {"--check", "RIVULET"},
     1,
     "SFMCONF.DAT is a directory, not a conference file"},
    {"backup_is_a_directory",
     {{"RIVULET", test::rivuletList}, {"SFMCONF.DAT", fiveRecords}, {"sfmconf.tlv", "<dir>"}},
     {"--check", "RIVULET"},
     1,
     "sfmconf.tlv is a directory, which the run cannot replace or remove"},
    {"cnf_is_a_directory",
     {{"RIVULET", test::rivuletList}, {"RIVULET.cnf", "<dir>"}},
     {"--check", "RIVULET"},
     1,
     "RIVULET.cnf is a directory"},
    {"tsv_problems_on_standard_error",
     {{"RIVULET", test::rivuletList + "\r\n"}},
     {"--check", "RIVULET", "--format=tsv"},
     1,
     "quillset: entry 4, item 2 (name)"},
    {"list_of_whole_records",
     {{"SFMCONF.DAT", fiveRecords}},
     {"--list"},
     0,
     "     5  SYSOPS, ONLY          SYSOPS        250   250        12        6\n"},
    {"list_with_a_tail",
     {{"SFMCONF.DAT", fiveRecords + std::string(37, 'x')}},
     {"--list"},
     1,
     "a tail of 37 bytes after record 5 is not a whole record"},
    {"list_tsv_tail_on_standard_error",
     {{"SFMCONF.DAT", fiveRecords + "x"}},
     {"--list", "--format=tsv"},
     1,
     "quillset: SFMCONF.DAT: a tail of 1 bytes"},
    {"list_of_no_file", {}, {"--list"}, 0, "There is no SFMCONF.DAT"},
    {"list_of_a_directory",
     {{"SFMCONF.DAT", "<dir>"}},
     {"--list"},
     1,
     "SFMCONF.DAT is a directory"},
};

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Verdicts, ::testing::ValuesIn(verdicts),
                         [](const auto& info) { return std::string(info.param.what); });

// Damages two bytes of a good record. The length byte is listed as stored, 60, while the name
// shown stops at the end of its field. The copy of the security level becomes 20 + 1 * 256 = 276,
// and the level itself stays 20.
TEST_F(ReportCommand, ListsTheStoredTagAndMarksALengthByteClaimingMore) {
  std::string tsvRecord = test::conferenceRecord("Chat", "CHAT", 20);
  tsvRecord[3] = 60;  // claims more than the field holds
  tsvRecord[65] = 1;  // the copy's high byte
  directory_.write("SFMCONF.DAT", tsvRecord);
  Outcome tsv = run({"--list", "--format=tsv"});
  EXPECT_EQ(tsv.status, 0);
  EXPECT_EQ(tsv.out,
            "conference\tname\ttag\tsecurity\tsecurity_copy\tname_length\ttag_length\n"
            "1\tChat...................................\tCHAT\t20\t276\t60\t4\n");
  // The text form has no room for the reason and marks such a name with an asterisk.
  Outcome text = run({"--list"});
  EXPECT_NE(text.out.find("Chat...................................*"), std::string::npos)
      << text.out;
}

TEST_F(ReportCommand, NoByteOfAFileReachesTheTerminalAsAControlByte) {
  // Escape, bell and tab must come out as the visible glyphs of code page 437, which the last
  // expectation looks for: a left arrow, a bullet and a circle.
  std::string hostile = "\x1B[2J\x07\tbell";
  directory_.write("HUB",
                   hostile + "\r\n" + hostile + "\r\n1," + hostile + ",1," + hostile + "\r\n");
  // The extra byte leaves a tail after the record, so the message about it is covered by the loop
  // too.
  directory_.write("SFMCONF.DAT", test::conferenceRecord(hostile, "\x1B]0;x\x07", 10) + "\x1B");
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--check", "HUB"},
                                             {"--check", "HUB", "--format=tsv"},
                                             {"--list"},
                                             {"--list", "--format=tsv"}}) {
    Outcome outcome = run(arguments);
    const bool tsv = arguments.back() == "--format=tsv";
    for (char c : outcome.out + outcome.errors) {
      // Where char is signed, the bytes of a UTF-8 glyph are negative and would fail the
      // comparison with 0x20 without this cast.
      auto byte = static_cast<unsigned char>(c);
      // A tab is let through only in TSV, where it separates the columns; a tab from a file must
      // have become a glyph in both formats.
      EXPECT_TRUE(byte >= 0x20 || c == '\n' || (c == '\t' && tsv))
          << "byte " << int(byte) << " in " << arguments[0];
    }
    EXPECT_NE(outcome.out.find("\u2190[2J\u2022\u25CBbell"), std::string::npos) << outcome.out;
  }
}

TEST_F(ReportCommand, WritesNothingAnywhere) {
  directory_.write("RIVULET", test::rivuletList);
  directory_.write("SFMCONF.DAT", fiveRecords + "ab");
  // A run removes its old work copy first, so this file would be gone if a check did any of the
  // run's work.
  directory_.write("TOLVANE.ADD", "old work copy");
  auto before = snapshot();
  run({"--check", "RIVULET"});
  // A check that ends on a missing hub list must leave the directory alone as well.
  run({"--check", "NOSUCH"});
  run({"--list"});
  run({"--list", "--format=tsv"});
  EXPECT_EQ(snapshot(), before);
}

// The directory as a process sees it that may not write there: a read-only bind mount when
// root (who may write anything else), the directory's write permission taken away otherwise.
class ReadOnlyView {
 public:
  // Leaves path_ empty if the view cannot be made, and the test must look at that before using it.
  explicit ReadOnlyView(const std::string& source) : source_(source) {
    if (::geteuid() != 0) {
      // Mode 0555 keeps reading and searching, so files can still be found and opened.
      if (::chmod(source_.c_str(), 0555) == 0) path_ = source_;
      return;
    }
    view_ = source_ + "-ro";
    std::filesystem::create_directory(view_);
    // Two steps are needed, since a bind mount takes over the flags of its source and ignores
    // MS_RDONLY; only the remount makes the view read-only.
    if (::mount(source_.c_str(), view_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    // Set before the remount, so the destructor detaches the view even if that second step fails.
    mounted_ = true;
    if (::mount(nullptr, view_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
      path_ = view_;
    }
  }
  // Unmounts before removing the mount point. rmdir takes only an empty directory, so if the view
  // were still mounted the files of the source would survive. The mode is restored last, so that
  // the temporary directory can be emptied again.
  ~ReadOnlyView() {
    if (mounted_) ::umount2(view_.c_str(), MNT_DETACH);
    if (!view_.empty()) ::rmdir(view_.c_str());
    ::chmod(source_.c_str(), 0700);
  }
  // A copy would unmount and remove the same view a second time.
  ReadOnlyView(const ReadOnlyView&) = delete;
  ReadOnlyView& operator=(const ReadOnlyView&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string source_;
  std::string view_;
  std::string path_;
  bool mounted_ = false;
};

// A sparse SFMCONF.DAT too long for the run's counter: both reports decide from its length,
// without reading it, as the run ends with "Overflow".
TEST_F(ReportCommand, ReportsOverflowForMoreRecordsThanTheRunCounts) {
  directory_.write("RIVULET", test::rivuletList);
  directory_.write("SFMCONF.DAT", "");
  // The limit is 2,147,483,646, so the first value is the smallest count that overflows. The
  // second is one more than a signed 32-bit number holds and would show up as negative if it were
  // narrowed.
  for (std::uint64_t records : {std::uint64_t{2147483647}, std::uint64_t{1} << 31}) {
    std::error_code error;
    // Sets a length of about 256 GiB without writing data. A file system that cannot do this gives
    // an error, and the test is skipped.
    std::filesystem::resize_file(directory_.pathOf("SFMCONF.DAT"), records * 128, error);
    if (error) GTEST_SKIP() << "no sparse file of " << records << " records: " << error.message();
    Outcome check = run({"--check", "RIVULET"});
    EXPECT_EQ(check.status, 1) << records;
    EXPECT_NE(
        check.out.find("SFMCONF.DAT holds " +
                       std::string(records == 2147483647u ? "2,147,483,647" : "2,147,483,648") +
                       " records, more than the run's counter can count (2,147,483,646 at "
                       "most): \"Overflow\""),
        std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("General Chat"), std::string::npos) << "nothing is offered";
    // A wrapped record number would begin with these characters.
    EXPECT_EQ(check.out.find("-2147"), std::string::npos) << check.out;
    Outcome list = run({"--list"});
    EXPECT_EQ(list.status, 1) << records;
    // Compared whole, to show that the heading and the message are there and no row stands between
    // them.
    EXPECT_EQ(list.out, "SFMCONF.DAT: " + std::to_string(records) +
                            " records of 128 bytes\n\n  Conf  Name  Tag  Security  Copy  Name len  "
                            "Tag len\n\nmore records than the "
                            "run's counter can count (2147483646 at most): the run ends on the "
                            "error screen with \"Overflow\"\n");
  }
}

// What stands in the lock's place decides before anything else; the check makes nothing.
TEST_F(ReportCommand, CheckTellsWhenARunIsRefusedAtTheLock) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as none of the lambdas below captures anything.
    void (*make)(const std::filesystem::path& lock);
    const char* refusal;  // empty: no refusal
  };
  const Case cases[] = {
      {"no lock file yet", [](const std::filesystem::path&) {}, ""},
      {"a lock file", [](const std::filesystem::path& lock) { std::ofstream{lock}; }, ""},
      {"a directory",
       [](const std::filesystem::path& lock) { std::filesystem::create_directory(lock); },
       ".quillset.lock is a directory; remove it"},
      {"a dangling symlink",
       [](const std::filesystem::path& lock) {
         // The target does not exist, so a check that created a file through the link would leave
         // "made-here" behind, and the snapshots would differ.
         std::filesystem::create_symlink("made-here", lock);
       },
       ".quillset.lock is a symbolic link; remove it"},
      {"a FIFO", [](const std::filesystem::path& lock) { ::mkfifo(lock.c_str(), 0600); },
       ".quillset.lock is not a regular file; remove it"},
  };
  for (const Case& c : cases) {
    // Clears what the previous case put there, be it a file, a directory, a link or a FIFO.
    std::filesystem::remove_all(std::filesystem::path(directory_.path()) / ".quillset.lock");
    directory_.write("RIVULET", test::rivuletList);
    directory_.write("SFMCONF.DAT", fiveRecords);
    c.make(std::filesystem::path(directory_.path()) / ".quillset.lock");
    // Taken after the case has placed its entry, so only what the two reports do can make a
    // difference.
    const auto before = snapshot();
    Outcome text = run({"--check", "RIVULET"});
    Outcome tsv = run({"--check", "RIVULET", "--format", "tsv"});
    EXPECT_EQ(snapshot(), before) << c.what;
    // Covers both a missing lock file and an ordinary one left lying there: its mere presence
    // refuses nothing.
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(text.status, 0) << c.what << "\n" << text.out;
      EXPECT_EQ(text.out.find("refused"), std::string::npos) << c.what;
      continue;
    }
    EXPECT_EQ(text.status, 1) << c.what;
    EXPECT_NE(text.out.find(std::string("A run would be refused before it starts:\n  cannot lock "
                                        "this directory: ") +
                            c.refusal + "\n"),
              std::string::npos)
        << c.what << "\n"
        << text.out;
    EXPECT_EQ(tsv.status, 1) << c.what;
    EXPECT_NE(tsv.errors.find(c.refusal), std::string::npos) << c.what << "\n" << tsv.errors;
  }
}

// Every run must write its work copy, so the check cannot pass in such a directory.
TEST_F(ReportCommand, ADirectoryTheRunCannotWriteEndsOnTheErrorScreen) {
  directory_.write("RIVULET", test::rivuletList);
  directory_.write("SFMCONF.DAT", fiveRecords);
  // Made after the files are written, because from here on the directory may refuse writing.
  ReadOnlyView view(directory_.path());
  if (view.path().empty()) GTEST_SKIP() << "cannot make a read-only directory here";
  std::ostringstream out;
  std::ostringstream errors;
  // Calls runReport directly, since the fixture's run would look at the temporary directory and
  // not at the view.
  int status = runReport({ReportRequest::Report::check, "RIVULET"}, BbsDirectory(view.path()),
                         GlyphMode::utf8, out, errors);
  EXPECT_EQ(status, 1) << out.str();
  EXPECT_NE(out.str().find("\n  the directory cannot be written: "), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\n  SFMCONF.DAT cannot be written: "), std::string::npos) << out.str();
  // With no lock file there and none to be made, a run does not even start.
  EXPECT_NE(out.str().find("\n  cannot lock this directory: .quillset.lock cannot be created ("),
            std::string::npos)
      << out.str();
  // The rest of the report is still made.
  EXPECT_NE(out.str().find("already conferences #2, #4"), std::string::npos) << out.str();
}

// Where the directory cannot be listed, a name spelled otherwise than on disk cannot be
// matched, so neither the run nor the check can tell which file it means.
TEST_F(ReportCommand, ADirectoryThatCannotBeListedGivesNoReport) {
  constexpr uid_t nobody = 65534;
  directory_.write("RIVULET", test::rivuletList);
  directory_.write("SFMCONF.DAT", fiveRecords);
  // Root is not held back by permission bits, so the test has to become another user for the
  // reports. The files and the directory, named by the empty string, are handed to that user
  // first.
  const bool root = ::geteuid() == 0;
  if (root) {
    for (const char* name : {"", "RIVULET", "SFMCONF.DAT"}) {
      ASSERT_EQ(::chown(directory_.pathOf(name).c_str(), nobody, nobody), 0);
    }
  }
  // Mode 0311 lets the owner enter the directory and open a name that is already known, but not
  // read the list of names.
  ASSERT_EQ(::chmod(directory_.path().c_str(), 0311), 0);
  if (root) {
    // The saved user ID stays 0, which is what allows the way back to root after the two reports.
    ASSERT_EQ(::setresuid(nobody, nobody, 0), 0);
  }
  Outcome outcome = run({"--check", "rivulet"});
  Outcome exact = run({"--list"});
  if (root) {
    // Comes before the expectations, so that a failing one cannot leave the process running as the
    // other user.
    ASSERT_EQ(::setresuid(0, 0, 0), 0);
  }
  ::chmod(directory_.path().c_str(), 0700);
  EXPECT_EQ(outcome.status, 2) << outcome.out << outcome.errors;
  // Position 0 is required: the message must open the error stream, with nothing reported ahead of
  // it.
  EXPECT_EQ(outcome.errors.find("quillset: no report: looking for rivulet: "), 0u)
      << outcome.errors;
  // Exact spellings need no listing.
  EXPECT_EQ(exact.status, 0) << exact.errors;
  EXPECT_NE(exact.out.find("SFMCONF.DAT: 5 records"), std::string::npos);
}

}  // namespace
}  // namespace quillset
