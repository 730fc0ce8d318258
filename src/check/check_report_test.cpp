/*
 * Pins the text that formatCheck, formatCheckTsv and checkNotes produce from HubCheck values
 * filled in by hand, so no conference file is read. The helpers form a chain: entry() makes one
 * row's data, checkOf() wraps the rows in a check, a formatter turns that into text, and
 * tableLines() cuts the table out again. The width tests compare positions measured from the
 * header row, while the others compare exact wording, so a change to the report's phrasing has to
 * be made here too. Long record lists recur because the report names three records and counts the
 * rest, where the tsv names them all.
 */
#include "check/check_report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace quillset {
namespace {

// The defaults show up in the expected rows as TAG and 101, so changing either breaks the literal
// strings further down.
CheckedEntry entry(std::int32_t offeredAs, std::string name, std::string id = "101") {
  CheckedEntry e;
  e.offeredAs = offeredAs;
  e.name = std::move(name);
  e.tag = "TAG";
  e.hubConferenceId = std::move(id);
  return e;
}

// Describes the conference file by kind and length alone: 30 records become 30 * 128 = 3840 bytes.
// Nothing ties the record count to the entries' numbers, so a test has to choose both.
HubCheck checkOf(std::vector<CheckedEntry> entries, std::uint64_t records) {
  HubCheck check;
  check.hubName = "RIVULET";
  check.conferences.kind = ConferenceFileState::Kind::records;
  check.conferences.length = records * recordSize;
  check.reading.header = {"RIVULET", "Riverbank BBS, hub node"};
  check.reading.entries = std::move(entries);
  return check;
}

// The table's lines: the header row and the rows after it, up to the first empty line.
std::vector<std::string> tableLines(const std::string& report) {
  std::istringstream in(report);
  std::vector<std::string> lines;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    // The flag stays set once the header is met, so text above the table is dropped and a later
    // row that happens to contain "Conf" changes nothing.
    if (line.starts_with("  ") && line.find("Conf") != std::string::npos) inTable = true;
    if (!inTable) continue;
    if (line.empty() || line.starts_with("  *")) break;
    lines.push_back(line);
  }
  return lines;
}

// Where each column starts on a line: after every run of two blanks or more.
std::vector<std::size_t> columnStarts(const std::string& line) {
  std::vector<std::size_t> starts;
  // Starts at 2 because the test looks back two characters. The single blank in "General Chat"
  // therefore starts no column, but a value containing two blanks in a row would be counted as
  // two.
  for (std::size_t i = 2; i < line.size(); ++i) {
    if (line[i] != ' ' && line[i - 1] == ' ' && line[i - 2] == ' ') starts.push_back(i);
  }
  return starts;
}

struct WidthCase {
  const char* name;
  std::vector<CheckedEntry> entries;
};

// GoogleTest finds this overload by argument lookup and prints the case's name when a test fails,
// instead of dumping the struct's bytes.
void PrintTo(const WidthCase& c, std::ostream* out) {
  *out << c.name;
}

class ColumnWidths : public ::testing::TestWithParam<WidthCase> {};

// Numbers end under the end of "Conf"; every other value starts under its header.
TEST_P(ColumnWidths, KeepEveryValueUnderItsHeader) {
  std::vector<CheckedEntry> entries = GetParam().entries;
  // Gives each row a value in the last column. An entry with nothing to say there ends at its hub
  // id, and its row would then have four column starts against the header's five.
  for (CheckedEntry& e : entries) e.alreadyAs = {7};
  std::vector<std::string> lines = tableLines(formatCheck(checkOf(entries, 1), GlyphMode::utf8));
  ASSERT_EQ(lines.size(), entries.size() + 1);
  const std::string& header = lines[0];
  // The position just past "Conf". Cutting both lines here leaves the gap in front of "Name",
  // which columnStarts needs in order to see that column.
  const std::size_t confEnd = header.find("Conf") + 4;
  std::vector<std::size_t> headerStarts = columnStarts(header.substr(confEnd));
  ASSERT_EQ(headerStarts.size(), 5u) << header;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& row = lines[i];
    // The first blank after the number must fall where "Conf" ends, which holds only for
    // right-aligned numbers.
    EXPECT_EQ(row.find(' ', row.find_first_not_of(' ')), confEnd) << row;
    EXPECT_EQ(columnStarts(row.substr(confEnd)), headerStarts) << header << "\n" << row;
  }
}

// Each case stretches one column: numbers up to the ten digits of 2147483647, a 30-character hub
// id, or a name that fills the 39-byte field. The short second entry shows that padding follows
// the widest value. The lambda puts the case name into the test's name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, ColumnWidths,
    ::testing::Values(WidthCase{"FourDigits", {entry(31, "General Chat"), entry(9999, "Games")}},
                      WidthCase{"FiveDigits", {entry(50001, "Games Chat"), entry(50002, "Chat")}},
                      WidthCase{"TenDigits", {entry(7, "A"), entry(2147483647, "Last")}},
                      WidthCase{"LongHubId",
                                {entry(3, "A", std::string(30, '9')), entry(4, "B", "1")}},
                      WidthCase{"LongName", {entry(3, std::string(39, 'n')), entry(4, "B")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckReport, ShowsThreeRecordsThenHowManyMoreAndTheTsvEveryOne) {
  CheckedEntry chat = entry(50001, "Chat");
  // Even numbers from 2 to 5472, so a list position cannot pass for a record number. The report
  // names #2, #4 and #6, which leaves 2736 - 3 = 2733.
  for (std::int32_t number = 1; number <= 2736; ++number) chat.alreadyAs.push_back(number * 2);
  HubCheck check = checkOf({chat}, 50000);
  std::vector<std::string> lines = tableLines(formatCheck(check, GlyphMode::utf8));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].ends_with("  already conferences #2, #4, #6 and 2733 more")) << lines[1];

  std::string tsv = formatCheckTsv(check, GlyphMode::utf8);
  std::string all;
  for (std::int32_t number = 1; number <= 2736; ++number) {
    all += (number > 1 ? "," : "") + std::to_string(number * 2);
  }
  // Skips the header row, then compares the whole remaining text. The tab before the line end is
  // the empty warnings column, which is written even when there is nothing to warn of.
  EXPECT_EQ(tsv.substr(tsv.find('\n') + 1), "50001\tChat\tno\tTAG\tno\t200\t101\t" + all + "\t\n");
}

// 45 bytes long. The first 39, which are what gets stored, end just before the second comma, so
// the cut leaves no trailing blank.
const std::string fortyFive = "Programmers Corner, Archive of the Year, Part";

HubCheck warnedCheck() {
  CheckedEntry cut = entry(31, fortyFive);
  CheckedEntry caseOnly = entry(32, "Sysops, Only");
  caseOnly.caseOnly = {
      {5, "SYSOPS, ONLY"}, {9, "sysops, only"}, {12, "Sysops, ONLY"}, {20, "SYSOPS, only"}};
  CheckedEntry twice = entry(33, "General Chat");
  CheckedEntry again = entry(34, "General Chat");
  // Counts entries from 1, so this points at the third one, not at index 3. The earlier entry of
  // the pair gets no warning itself.
  again.sameStoredNameAs = 3;
  return checkOf({cut, caseOnly, twice, again}, 30);
}

TEST(CheckReport, WarnsUnderTheTableWithTheRecordsCapped) {
  std::string report = formatCheck(warnedCheck(), GlyphMode::utf8);
  const std::string warnings =
      "\nWarnings:\n"
      "  entry 1, \"" +
      fortyFive +
      "\": stored as \"Programmers Corner, Archive of the Year\"; the .cnf search will not "
      "find it, so it gets no CONF= line\n"
      "  entry 2, \"Sysops, Only\": SFMCONF.DAT has #5 \"SYSOPS, ONLY\", #9 \"sysops, only\", "
      "#12 \"Sysops, ONLY\" and 1 more, which the search will not match\n"
      "  entry 4, \"General Chat\": stored as \"General Chat\", the same as entry 3\n"
      "\nVerdict:";
  // The expected block runs from the blank line before "Warnings:" to "Verdict:", so an extra
  // warning, a missing one or a different order fails.
  EXPECT_NE(report.find(warnings), std::string::npos) << report;
}

TEST(CheckReport, TheTsvCarriesEveryWarningOfAnEntryInItsLastColumn) {
  std::string tsv = formatCheckTsv(warnedCheck(), GlyphMode::utf8);
  std::vector<std::string> warnings;
  std::istringstream in(tsv);
  std::string line;
  std::getline(in, line);
  EXPECT_TRUE(line.ends_with("\talready\twarnings")) << line;
  while (std::getline(in, line)) warnings.push_back(line.substr(line.rfind('\t') + 1));
  // The column leaves out the entry number and name that the report puts in front, since the row
  // already identifies the entry. The third value is empty but still present, which keeps the rows
  // aligned with the entries.
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "stored as \"Programmers Corner, Archive of the Year\"; the .cnf search will not "
                "find it, so it gets no CONF= line",
                "SFMCONF.DAT has #5 \"SYSOPS, ONLY\", #9 \"sysops, only\", #12 \"Sysops, ONLY\", "
                "#20 \"SYSOPS, only\", which the search will not match",
                "", "stored as \"General Chat\", the same as entry 3"}));
}

TEST(CheckReport, WarnsOfTheRecordsThatComeCloseButDoNotCarryTheEntry) {
  CheckedEntry renamed = entry(31, "Tolvane Chat");
  renamed.tag = "TVGENERAL";
  renamed.taggedAlike = {{32, "Tolvane General", "TVGENERAL"}};
  CheckedEntry blank = entry(33, "Music");
  blank.alreadyAs = {7};
  blank.nearlyNamed = {{7, "Music ", "MUS"}, {8, "MUSIC", "MUS"}};
  // Four records, one more than the report names. #7 and #8 are also in nearlyNamed, and the
  // expected text has them in both warnings: being named for the name does not remove a record
  // from the tag warning.
  blank.taggedAlike = {
      {7, "Music ", "TAG"}, {8, "MUSIC", "tag"}, {9, "Songs", "TAG"}, {10, "Tunes", "TAG "}};
  // A record named for its letter case already is not named again for it.
  CheckedEntry sysops = entry(34, "Sysops, Only");
  sysops.caseOnly = {{5, "SYSOPS, ONLY"}};
  sysops.nearlyNamed = {{5, "SYSOPS, ONLY", "SYSOPS"}};
  HubCheck check = checkOf({renamed, blank, sysops}, 30);
  const std::string warnings =
      "\nWarnings:\n"
      "  entry 1, \"Tolvane Chat\": #32 \"Tolvane General\" has this entry's tag TVGENERAL: if "
      "the hub renamed it, answer n\n"
      "  entry 2, \"Music\": SFMCONF.DAT has #7 \"Music \", #8 \"MUSIC\", the same name but for "
      "letter case or trailing blanks, which does not carry it\n"
      "  entry 2, \"Music\": #7 \"Music \", #8 \"MUSIC\", #9 \"Songs\" and 1 more have this "
      "entry's tag TAG: if the hub renamed it, answer n\n"
      "  entry 3, \"Sysops, Only\": SFMCONF.DAT has #5 \"SYSOPS, ONLY\", which the search will not "
      "match\n"
      "\nVerdict:";
  const std::string report = formatCheck(check, GlyphMode::utf8);
  EXPECT_NE(report.find(warnings), std::string::npos) << report;
  // The tsv names every record.
  const std::string tsv = formatCheckTsv(check, GlyphMode::utf8);
  EXPECT_NE(tsv.find("#7 \"Music \", #8 \"MUSIC\", #9 \"Songs\", #10 \"Tunes\" have this entry's "
                     "tag TAG"),
            std::string::npos)
      << tsv;
}

TEST(CheckReport, WarnsOfLinksByAPartOfTheNameAndOfSeveralConfLines) {
  CheckedEntry chat = entry(31, "General Chat");
  chat.alreadyAs = {2, 4};
  // A single linked record is spelled out with its finished line, CONF= 4,101: the record's
  // number, then the entry's hub id. With several, as for the next entry, the text gives just the
  // hub id they share.
  chat.linkedByPart = {{4, "General Chat Archive", ""}};
  CheckedEntry board = entry(32, "Board", "12");
  board.linkedByPart = {
      {1, "Main Board", ""}, {7, "Boardroom", ""}, {8, "Boards", ""}, {9, "Skateboards", ""}};
  CheckedEntry tolvane = entry(33, "Tolvane General", "11");
  // These records get a line apiece because their hub ids differ. After three lines the fourth
  // record is merely counted, and the verb turns singular for one.
  tolvane.severalConfLines = {
      {37, {"2", "11"}}, {38, {"2", "5", "11"}}, {39, {"2", "11"}}, {40, {"2", "11"}}};
  HubCheck check = checkOf({chat, board, tolvane}, 40);
  const std::string warnings =
      "\nWarnings:\n"
      "  entry 1, \"General Chat\": #4 \"General Chat Archive\" will get CONF= 4,101 for \"General "
      "Chat\"\n"
      "  entry 2, \"Board\": #1 \"Main Board\", #7 \"Boardroom\", #8 \"Boards\" and 1 more will "
      "get "
      "CONF= lines with hub id 12 for \"Board\"\n"
      "  entry 3, \"Tolvane General\": #37 gets CONF= lines for hub ids 2 and 11\n"
      "  entry 3, \"Tolvane General\": #38 gets CONF= lines for hub ids 2, 5 and 11\n"
      "  entry 3, \"Tolvane General\": #39 gets CONF= lines for hub ids 2 and 11\n"
      "  entry 3, \"Tolvane General\": 1 more record gets more than one CONF= line\n"
      "\nVerdict:";
  const std::string report = formatCheck(check, GlyphMode::utf8);
  EXPECT_NE(report.find(warnings), std::string::npos) << report;
  const std::string tsv = formatCheckTsv(check, GlyphMode::utf8);
  EXPECT_NE(tsv.find("#9 \"Skateboards\" will get CONF= lines"), std::string::npos) << tsv;
  // Record #40 is the one the report only counts. The tsv joins an entry's warnings with " | ", so
  // they stay in one column.
  EXPECT_NE(tsv.find(" | #40 gets CONF= lines for hub ids 2 and 11\n"), std::string::npos) << tsv;
}

TEST(CheckReport, NamesTheLineThatEndsInLfAloneInANote) {
  HubCheck check = checkOf({entry(31, "General Chat")}, 30);
  // The note names both this line and the one before it, 13 - 1 = 12.
  check.reading.loneLfLine = 13;
  EXPECT_NE(formatCheck(check, GlyphMode::utf8)
                .find("\nNote: line 13 ends in LF alone: the lines appended after line 12 need CR "
                      "LF\n"),
            std::string::npos);
  EXPECT_EQ(checkNotes(check).front(),
            "line 13 ends in LF alone: the lines appended after line 12 need CR LF");
}

TEST(CheckReport, ACutNameTheSearchFindsAnywayIsNoWarning) {
  CheckedEntry cut = entry(31, fortyFive);
  // The same name draws a warning in warnedCheck(). The one difference that matters is this match:
  // the entry is already carried by record 2, so the cut costs it nothing.
  cut.alreadyAs = {2};
  std::string report = formatCheck(checkOf({cut}, 30), GlyphMode::utf8);
  EXPECT_EQ(report.find("Warnings:"), std::string::npos) << report;
}

TEST(CheckReport, NewOnlyShowsThePassedOverWithoutANumber) {
  CheckedEntry carried = entry(0, "General Chat");
  // With this set, the number 0 is not printed: the report shows "-" in its place and the tsv
  // leaves the first field empty.
  carried.passedOver = true;
  carried.alreadyAs = {2, 4};
  carried.carriedAs = {2, 4};
  CheckedEntry offered = entry(31, "Sysops, Only");
  HubCheck check = checkOf({carried, offered}, 30);
  std::vector<std::string> lines = tableLines(formatCheck(check, GlyphMode::utf8));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "     -  General Chat  TAG  200       101     passed over: already conferences #2, #4");
  // A row without a last value ends at the hub id, with no blanks after it.
  EXPECT_EQ(lines[2], "    31  Sysops, Only  TAG  200       101");
  std::string tsv = formatCheckTsv(check, GlyphMode::utf8);
  EXPECT_NE(tsv.find("\n\tGeneral Chat\tno\tTAG\tno\t200\t101\t2,4\t\n"), std::string::npos) << tsv;
}

}  // namespace
}  // namespace quillset
