#include "cnf/cnf_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "cnf/cnf_test_support.h"
#include "failure/run_failure.h"

namespace quillset {
namespace {

using cnftest::crlfLines;
using cnftest::TemporaryDirectory;

// --- the name test -------------------------------------------------------------------------

// A name field as a record stores it: length byte, the name, `fill` up to 40 bytes.
std::string stored(std::string_view name, char fill = '\x2E') {
  std::string field(1, static_cast<char>(name.size()));
  field.append(name.substr(0, 39));
  field.resize(40, fill);
  return field;
}

struct NameCase {
  const char* what;
  std::string name;
  std::string field;  // 40 bytes
  bool found;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.what;
}

class NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTest, LooksForTheNameInAllFortyBytes) {
  const NameCase& c = GetParam();
  ASSERT_EQ(c.field.size(), 40u);
  std::array<std::uint8_t, nameFieldSize> field{};
  std::copy(c.field.begin(), c.field.end(), field.begin());
  EXPECT_EQ(nameFound(c.name, field), c.found);
}

const std::string fortyNine = "Programmers Corner, Archive of the Year, Part Two";

INSTANTIATE_TEST_SUITE_P(
    Fields, NameTest,
    ::testing::Values(
        // One entry, several records.
        NameCase{"whole name", "General Chat", stored("General Chat"), true},
        NameCase{"inside a longer name", "General Chat", stored("General Chat Archive"), true},
        NameCase{"another name", "General Chat", stored("Main Board"), false},
        NameCase{"last byte differs", "General Chaz", stored("General Chat"), false},
        // One record, several entries.
        NameCase{"start of the name", "General", stored("General Chat"), true},
        NameCase{"end of the name", "Chat", stored("General Chat"), true},
        NameCase{"middle of the name", "ral C", stored("General Chat"), true},
        // Byte for byte.
        NameCase{"letter case differs", "Sysops, Only", stored("SYSOPS, ONLY"), false},
        NameCase{"partly in the dot fill", "Chat..", stored("General Chat"), true},
        NameCase{"partly in another fill", "Chat..", stored("General Chat", '\0'), false},
        NameCase{"the length byte",
                 "\x0C"
                 "General",
                 stored("General Chat"), true},
        NameCase{"another length byte",
                 "\x0D"
                 "General",
                 stored("General Chat"), false},
        NameCase{"all forty bytes", stored("General Chat"), stored("General Chat"), true},
        NameCase{"forty-one bytes", stored("General Chat") + ".", stored("General Chat"), false},
        NameCase{"a name cut to 39 in the record", fortyNine, stored(fortyNine), false},
        NameCase{"the field's last bytes", "Zz", std::string(38, 'a') + "Zz", true},
        NameCase{"a near miss before the match", "aab", "aaab" + std::string(36, '.'), true},
        // The read past the last record and the empty name.
        NameCase{"any name in zeros", "General Chat", std::string(40, '\0'), false},
        NameCase{"empty name in a record", "", stored("General Chat"), false},
        NameCase{"empty name in zeros", "", std::string(40, '\0'), false}),
    [](const auto& info) { return cnftest::caseName(info.param.what); });

// --- the lines -----------------------------------------------------------------------------

CnfAnswers workedAnswers() {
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

void PrintTo(const HeaderCase& c, std::ostream* out) {
  *out << c.what;
}

class HeaderLines : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderLines, AreTheFourteenLinesInOrder) {
  const HeaderCase& c = GetParam();
  TemporaryDirectory dir;
  BbsDirectory bbs(dir.path());
  HubListFile list(std::make_unique<StringByteSource>(c.hubHeader + "1,A,101,T\r\n"), "HUB");
  CnfFile file = openCnfFile(bbs, "HUB.cnf");
  HubHeader header{"from the import", "from the import"};

  writeCnfHeader(file, list, c.answers, header);
  file.close();

  EXPECT_EQ(dir.read("HUB.cnf"), c.expected);
  // The header read here replaces the import's, and the list stands at its first entry.
  EXPECT_NE(header.hostSystemName, "from the import");
  EXPECT_EQ(list.readItem(), "1");
}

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
    [](const auto& info) { return cnftest::caseName(info.param.what); });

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
  TemporaryDirectory dir;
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

const std::string fiveRecords = cnftest::conferenceRecord("Main Board", "MAIN", '\0') +
                                cnftest::conferenceRecord("General Chat", "GENERAL") +
                                cnftest::conferenceRecord("Programmers Corner", "CODING") +
                                cnftest::conferenceRecord("General Chat Archive", "GENARC") +
                                cnftest::conferenceRecord("SYSOPS, ONLY", "SYSOPS");

// The configuration phase after the questions, as the run drives it; a failure closes what
// is open, as the error trap does.
struct WriterRun {
  explicit WriterRun(const TemporaryDirectory& dir) : bbs(dir.path()) {}

  std::string run(std::string_view hubName, const CnfAnswers& answers) {
    try {
      openCnfFiles(bbs, hubName, file3, file4);
      writeCnfHeader(*file3, *file4, answers, header);
      searchHubConferences(
          state, *file4, *file3, file1,
          [&] {
            ++opens;
            if (onOpen) onOpen();
            return openConferenceFile(bbs, "sfmconf.dat", false);
          },
          screen);
      writeCnfTrailer(file3, file1, file4);
    } catch (const RunFailure& failure) {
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
  HubHeader header;
  std::optional<ConferenceFile> file1;
  std::optional<CnfFile> file3;
  std::optional<HubListFile> file4;
  int opens = 0;
  std::function<void()> onOpen;
};

const std::string workedCnf =
    workedHeaderLines + crlfLines({"CONF= 2,101", "CONF= 4,101", "CONF= 3,103"}) + trailerLines;

std::string padded(std::string text) {
  text.resize(TextScreen::columns, ' ');
  return text;
}

class WorkedExample : public ::testing::TestWithParam<RecordPieces::Layout> {};

TEST_P(WorkedExample, WritesTheTwentyLinesAndLeavesTheLastSearchOnScreen) {
  TemporaryDirectory dir;
  dir.write("SFMCONF.DAT", fiveRecords);
  dir.write("RIVULET", cnftest::rivuletList());
  dir.write("rivulet.cnf", "OLD=1\r\n");
  WriterRun writer(dir);
  if (GetParam() == RecordPieces::Layout::written) {
    // A record built earlier in the run switches how records are cut; nothing may change.
    writer.state.pieces.adoptWritten(buildRecord(buildNameField("X"), 200, "T"));
  }
  // The questionnaire's last screen, as the search finds it.
  drawQuestionBox(writer.screen);
  writer.screen.setColour(30, 1);
  writer.screen.printLine("             OK, That's all the questions for now! ");
  std::vector<std::string> namesShown, boxesShown;
  writer.onOpen = [&] {
    namesShown.push_back(writer.screen.rowText(5));
    boxesShown.push_back(writer.screen.rowText(2));
    EXPECT_EQ(writer.screen.cell(5, 1).attribute, 0x0F);
  };

  EXPECT_EQ(writer.run("RIVULET", workedAnswers()), "");

  EXPECT_EQ(dir.read("RIVULET.cnf"), workedCnf);
  EXPECT_EQ(dir.entries(),
            (std::vector<std::string>{"RIVULET", "RIVULET.cnf", "SFMCONF.DAT", "rivulet.cnf.bak"}));
  EXPECT_EQ(dir.read("rivulet.cnf.bak"), "OLD=1\r\n");
  EXPECT_EQ(dir.read("SFMCONF.DAT"), fiveRecords);
  EXPECT_EQ(writer.header.hostTag, "Riverbank BBS, hub node");
  EXPECT_FALSE(writer.file1 || writer.file3 || writer.file4);

  // Each entry: a cleared screen, an empty StatusBox and the entry's name on row 5.
  const std::string emptyBox = padded("\xB3" + std::string(27, ' ') + "\xB3");
  EXPECT_EQ(writer.opens, 3);
  EXPECT_EQ(namesShown, (std::vector<std::string>{padded("General Chat"), padded("Sysops, Only"),
                                                  padded("Programmers Corner")}));
  EXPECT_EQ(boxesShown, std::vector<std::string>(3, emptyBox));

  // Six steps in the last pass, the sixth past the fifth record.
  EXPECT_EQ(writer.state.conferenceCounter, 6);
  EXPECT_EQ(writer.state.statusLabel, "Searching");
  const TextScreen& screen = writer.screen;
  EXPECT_EQ(screen.rowText(1), padded("\xDA" + std::string(27, '\xC4') + "\xBF"));
  EXPECT_EQ(screen.rowText(2), padded("\xB3 Searching Conference #6   \xB3"));
  EXPECT_EQ(screen.rowText(3), padded("\xC0" + std::string(27, '\xC4') + "\xD9"));
  for (int column = 3; column <= 25; ++column) {
    EXPECT_EQ(screen.cell(2, column).attribute, 0x1E) << column;
  }
  EXPECT_EQ(screen.rowText(4), padded(""));
  EXPECT_EQ(screen.rowText(5), padded("Programmers Corner"));
  for (int column = 1; column <= 18; ++column) {
    EXPECT_EQ(screen.cell(5, column).attribute, 0x0F) << column;
  }
  for (int row = 6; row <= TextScreen::rows; ++row) {
    EXPECT_EQ(screen.rowText(row), padded("")) << row;
  }
  // Cleared in bright white on black, not in the closing line's colour.
  EXPECT_EQ(screen.cell(1, 50).attribute, 0x0F);
  EXPECT_EQ(screen.cell(25, 80).attribute, 0x0F);
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorkedExample,
                         ::testing::Values(RecordPieces::Layout::read,
                                           RecordPieces::Layout::written));

struct BadInputCase {
  const char* what;
  std::string list;
  std::optional<std::string> conferenceFile;  // nullopt: SFMCONF.DAT is gone
  std::string failure;                        // empty: the run ends normally
  std::string expectedCnf;
};

void PrintTo(const BadInputCase& c, std::ostream* out) {
  *out << c.what;
}

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, KeepsTheLinesWrittenBeforeTheFailure) {
  const BadInputCase& c = GetParam();
  TemporaryDirectory dir;
  if (c.conferenceFile) dir.write("SFMCONF.DAT", *c.conferenceFile);
  dir.write("RIVULET", c.list);
  WriterRun writer(dir);

  EXPECT_EQ(writer.run("RIVULET", workedAnswers()), c.failure);

  EXPECT_EQ(dir.read("RIVULET.cnf"), c.expectedCnf);
  if (c.conferenceFile) {
    EXPECT_EQ(dir.read("SFMCONF.DAT"), *c.conferenceFile);
  } else {
    EXPECT_EQ(dir.read("sfmconf.dat"), "");
  }
}

const std::string rivuletHeader = crlfLines({"RIVULET", "Riverbank BBS, hub node"});

INSTANTIATE_TEST_SUITE_P(
    Lists, BadInput,
    ::testing::Values(
        BadInputCase{"one line only", "RIVULET\r\n", fiveRecords, failure::inputPastEnd, ""},
        BadInputCase{"header but no entry", rivuletHeader, fiveRecords, failure::inputPastEnd,
                     workedHeaderLines},
        BadInputCase{"incomplete last entry",
                     rivuletHeader +
                         crlfLines({"1,General Chat,101,GENERAL", "0,\"Sysops, Only\",102,SYSOPS",
                                    "1,Programmers Corner,103"}),
                     fiveRecords, failure::inputPastEnd,
                     workedHeaderLines + crlfLines({"CONF= 2,101", "CONF= 4,101"})},
        BadInputCase{"an empty line after the last entry", cnftest::rivuletList() + "\r\n",
                     fiveRecords, failure::inputPastEnd,
                     workedHeaderLines + crlfLines({"CONF= 2,101", "CONF= 4,101", "CONF= 3,103"})},
        BadInputCase{"an end mark and junk after the list", cnftest::rivuletList() + "\x1AJUNK",
                     fiveRecords, "", workedCnf},
        BadInputCase{"an empty name finds nothing",
                     rivuletHeader + crlfLines({"1,,105,EMPTY", "1,Main Board,106,MAIN"}),
                     fiveRecords, "",
                     workedHeaderLines + crlfLines({"CONF= 1,106"}) + trailerLines},
        BadInputCase{"conference file vanished", cnftest::rivuletList(), std::nullopt, "",
                     workedHeaderLines + trailerLines},
        // The step that comes up short is tested too: it read the name of the partial record.
        BadInputCase{"a partial last record",
                     rivuletHeader + crlfLines({"1,General Chat,101,GENERAL"}),
                     fiveRecords + cnftest::conferenceRecord("General Chat", "G").substr(0, 50), "",
                     workedHeaderLines + crlfLines({"CONF= 2,101", "CONF= 4,101", "CONF= 6,101"}) +
                         trailerLines}),
    [](const auto& info) { return cnftest::caseName(info.param.what); });

TEST(CnfTrailer, WritesTheLastLinesAndClosesWhatIsOpen) {
  for (bool conferencesOpen : {false, true}) {
    SCOPED_TRACE(conferencesOpen ? "file 1 open" : "file 1 closed");
    TemporaryDirectory dir;
    BbsDirectory bbs(dir.path());
    std::optional<CnfFile> file3 = openCnfFile(bbs, "x.cnf");
    std::optional<ConferenceFile> file1;
    if (conferencesOpen) file1.emplace(openConferenceFile(bbs, "SFMCONF.DAT", false));
    std::optional<HubListFile> file4(std::in_place, std::make_unique<StringByteSource>(""), "X");

    writeCnfTrailer(file3, file1, file4);

    EXPECT_FALSE(file1 || file3 || file4);
    EXPECT_EQ(dir.read("x.cnf"), trailerLines);
  }
}

TEST(CnfTrailer, WithoutFile3ItFailsInsteadOfWritingNothing) {
  std::optional<CnfFile> file3;
  std::optional<ConferenceFile> file1;
  std::optional<HubListFile> file4;
  EXPECT_THROW(writeCnfTrailer(file3, file1, file4), RunFailure);
}

// The search over the field is done a block of bytes at a time; it must agree with a plain
// substring search everywhere in the field, at both ends and for every name length.
TEST(NameTestAgreement, AgreesWithAPlainSearchOnRandomFields) {
  std::uint32_t state = 2024;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  const std::string alphabet = "ab\x2E\x00\xFE";
  for (int round = 0; round < 20000; ++round) {
    std::array<std::uint8_t, nameFieldSize> field{};
    for (auto& byte : field) byte = static_cast<std::uint8_t>(alphabet[next() % alphabet.size()]);
    std::string name(1 + next() % 41, '\0');
    for (auto& c : name) c = alphabet[next() % 3];
    std::string_view haystack(reinterpret_cast<const char*>(field.data()), field.size());
    bool expected = haystack.find(name) != std::string_view::npos;
    ASSERT_EQ(nameFound(name, field), expected) << "round " << round << " name " << name;
  }
}

}  // namespace
}  // namespace quillset
