/*
 * Checks the .cnf writer at two levels: single pieces (header, CONF= line, trailer) against
 * literal bytes, and whole runs over files in a temporary directory. WriterRun drives the whole
 * runs through open, header, search and trailer in the order the writer needs, and turns a failure
 * into its message. The expected texts are spelled out here instead of being built from the
 * writer's keys, so a changed key or a moved line shows up as a difference. The worked example's
 * records, list and answers are shared by several tests.
 */
#include "cnf/cnf_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "cnf/cnf_test_support.h"
#include "failure/run_failure.h"

namespace quillset {

namespace {

using test::crlfLines;
using test::TemporaryBbs;

// --- the lines -----------------------------------------------------------------------------

CnfAnswers workedAnswers() {
  // The values differ from one another, so two swapped fields change the expected header.
  CnfAnswers a;
  a.workDir = "C:\\JNET\\WORK";
  a.sfPath = "C:\\SF";
  a.qwkPath = "C:\\JNET\\IN";
  a.repPath = "C:\\JNET\\OUT";
  a.sysopName = "Pat Sample";
  a.bbsPhone = "555-123-4567";
  a.bbsName = "Sample Board";
  a.bbsNode = "1";
  a.bbsLocation = "Anytown";
  return a;
}

// These are the fourteen header lines for workedAnswers and the RIVULET list. ORGTAG puts the
// board's name before its phone and has two blanks between node and location.
const std::string workedHeaderLines = crlfLines({
    "; This CNF file was created with QUILLSET v1.0 for TOLVANE",
    "WORKDIR=C:\\JNET\\WORK",
    "SFPATH=C:\\SF",
    "QWKPATH=C:\\JNET\\IN",
    "REPPATH=C:\\JNET\\OUT",
    "PACK=PKZIP -A",
    "UNPACK=PKUNZIP -O",
    "HOSTSYSN=RIVULET",
    "SYSOP=Pat Sample",
    "HOSTTAG=TOLVANE \xFE Riverbank BBS, hub node",
    "ORGTAG=TOLVANE \xFE Sample Board 555-123-4567 \xFE 1  Anytown",
    ";",
    "; Please note that QUILLSET does not make sure that the information you",
    "; entered is correct. It just presumes that everything is correct.",
});

const std::string trailerLines = crlfLines({"EXPORTRO=ALL", "REPORT=JNET.LOG", "ANSI=ALL"});

// Gives the 128 bytes from 0x80 to 0xFF. The counter is an int because a char could not reach 256
// to end the loop.
std::string highBytes() {
  std::string bytes;
  for (int b = 128; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

struct HeaderCase {
  const char* what;
  CnfAnswers answers;
  std::string hubHeader;  // the list's first two lines
  std::string expected;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside HeaderCase. A failing
// case is then printed by its label, not as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
  *out << c.what;
}

class HeaderLines : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLines, AreTheFourteenLinesInOrder) {
  const HeaderCase& c = GetParam();
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  // The list comes from memory with one entry added after the header, which gives the last check
  // of the test something to read. Only the .cnf touches the disk.
  HubListFile list(std::make_unique<StringByteSource>(c.hubHeader + "1,A,101,T\r\n"), "HUB");
  CnfFile file = openCnfFile(bbs, "HUB.cnf");

  writeCnfHeader(file, list, c.answers);
  // Closed before the read, so the comparison sees the finished file.
  file.close();

  EXPECT_EQ(dir.read("HUB.cnf"), c.expected);
  // The list stands at its first entry.
  EXPECT_EQ(list.readItem(), "1");
}

// Answers that a quoting or trimming writer would alter: 255 characters, commas, quotes, outer
// blanks, high bytes. The node is the same byte as the separator, and the one-blank location makes
// three blanks at the end of ORGTAG, two of them from the writer.
CnfAnswers oddAnswers() {
  CnfAnswers a;
  a.workDir = std::string(255, 'w');
  a.sfPath = "  a, \"quoted\" , b  ";
  a.qwkPath = highBytes();
  a.repPath = "";
  a.sysopName = "O'Brien, \"Pat\"";
  a.bbsPhone = "\"555\"";
  a.bbsName = "B,B";
  a.bbsNode = "\xFE";
  a.bbsLocation = " ";
  return a;
}

// The three cases show that an empty answer still gets its line, and that bytes pass through
// unchanged. The odd host name holds a comma and quotes, so it also shows that header lines are
// taken whole and not split into fields as entries are.
INSTANTIATE_TEST_SUITE_P(
    Answers, HeaderLines,
    ::testing::Values(
        HeaderCase{"worked example", workedAnswers(),
                   crlfLines({"RIVULET", "Riverbank BBS, hub node"}), workedHeaderLines},
        HeaderCase{"empty answers", CnfAnswers{}, crlfLines({"H", ""}),
                   crlfLines({
                       "; This CNF file was created with QUILLSET v1.0 for TOLVANE",
                       "WORKDIR=",
                       "SFPATH=",
                       "QWKPATH=",
                       "REPPATH=",
                       "PACK=PKZIP -A",
                       "UNPACK=PKUNZIP -O",
                       "HOSTSYSN=H",
                       "SYSOP=",
                       "HOSTTAG=TOLVANE \xFE ",
                       // The literal, two blanks, the square and three blanks.
                       "ORGTAG=TOLVANE \xFE "
                       "  "
                       "\xFE"
                       "   ",
                       ";",
                       "; Please note that QUILLSET does not make sure that the information you",
                       "; entered is correct. It just presumes that everything is correct.",
                   })},
        HeaderCase{"long answers and odd bytes", oddAnswers(),
                   crlfLines({" \t\"Host\", 2 ", "\x80\xFF tag"}),
                   crlfLines({
                       "; This CNF file was created with QUILLSET v1.0 for TOLVANE",
                       "WORKDIR=" + std::string(255, 'w'),
                       "SFPATH=  a, \"quoted\" , b  ",
                       "QWKPATH=" + highBytes(),
                       "REPPATH=",
                       "PACK=PKZIP -A",
                       "UNPACK=PKUNZIP -O",
                       "HOSTSYSN= \t\"Host\", 2 ",
                       "SYSOP=O'Brien, \"Pat\"",
                       "HOSTTAG=TOLVANE \xFE \x80\xFF tag",
                       "ORGTAG=TOLVANE \xFE B,B \"555\" \xFE \xFE   ",
                       ";",
                       "; Please note that QUILLSET does not make sure that the information you",
                       "; entered is correct. It just presumes that everything is correct.",
                   })}),
    [](const auto& info) { return test::caseName(info.param.what); });

// The id is copied as it stands, quotes and commas included, and may be empty. The two extremes
// check that the widest numbers keep all their digits: INT32_MIN fills the sign place with its
// minus.
TEST(ConfLine, NumberWithItsSignPlaceThenCommaAndId) {
  struct {
    std::int32_t counter;
    std::string id;
    std::string expected;
  } cases[] = {
      {7, "113", "CONF= 7,113\r\n"},
      {1, "", "CONF= 1,\r\n"},
      {10, "\"1, 2\" x", "CONF= 10,\"1, 2\" x\r\n"},
      {INT32_MAX, "9", "CONF= 2147483647,9\r\n"},
      {-5, "9", "CONF=-5,9\r\n"},
      {INT32_MIN, "9", "CONF=-2147483648,9\r\n"},
  };
  // The cases share one file, so the comparison also covers their order and would show a stray
  // byte between lines.
  TemporaryBbs dir;
  BbsDirectory bbs(dir.path());
  std::string expected;
  CnfFile file = openCnfFile(bbs, "x.cnf");
  for (const auto& c : cases) {
    writeConfLine(file, c.counter, c.id);
    expected += c.expected;
  }
  file.close();
  EXPECT_EQ(dir.read("x.cnf"), expected);
}

// --- the whole writer over real files ------------------------------------------------------

const std::string fiveRecords = test::conferenceRecord("Main Board", "MAIN", 200, '\0') +
                                test::conferenceRecord("General Chat", "GENERAL") +
                                test::conferenceRecord("Programmers Corner", "CODING") +
                                test::conferenceRecord("General Chat Archive", "GENARC") +
                                test::conferenceRecord("SYSOPS, ONLY", "SYSOPS");

// The configuration phase after the questions, as the run drives it; a failure closes what
// is open, as the error trap does.
struct WriterRun {
  explicit WriterRun(const TemporaryBbs& dir) : bbs(dir.path()) {}

  // Gives an empty string after a normal run and the failure's message otherwise, so a test can
  // check either outcome with one comparison.
  std::string run(std::string_view hubName, const CnfAnswers& answers) {
    try {
      openCnfFiles(bbs, hubName, file3, file4);
      writeCnfHeader(*file3, *file4, answers);
      searchHubConferences(
          state, *file4, *file3, file1,
          [&] {
            // The search calls this after it has cleared the screen and printed the entry's name,
            // but before the pass's first step. onOpen therefore sees the screen as each pass
            // begins.
            ++opens;
            if (onOpen) onOpen();
            // The lower-case name still finds the SFMCONF.DAT that the tests write: the lookup
            // does not depend on case.
            return openConferenceFile(bbs, "sfmconf.dat", false);
          },
          screen);
      writeCnfTrailer(file3, file1, file4);
    } catch (const RunFailure& failure) {
      // A failure can come before some slots are filled, so each is tested. The .cnf is closed
      // without a commit, which is what leaves the earlier file standing.
      if (file1) file1->close();
      if (file3) file3->close();
      if (file4) file4->close();
      return failure.message();
    }
    return {};
  }

  BbsDirectory bbs;
  TextScreen screen;
  ScanState state;
  std::optional<ConferenceFile> file1;
  std::optional<CnfFile> file3;
  std::optional<HubListFile> file4;
  int opens = 0;
  // May stay empty; the opener tests it first, since calling an empty std::function throws.
  std::function<void()> onOpen;
};

// General Chat (101) is found in records 2 and 4 and Programmers Corner (103) in record 3. Sysops,
// Only (102) gives no line because its record is in capitals. With 14 header and 3 closing lines
// that makes 20.
const std::string workedCnf =
    workedHeaderLines + crlfLines({"CONF= 2,101", "CONF= 4,101", "CONF= 3,103"}) + trailerLines;

// rowText gives the full width of a row, so expected text needs its trailing blanks.
std::string padded(std::string text) {
  text.resize(TextScreen::columns, ' ');
  return text;
}

TEST(WorkedExample, WritesTheTwentyLinesAndLeavesTheLastSearchOnScreen) {
  TemporaryBbs dir;
  dir.write("SFMCONF.DAT", fiveRecords);
  dir.write("RIVULET", test::rivuletList);
  // An earlier file whose name differs only in case must count as the same file: it becomes the
  // .bak under its old spelling, and the new file takes the spelling of the hub name.
  dir.write("rivulet.cnf", "OLD=1\r\n");
  WriterRun writer(dir);
  // The questionnaire's last screen, as the search finds it.
  drawQuestionBox(writer.screen);
  // Leaves text and another colour behind, so a pass that failed to clear the screen or set its
  // own colour would be noticed.
  writer.screen.setColour(30, 1);
  writer.screen.printLine("             OK, That's all the questions for now! ");
  std::vector<std::string> namesShown, boxesShown;
  // Only the last pass can be seen after the run, so the rows of the earlier ones are collected as
  // they happen.
  writer.onOpen = [&] {
    namesShown.push_back(writer.screen.rowText(5));
    boxesShown.push_back(writer.screen.rowText(2));
    EXPECT_EQ(writer.screen.cell(5, 1).attribute, 0x0F);
  };

  EXPECT_EQ(writer.run("RIVULET", workedAnswers()), "");

  EXPECT_EQ(dir.read("RIVULET.cnf"), workedCnf);
  // The exact set of names also proves that no temporary file is left and no second conference
  // file was made.
  EXPECT_EQ(dir.names(),
            (std::set<std::string>{"RIVULET", "RIVULET.cnf", "SFMCONF.DAT", "rivulet.cnf.bak"}));
  EXPECT_EQ(dir.read("rivulet.cnf.bak"), "OLD=1\r\n");
  EXPECT_EQ(dir.read("SFMCONF.DAT"), fiveRecords);
  EXPECT_FALSE(writer.file1 || writer.file3 || writer.file4);

  // Each entry: a cleared screen, an empty StatusBox and the entry's name on row 5.
  const std::string emptyBox = padded("\xB3" + std::string(27, ' ') + "\xB3");
  EXPECT_EQ(writer.opens, 3);
  // The second name has its comma but no quotes: in the list the quotes only keep the field
  // together.
  EXPECT_EQ(namesShown, (std::vector<std::string>{padded("General Chat"), padded("Sysops, Only"),
                                                  padded("Programmers Corner")}));
  // The box is still empty at this point because its text is first drawn by the scan's steps.
  EXPECT_EQ(boxesShown, std::vector<std::string>(3, emptyBox));

  // Six steps in the last pass, the sixth past the fifth record.
  EXPECT_EQ(writer.state.conferenceCounter, 6);
  EXPECT_EQ(writer.state.statusLabel, "Searching");
  const TextScreen& screen = writer.screen;
  EXPECT_EQ(screen.rowText(1), padded("\xDA" + std::string(27, '\xC4') + "\xBF"));
  // The inside is 27 wide: a blank, the 23 characters of "Searching Conference #6" and three
  // blanks.
  EXPECT_EQ(screen.rowText(2), padded("\xB3 Searching Conference #6   \xB3"));
  EXPECT_EQ(screen.rowText(3), padded("\xC0" + std::string(27, '\xC4') + "\xD9"));
  // Those 23 characters fill columns 3 to 25, after the border and one blank. 0x1E is yellow on
  // blue.
  for (int column = 3; column <= 25; ++column) {
    EXPECT_EQ(screen.cell(2, column).attribute, 0x1E) << column;
  }
  EXPECT_EQ(screen.rowText(4), padded(""));
  EXPECT_EQ(screen.rowText(5), padded("Programmers Corner"));
  // "Programmers Corner" is 18 characters long.
  for (int column = 1; column <= 18; ++column) {
    EXPECT_EQ(screen.cell(5, column).attribute, 0x0F) << column;
  }
  for (int row = 6; row <= TextScreen::rows; ++row) {
    EXPECT_EQ(screen.rowText(row), padded("")) << row;
  }
  // Cleared in bright white on black, not in the closing line's colour.
  EXPECT_EQ(screen.cell(1, 50).attribute, 0x0F);
  // The far corner shows that the clearing reached the whole screen.
  EXPECT_EQ(screen.cell(25, 80).attribute, 0x0F);
}

struct BadInputCase {
  const char* what;
  std::string list;
  std::optional<std::string> conferenceFile;  // nullopt: SFMCONF.DAT is gone
  std::string failure;                        // empty: the run ends normally
  std::string expectedCnf;                    // after a run that ends normally
};

void PrintTo(const BadInputCase& c, std::ostream* out) {
  *out << c.what;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

// A failure while the new .cnf is written leaves the earlier one as it was, never a part of
// the new one: the mail program reads either the old configuration or the whole new one.
TEST_P(BadInput, LeavesTheEarlierFileUntilTheNewOneIsWhole) {
  const BadInputCase& c = GetParam();
  TemporaryBbs dir;
  if (c.conferenceFile) dir.write("SFMCONF.DAT", *c.conferenceFile);
  dir.write("RIVULET", c.list);
  dir.write("RIVULET.cnf", "EARLIER=1\r\n");
  WriterRun writer(dir);

  EXPECT_EQ(writer.run("RIVULET", workedAnswers()), c.failure);

  if (c.failure.empty()) {
    EXPECT_EQ(dir.read("RIVULET.cnf"), c.expectedCnf);
    EXPECT_EQ(dir.read("RIVULET.cnf.bak"), "EARLIER=1\r\n");
  } else {
    EXPECT_EQ(dir.read("RIVULET.cnf"), "EARLIER=1\r\n");
    // The .bak is made only when the new file takes over, so a failed run must not leave one.
    EXPECT_FALSE(dir.exists("RIVULET.cnf.bak"));
  }
  // Holds for both outcomes: the temporary file is either turned into the .cnf or removed.
  for (const std::string& name : dir.names()) EXPECT_FALSE(name.starts_with(".quillset-tmp-"));
  if (c.conferenceFile) {
    EXPECT_EQ(dir.read("SFMCONF.DAT"), *c.conferenceFile);
  } else {
    // An absent conference file does not stop the run: it opens as an empty one, and the passes
    // find nothing in it.
    EXPECT_EQ(dir.read("sfmconf.dat"), "");
  }
}

const std::string rivuletHeader = crlfLines({"RIVULET", "Riverbank BBS, hub node"});

// The failing lists end at different points: inside the header, at the first entry, inside the
// third entry after two full passes, and at a blank line that counts as the start of one more
// entry. An end mark (0x1A) does end the list, so the junk behind it is not read. In the last case
// the sixth record is cut to 50 bytes but still holds its name, which gives "CONF= 6,101".
INSTANTIATE_TEST_SUITE_P(
    Lists, BadInput,
    ::testing::Values(
        BadInputCase{"one line only", "RIVULET\r\n", fiveRecords, failure::inputPastEnd, ""},
        BadInputCase{"header but no entry", rivuletHeader, fiveRecords, failure::inputPastEnd, ""},
        BadInputCase{"incomplete last entry",
                     rivuletHeader +
                         crlfLines({"1,General Chat,101,GENERAL", "0,\"Sysops, Only\",102,SYSOPS",
                                    "1,Programmers Corner,103"}),
                     fiveRecords, failure::inputPastEnd, ""},
        BadInputCase{"an empty line after the last entry", test::rivuletList + "\r\n", fiveRecords,
                     failure::inputPastEnd, ""},
        BadInputCase{"an end mark and junk after the list", test::rivuletList + "\x1AJUNK",
                     fiveRecords, "", workedCnf},
        BadInputCase{"an empty name finds nothing",
                     rivuletHeader + crlfLines({"1,,105,EMPTY", "1,Main Board,106,MAIN"}),
                     fiveRecords, "",
                     workedHeaderLines + crlfLines({"CONF= 1,106"}) + trailerLines},
        BadInputCase{"conference file vanished", test::rivuletList, std::nullopt, "",
                     workedHeaderLines + trailerLines},
        // The step that comes up short is tested too: it read the name of the partial record.
        BadInputCase{"a partial last record",
                     rivuletHeader + crlfLines({"1,General Chat,101,GENERAL"}),
                     fiveRecords + test::conferenceRecord("General Chat", "G").substr(0, 50), "",
                     workedHeaderLines + crlfLines({"CONF= 2,101", "CONF= 4,101", "CONF= 6,101"}) +
                         trailerLines}),
    [](const auto& info) { return test::caseName(info.param.what); });

// The conference file's slot is normally empty by now, since the search closes it after each pass,
// but an open one must be closed as well.
TEST(CnfTrailer, WritesTheLastLinesAndClosesWhatIsOpen) {
  for (bool conferencesOpen : {false, true}) {
    SCOPED_TRACE(conferencesOpen ? "file 1 open" : "file 1 closed");
    TemporaryBbs dir;
    BbsDirectory bbs(dir.path());
    std::optional<CnfFile> file3 = openCnfFile(bbs, "x.cnf");
    std::optional<ConferenceFile> file1;
    if (conferencesOpen) file1.emplace(openConferenceFile(bbs, "SFMCONF.DAT", false));
    // An empty source is enough: the trailer closes the list without reading from it.
    std::optional<HubListFile> file4(std::in_place, std::make_unique<StringByteSource>(""), "X");

    writeCnfTrailer(file3, file1, file4);

    EXPECT_FALSE(file1 || file3 || file4);
    EXPECT_EQ(dir.read("x.cnf"), trailerLines);
  }
}

// The check has to come before the first write, because using an empty optional is undefined
// behaviour, not an exception.
TEST(CnfTrailer, WithoutFile3ItFailsInsteadOfWritingNothing) {
  std::optional<CnfFile> file3;
  std::optional<ConferenceFile> file1;
  std::optional<HubListFile> file4;
  EXPECT_THROW(writeCnfTrailer(file3, file1, file4), RunFailure);
}

}  // namespace
}  // namespace quillset
