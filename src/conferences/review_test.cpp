/*
 * Runs the review and the offers against real files in a temporary directory, with scripted keys
 * and an in-memory screen. The Import fixture writes both files, runs the import and keeps what
 * each y/n question looked like as its key was awaited, so a test can compare numbers, screen rows
 * and appended bytes afterwards. Parameterized suites built on it cover numbering, carried names,
 * the status line, security levels and failing entries. The last tests call askSecurityLevel and
 * scanStep directly, without the fixture.
 */
#include "conferences/review.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "console/scripted_key_source.h"
#include "failure/run_failure.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

using test::TemporaryBbs;

constexpr const char* conferencesName = "SFMCONF.DAT";
constexpr const char* workCopyName = "TOLVANE.ADD";
// The two header lines that readHubHeader takes off the list; the entries follow directly behind
// them.
const std::string hubHeader = "RIVULET\r\nRiverbank BBS, hub node\r\n";

// The low four bits hold the foreground and the bits above them the background. A foreground of 16
// or more sets the top bit for blinking: 28 is 16 + 12, which gives 0x8C.
constexpr std::uint8_t white = 0x0F;     // 15 on 0
constexpr std::uint8_t red = 0x04;       // 4 on 0
constexpr std::uint8_t lightRed = 0x0C;  // 12 on 0
constexpr std::uint8_t blinkRed = 0x8C;  // 28 on 0
constexpr std::uint8_t status = 0x1E;    // 14 on 1

// Fills each record with a letter of its own. These are not built records: the tests that use them
// depend on their number and on the bytes staying as they were, not on a name inside.
std::string existingRecords(std::size_t count) {
  std::string bytes;
  for (std::size_t k = 0; k < count; ++k) bytes += std::string(recordSize, char('a' + k));
  return bytes;
}

// The blanks on both sides of the number are part of how the program prints it, so 4 appears as "#
// 4 ?".
std::string question(const std::string& name, int number) {
  return "Do you wish to add " + name + " as conference # " + std::to_string(number) + " ? (y/n)";
}

// What stood on the screen each time the program waited for the y/n key.
struct Wait {
  // The cursor's row without its trailing blanks; for a question that wrapped, this is its last
  // row only.
  std::string row;
  int rowNumber;
  // One more than the number in the question, because the counter is raised before the sysop is
  // asked.
  std::int32_t counter;
  std::uint64_t position;  // of SFMCONF.DAT
};

// Scripted keys that first note the state of the screen, the counter and the file. The note is
// taken before the key is handed over, so it shows what the sysop would see while deciding.
class WatchedKeys : public test::ScriptedKeySource {
 public:
  WatchedKeys(const TextScreen& screen, const ScanState& state) : screen_(screen), state_(state) {}
  Key awaitKey() override {
    std::string row = screen_.rowText(screen_.row());
    // Keys awaited at "Conference Security" are handed over without a note, so waits holds one
    // element for each time the y/n question was put.
    if (row.find("? (y/n)") != std::string::npos) {
      waits.push_back({trimmed(row), screen_.row(), state_.conferenceCounter, position()});
    }
    return test::ScriptedKeySource::awaitKey();
  }
  static std::string trimmed(std::string row) {
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the result is empty.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  std::vector<Wait> waits;
  // Gives 0 while no file is open; runImport replaces it for as long as its conference file lives.
  std::function<std::uint64_t()> position = [] { return std::uint64_t{0}; };

 private:
  const TextScreen& screen_;
  const ScanState& state_;
};

// The status row as it last stood before the screen was cleared for the offers.
class StatusRows : public ScreenObserver {
 public:
  explicit StatusRows(const TextScreen& screen) : screen_(screen) {}
  void screenChanged() override {
    std::string row = screen_.rowText(2);
    // The capital C matters: the questions say "conference #" in small letters, so one that lands
    // on row 2 does not replace the status line kept here.
    if (row.find("Conference #") != std::string::npos) last = row;
  }
  std::string last;

 private:
  const TextScreen& screen_;
};

class Import : public ::testing::Test {
 protected:
  // The body runs after the members are built, so statusRows already exists although it is
  // declared last.
  Import() { screen.setObserver(&statusRows); }

  void writeFiles(std::size_t records, const std::string& entries) {
    // Kept so that appended() knows where the records found at the start end.
    original = existingRecords(records);
    directory.write(conferencesName, original);
    directory.write(workCopyName, hubHeader + entries);
  }

  // The import's review and offers (a --new-only run's with `newOnly`); the failure's message,
  // if one struck.
  std::optional<std::string> runImport(NewOnlyOffers* newOnly = nullptr) {
    // Declared outside the try block so that the handler can still close it after a failure among
    // the offers.
    std::optional<ConferenceFile> file;
    try {
      file = openConferenceFile(bbs, conferencesName, true);
      // The lambda refers to a local variable of this function, so both ways out of the try block
      // put the default back before the variable is gone.
      keys.position = [&file] { return file->position(); };
      HubListFile workCopy = openHubList(bbs, workCopyName);
      readHubHeader(workCopy);
      // counterAfterReview receives the number of the first offer. It stays -1 if the import fails
      // before the review is complete.
      importHubConferences(state, *file, workCopy, screen, offers, newOnly, counterAfterReview);
      file->close();
      keys.position = [] { return std::uint64_t{0}; };
    } catch (const RunFailure& failure) {
      keys.position = [] { return std::uint64_t{0}; };
      // Empty when opening the conference file itself failed; then there is nothing to close.
      if (file) file->close();
      return failure.message();
    }
    return std::nullopt;
  }

  std::string appended() const {
    // substr throws when the file is shorter than the original, so lost records cannot pass for an
    // import that appended nothing.
    return directory.read(conferencesName).value().substr(original.size());
  }

  std::string row(int number) const { return WatchedKeys::trimmed(screen.rowText(number)); }

  // Rows and columns count from 1, and both ends of the range are checked.
  void expectAttribute(int rowNumber, int from, int to, std::uint8_t attribute) const {
    for (int column = from; column <= to; ++column) {
      EXPECT_EQ(screen.cell(rowNumber, column).attribute, attribute)
          << "row " << rowNumber << ", column " << column;
    }
  }

  TemporaryBbs directory;
  BbsDirectory bbs{directory.path()};
  TextScreen screen;
  ScanState state;
  WatchedKeys keys{screen, state};
  Keyboard keyboard{screen, keys};
  KeyedOffers offers{screen, keyboard};
  std::string original;
  std::int32_t counterAfterReview = -1;
  StatusRows statusRows{screen};
};

// Uses the same builders as the import, so a comparison with it shows which records were appended
// with which values, not that the record layout is right.
std::string recordOf(const std::string& name, int level, const std::string& tag) {
  ConferenceRecord record = buildRecord(buildNameField(name), level, tag);
  return std::string(record.bytes.begin(), record.bytes.end());
}

// Declines one entry and accepts the next with three records present: both are offered as number
// 4, and only the second reaches the file.
TEST_F(Import, NumbersAndAppendsAsInTheWorkedExample) {
  writeFiles(3, "1,Main Lobby Annex,201,FIRST\r\n1,GENERAL,202,GEN\r\n");
  keys.type("n").type("y");
  ASSERT_EQ(runImport(), std::nullopt);

  EXPECT_EQ(counterAfterReview, 4);
  // Column 3 is offset 2 in the row's text. The review ends on 4, one past the third record.
  EXPECT_EQ(statusRows.last.substr(2, 23), "Reviewing Conference #4");

  ASSERT_EQ(keys.waits.size(), 2u);
  // Three records of 128 bytes: the review has left the file at its end before the first question
  // is asked.
  EXPECT_EQ(keys.waits[0].position, 384u);
  EXPECT_EQ(keys.waits[0].row, question("Main Lobby Annex", 4));
  EXPECT_EQ(keys.waits[0].counter, 5);
  EXPECT_EQ(keys.waits[1].row, question("GENERAL", 4));
  // The refusal took the counter from 5 back to 4, and the second offer raised it to 5 again.
  // Accepting leaves it there.
  EXPECT_EQ(keys.waits[1].counter, 5);
  EXPECT_EQ(keys.waits[1].rowNumber, keys.waits[0].rowNumber);
  EXPECT_EQ(state.conferenceCounter, 5);

  std::string file = directory.read(conferencesName).value();
  ASSERT_EQ(file.size(), 512u);
  EXPECT_EQ(file.substr(0, 384), original);
  EXPECT_EQ(file.substr(384), recordOf("GENERAL", 200, "GEN"));

  // The declined question was blanked in red over columns 1-75; the new one stands on it.
  const std::string accepted = question("GENERAL", 4) + " Y";
  EXPECT_EQ(row(1), accepted);
  // The question is 52 characters long and the echo " Y" takes columns 53 and 54. From 55 to 75
  // the red of the blanked first question still shows, and 76 to 80 keep the white of the cleared
  // screen.
  expectAttribute(1, 1, 52, white);
  expectAttribute(1, 53, 54, lightRed);
  expectAttribute(1, 55, 75, red);
  expectAttribute(1, 76, 80, white);
  EXPECT_EQ(row(2), "");
  // After an accepted entry the cursor stands at the start of the next row in white, ready for
  // another question.
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.attribute(), white);
}

struct NumberingCase {
  const char* what;
  std::size_t records;
  std::vector<std::string> names;
  // One character for each entry, in the order of names.
  std::string keys;
  // The number each question shows, one for each of names.
  std::vector<int> offeredNumbers;
  std::vector<std::string> accepted;
};

// GoogleTest calls this to name the parameter in its messages instead of dumping the bytes of the
// struct.
void PrintTo(const NumberingCase& c, std::ostream* out) {
  *out << c.what;
}

class Numbering : public Import, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(Numbering, OffersTheNumberTheRecordGets) {
  const NumberingCase& c = GetParam();
  std::string entries;
  // Choice 1 gives level 200 without a security question, so the scripted keys answer nothing but
  // offers. The name doubles as the tag.
  for (const std::string& name : c.names) entries += "1," + name + ",100," + name + "\r\n";
  writeFiles(c.records, entries);
  for (char key : c.keys) keys.type(std::string(1, key));
  ASSERT_EQ(runImport(), std::nullopt) << c.what;

  EXPECT_EQ(counterAfterReview, static_cast<std::int32_t>(c.records + 1)) << c.what;
  // ASSERT and not EXPECT, because the loop below indexes waits by the position in names.
  ASSERT_EQ(keys.waits.size(), c.names.size()) << c.what;
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    EXPECT_EQ(keys.waits[i].row, question(c.names[i], c.offeredNumbers[i])) << c.what;
  }
  std::string expected;
  for (const std::string& name : c.accepted) expected += recordOf(name, 200, name);
  EXPECT_EQ(appended(), expected) << c.what;
  // The counter ends one past the last record in the file, with declined entries leaving no gap.
  EXPECT_EQ(state.conferenceCounter, static_cast<std::int32_t>(c.records + 1 + c.accepted.size()))
      << c.what;
}

// "mixed" starts with three records: A is accepted as 4, B is declined as 5, C is accepted as 5
// and D is declined as 6. The counter ends on 3 + 1 + 2 = 6.
INSTANTIATE_TEST_SUITE_P(
    Review, Numbering,
    ::testing::Values(
        NumberingCase{"an empty file", 0, {"Alpha"}, "y", {1}, {"Alpha"}},
        NumberingCase{"declines keep the number", 2, {"A", "B", "C"}, "nny", {3, 3, 3}, {"C"}},
        NumberingCase{"all declined", 1, {"A", "B"}, "nn", {2, 2}, {}},
        NumberingCase{"all accepted", 1, {"A", "B", "C"}, "yyy", {2, 3, 4}, {"A", "B", "C"}},
        NumberingCase{"upper-case keys", 0, {"A", "B"}, "NY", {1, 1}, {"B"}},
        NumberingCase{"mixed", 3, {"A", "B", "C", "D"}, "ynYN", {4, 5, 5, 6}, {"A", "C"}}),
    [](const auto& info) { return test::caseName(info.param.what); });

struct Offer {
  std::string name;
  int number;
};

struct NewOnlyCase {
  const char* what;
  std::vector<std::string> records;  // the names of SFMCONF.DAT's records as found
  std::vector<std::string> names;    // the hub's entries in order
  std::string keys;
  std::vector<Offer> offered;
  // Each passed-over entry as the list spells it, with the numbers of the conferences that carry
  // it.
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> passedOver;
  std::vector<std::string> accepted;
};

void PrintTo(const NewOnlyCase& c, std::ostream* out) {
  *out << c.what;
}

class NewOnly : public Import, public ::testing::WithParamInterface<NewOnlyCase> {};

TEST_P(NewOnly, OffersOnlyWhatTheBbsDoesNotCarry) {
  const NewOnlyCase& c = GetParam();
  // writeFiles is not used here because its filler records have no names to match; original is
  // still filled in, since appended() measures by it.
  for (const std::string& name : c.records) original += recordOf(name, 200, "T");
  directory.write(conferencesName, original);
  std::string entries;
  // The quotes keep a comma inside a name, as in "Sysops, Only", from ending the item.
  for (const std::string& name : c.names) entries += "1,\"" + name + "\",100,T\r\n";
  directory.write(workCopyName, hubHeader + entries);
  for (char key : c.keys) keys.type(std::string(1, key));

  NewOnlyOffers newOnly;
  ASSERT_EQ(runImport(&newOnly), std::nullopt);
  ASSERT_EQ(keys.waits.size(), c.offered.size());
  for (std::size_t i = 0; i < c.offered.size(); ++i) {
    // A question longer than a row goes on with its number on a row of its own.
    const std::string asked = question(c.offered[i].name, c.offered[i].number);
    // A 49-character name makes a question of 94 characters. Its first two pieces fill 68 columns,
    // the 16 of " as conference #" no longer fit, and so the awaited row begins with that piece.
    EXPECT_EQ(keys.waits[i].row,
              asked.size() <= 80 ? asked : asked.substr(asked.find(" as conference #")))
        << i;
  }
  ASSERT_EQ(newOnly.passedOver.size(), c.passedOver.size());
  for (std::size_t i = 0; i < c.passedOver.size(); ++i) {
    EXPECT_EQ(newOnly.passedOver[i].name, c.passedOver[i].first) << i;
    EXPECT_EQ(newOnly.passedOver[i].carriedAs, c.passedOver[i].second) << i;
  }
  std::string expected;
  for (const std::string& name : c.accepted) expected += recordOf(name, 200, "T");
  EXPECT_EQ(appended(), expected);
  // Passed-over entries leave the counter alone, just as declined ones do.
  EXPECT_EQ(state.conferenceCounter,
            static_cast<std::int32_t>(c.records.size() + 1 + c.accepted.size()));
}

// Exactly as long as the part of a name that counts for the match, so whatever a case adds behind
// it makes no difference.
const std::string thirtyNine = "Programmers Corner, Archive of the Year";  // 39 bytes

// In the first case General Chat is found as conference 2 and passed over without using a number,
// so "Sysops, Only" is offered as 4. Where Chat stands twice in the list, accepting the first as 1
// makes the second carried by {1}; declining the first adds nothing, so the second is offered,
// again as 1. Names match whole and with their letter case, and two names alike in their first 39
// bytes count as the same.
INSTANTIATE_TEST_SUITE_P(
    Review, NewOnly,
    ::testing::Values(NewOnlyCase{"carried entries pass over, the numbers follow",
                                  {"Main Board", "General Chat", "Programmers Corner"},
                                  {"General Chat", "Sysops, Only", "Programmers Corner"},
                                  "y",
                                  {{"Sysops, Only", 4}},
                                  {{"General Chat", {2}}, {"Programmers Corner", {3}}},
                                  {"Sysops, Only"}},
                      NewOnlyCase{"every record of the same name",
                                  {"Chat", "Games", "Chat"},
                                  {"Chat"},
                                  "",
                                  {},
                                  {{"Chat", {1, 3}}},
                                  {}},
                      NewOnlyCase{"a name only within other names is offered",
                                  {"Chat A", "Games", "Chat B"},
                                  {"Chat"},
                                  "n",
                                  {{"Chat", 4}},
                                  {},
                                  {}},
                      NewOnlyCase{"another letter case is offered",
                                  {"SYSOPS, ONLY"},
                                  {"Sysops, Only"},
                                  "y",
                                  {{"Sysops, Only", 2}},
                                  {},
                                  {"Sysops, Only"}},
                      NewOnlyCase{"a name twice is offered once",
                                  {},
                                  {"Chat", "Chat"},
                                  "y",
                                  {{"Chat", 1}},
                                  {{"Chat", {1}}},
                                  {"Chat"}},
                      NewOnlyCase{"a declined name is offered again",
                                  {},
                                  {"Chat", "Chat"},
                                  "ny",
                                  {{"Chat", 1}, {"Chat", 1}},
                                  {},
                                  {"Chat"}},
                      NewOnlyCase{"an accepted name holds no shorter one",
                                  {},
                                  {"General Chat", "Chat"},
                                  "yy",
                                  {{"General Chat", 1}, {"Chat", 2}},
                                  {},
                                  {"General Chat", "Chat"}},
                      NewOnlyCase{"two names stored the same after the cut",
                                  {"Main Board"},
                                  {thirtyNine + ", Part One", thirtyNine + ", Part Two"},
                                  "y",
                                  {{thirtyNine + ", Part One", 2}},
                                  {{thirtyNine + ", Part Two", {2}}},
                                  {thirtyNine + ", Part One"}},
                      NewOnlyCase{"a long name is carried by its first 39 bytes",
                                  {thirtyNine + " in full"},
                                  {thirtyNine + ", Part Two"},
                                  "",
                                  {},
                                  {{thirtyNine + ", Part Two", {1}}},
                                  {}}));

struct StatusCase {
  const char* label;
  std::size_t records;
  // The counter the pass starts from; it need not be 0.
  std::int32_t counterBefore;
  std::string expected;  // row 2 from column 3
};

void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.label << " after " << c.records << " records, counter " << c.counterBefore;
}

class StatusLine : public Import, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLine, ShowsLabelAndCounterInYellowOnBlue) {
  const StatusCase& c = GetParam();
  directory.write(conferencesName, existingRecords(c.records));
  ConferenceFile file = openConferenceFile(bbs, conferencesName, false);
  screen.clearScreen();
  screen.drawStatusBox();
  state.statusLabel = c.label;
  state.conferenceCounter = c.counterBefore;
  reviewConferences(state, file, screen);

  // One step for each record and one more that finds the end.
  EXPECT_EQ(state.conferenceCounter, c.counterBefore + static_cast<std::int32_t>(c.records) + 1);
  EXPECT_EQ(screen.rowText(2).substr(2, c.expected.size()), c.expected);
  // The text starts in column 3, so its last character stands in column 2 + size: 25 for
  // "Reviewing Conference #1".
  expectAttribute(2, 3, 2 + static_cast<int>(c.expected.size()), status);
  // The box's left edge stays; a long counter runs over the right edge.
  EXPECT_EQ(screen.cell(2, 1).character, 0xB3);
  // Printing the number ends the line, which takes the cursor to the start of row 3.
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.attribute(), status);
}

// The last case starts at 12344 and takes three steps for two records, ending on 12347. Its first
// step does not bring the counter to 1; the whole line is printed because the number's column is
// still 0.
INSTANTIATE_TEST_SUITE_P(Review, StatusLine,
                         ::testing::Values(StatusCase{"Reviewing", 0, 0, "Reviewing Conference #1"},
                                           StatusCase{"Reviewing", 3, 0, "Reviewing Conference #4"},
                                           StatusCase{"Searching", 2, 12344,
                                                      "Searching Conference #12347"}),
                         [](const auto& info) {
                           // Built from all three values because the struct has no description of
                           // its own, and test names within a suite must differ:
                           // "Reviewing0_counter0", "Reviewing3_counter0".
                           return std::string(info.param.label) +
                                  std::to_string(info.param.records) + "_counter" +
                                  std::to_string(info.param.counterBefore);
                         });

TEST_F(Import, OtherKeysAskAgainWithTheSameNumber) {
  writeFiles(0, "1,X,1,T\r\n");
  // Two extended keys and a letter that is neither y nor n, then the y that ends the loop.
  keys.press(extendedKey(scan::f1)).type("x").press(extendedKey(scan::up)).type("y");
  ASSERT_EQ(runImport(), std::nullopt);

  const std::string again = question("X", 1) + " Enter Y or N only";
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(row(r), again) << "row " << r;
    // The question for X is 46 characters long, so the 18 of the reminder stand in columns 47 to
    // 64.
    expectAttribute(r, 47, 64, blinkRed);
  }
  EXPECT_EQ(row(4), question("X", 1) + " Y");
  ASSERT_EQ(keys.waits.size(), 4u);
  // Asking again happens inside one offer: the counter was raised once, to 2, and the number shown
  // stays 1.
  for (const Wait& wait : keys.waits) EXPECT_EQ(wait.counter, 2);
  EXPECT_EQ(appended(), recordOf("X", 200, "T"));
}

struct SecurityCase {
  const char* what;
  std::string choice;  // item 1 as it stands in the list
  std::string answer;  // typed at "Conference Security", empty when not asked
  int level;           // -1: the record is refused
};

void PrintTo(const SecurityCase& c, std::ostream* out) {
  *out << c.what;
}

class SecurityLevel : public Import, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(SecurityLevel, IsTwoHundredOrTheSysopsAnswer) {
  const SecurityCase& c = GetParam();
  writeFiles(3, c.choice + ",Chat,7,CH\r\n");
  keys.type("y");
  // The carriage return ends the typed number; the y before it needs none.
  if (!c.answer.empty()) keys.type(c.answer + "\r");
  std::optional<std::string> failed = runImport();
  // Holds for the refused levels too: the answer is read in full before the record is built and
  // turned down.
  EXPECT_TRUE(keys.exhausted()) << c.what;

  std::string asked = c.answer.empty() ? "" : test::securityPrompt + c.answer;
  // The question and its echo fill row 1, so the security prompt stands on row 2, which stays
  // blank when the choice already settles the level.
  EXPECT_EQ(row(2), asked) << c.what;
  if (c.level < 0) {
    EXPECT_EQ(failed, std::optional<std::string>(failure::illegalFunctionCall)) << c.what;
    // The level is refused while the record is being built, before anything is appended.
    EXPECT_EQ(appended(), "") << c.what;
    return;
  }
  ASSERT_EQ(failed, std::nullopt) << c.what;
  std::string record = appended();
  ASSERT_EQ(record.size(), recordSize) << c.what;
  // The level is stored in two bytes of the record, 0 and 64. The cast matters because 200 and 255
  // would read as negative where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(record[0]), c.level) << c.what;
  EXPECT_EQ(static_cast<unsigned char>(record[64]), c.level) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Review, SecurityLevel,
                         ::testing::Values(SecurityCase{"choice 1", "1", "", 200},
                                           SecurityCase{"choice -3", "-3", "", 200},
                                           SecurityCase{"choice 0.6 rounds to 1", "0.6", "", 200},
                                           SecurityCase{"choice 0", "0", "255", 255},
                                           SecurityCase{"choice 0.5 rounds to 0", "0.5", "17", 17},
                                           SecurityCase{"empty choice", "", "17", 17},
                                           SecurityCase{"a word", "word", "0", 0},
                                           SecurityCase{"ampersand alone", "&7", "150", 150},
                                           SecurityCase{"ampersand, zero", "&07", "150", 150},
                                           SecurityCase{"minus, ampersand", "-&7", "150", 150},
                                           SecurityCase{"hexadecimal &H7", "&H7", "", 200},
                                           SecurityCase{"octal &O7", "&O7", "", 200},
                                           SecurityCase{"answer 256", "0", "256", -1},
                                           SecurityCase{"answer -1", "0", "-1", -1}),
                         [](const auto& info) { return test::caseName(info.param.what); });

struct EntryFailureCase {
  const char* what;
  std::string entries;
  std::string keys;
  std::string message;
  std::vector<std::string> accepted;  // records in the file afterwards, after the original ones
  bool keysLeft;                      // the failure struck before every key was taken
};

void PrintTo(const EntryFailureCase& c, std::ostream* out) {
  *out << c.what;
}

class EntryFailure : public Import, public ::testing::WithParamInterface<EntryFailureCase> {};

TEST_P(EntryFailure, KeepsTheRecordsAcceptedBefore) {
  const EntryFailureCase& c = GetParam();
  writeFiles(2, c.entries);
  for (char key : c.keys) keys.type(std::string(1, key));
  EXPECT_EQ(runImport(), std::optional<std::string>(c.message)) << c.what;
  std::string expected;
  for (const std::string& name : c.accepted) expected += recordOf(name, 200, "T");
  // A failing entry appends nothing itself and takes nothing back: the records of the entries
  // before it stay.
  EXPECT_EQ(appended(), expected) << c.what;
  // Tells how far the failing entry got, since keys left over mean that a later question was never
  // reached.
  EXPECT_EQ(!keys.exhausted(), c.keysLeft) << c.what;
}

const std::string threeEntries = "1,One,1,T\r\n1,Two,2,T\r\n1,Three,3,T\r\n";

// An extra line end after the last entry counts as the start of another, which then runs out of
// input. 1E10 fails in the conversion with an overflow; had the name been read first, the failure
// would have been the end of input. A name that is too long is refused before the level is asked,
// so "5" stays unread, while a tag that is too long is refused only after the level was typed.
INSTANTIATE_TEST_SUITE_P(
    Review, EntryFailure,
    ::testing::Values(EntryFailureCase{"an empty line after the list",
                                       threeEntries + "\r\n",
                                       "yyy",
                                       failure::inputPastEnd,
                                       {"One", "Two", "Three"},
                                       false},
                      EntryFailureCase{
                          "a list without entries", "", "y", failure::inputPastEnd, {}, true},
                      // Item 1 is converted before the rest of the entry is read.
                      EntryFailureCase{"an item 1 too large, the entry cut after it",
                                       "1,One,1,T\r\n1E10",
                                       "yy",
                                       failure::overflow,
                                       {"One"},
                                       true},
                      EntryFailureCase{"a name of 256 characters, before any question",
                                       "1,One,1,T\r\n0," + std::string(256, 'n') + ",2,T\r\n",
                                       "yy5\r",
                                       failure::illegalFunctionCall,
                                       {"One"},
                                       true},
                      EntryFailureCase{"a tag of 256 characters, after the level",
                                       "0,Two,2," + std::string(256, 't') + "\r\n",
                                       "y5\r",
                                       failure::illegalFunctionCall,
                                       {},
                                       false}),
    [](const auto& info) { return test::caseName(info.param.what); });

// An offer numbers the record one past the counter: at the top of its range the offer fails
// before it asks or appends anything.
TEST_F(Import, AnOfferPastTheTopOfTheCounterFailsWithOverflow) {
  writeFiles(1, "1,One,1,T\r\n");
  keys.type("y");
  ConferenceFile file = openConferenceFile(bbs, conferencesName, true);
  HubListFile workCopy = openHubList(bbs, workCopyName);
  readHubHeader(workCopy);
  reviewConferences(state, file, screen);
  // Set by hand after the review, which needs the counter to count the one record; the next offer
  // then finds it at its maximum.
  state.conferenceCounter = 2147483647;
  try {
    offerHubConferences(state, file, workCopy, screen, offers);
    // ADD_FAILURE does not leave the function as FAIL would, so the file is still closed below.
    ADD_FAILURE() << "offered as conference #" << state.conferenceCounter;
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message(), failure::overflow);
  }
  file.close();
  // The counter is raised before the question is printed, so its failure leaves no wait recorded
  // and the y untaken.
  EXPECT_TRUE(keys.waits.empty());
  EXPECT_FALSE(keys.exhausted());
  EXPECT_EQ(appended(), "");
}

TEST_F(Import, ALongQuestionWrapsAndADeclineBlanksOnlyItsLastRow) {
  const std::string longName(70, 'L');
  writeFiles(0, "1," + longName + ",1,T\r\n1,S,2,T\r\n");
  keys.type("n").type("y");
  ASSERT_EQ(runImport(), std::nullopt);

  ASSERT_EQ(keys.waits.size(), 2u);
  // The 70 characters of the name do not fit behind the 19 of the opening words and go to row 2; "
  // as conference #" does not fit behind the name and goes to row 3, where the key is awaited.
  EXPECT_EQ(keys.waits[0].rowNumber, 3);
  EXPECT_EQ(keys.waits[0].row, " as conference # 1 ? (y/n)");
  EXPECT_EQ(row(1), "Do you wish to add");
  EXPECT_EQ(row(2), longName);
  expectAttribute(2, 1, 70, white);
  // The refusal blanks the cursor's row alone, so the first two rows of the declined question
  // remain and the next question starts on row 3.
  EXPECT_EQ(row(3), question("S", 1) + " Y");
  // The new question takes 46 columns and its echo two more, which leaves the blanked red showing
  // from column 49.
  expectAttribute(3, 49, 75, red);
  EXPECT_EQ(appended(), recordOf("S", 200, "T"));
}

TEST(AskSecurityLevel, AsksOnlyForAChoiceOfZero) {
  TextScreen screen;
  screen.clearScreen();
  test::ScriptedKeySource keys;
  keys.type("42\r");
  Keyboard keyboard(screen, keys);
  // A choice other than 0 returns before anything is printed or read: the keys are still there and
  // row 1 is blank.
  EXPECT_EQ(askSecurityLevel(7, keyboard, screen), 200);
  EXPECT_FALSE(keys.exhausted());
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
  EXPECT_EQ(askSecurityLevel(0, keyboard, screen), 42);
  EXPECT_TRUE(keys.exhausted());
  // The question mark and the blank behind the prompt come from readNumber, and the typed digits
  // follow them.
  EXPECT_EQ(screen.rowText(1).substr(0, 23), "Conference Security? 42");
  EXPECT_EQ(screen.cell(1, 1).attribute, white);
  EXPECT_EQ(screen.row(), 2);
}

// Each step prints only the number again, and the screen spells it out only when it is looked
// at; the screen must be exactly what printing the whole status line every time gives, across
// every change of the counter's width and from one pass to the next.
TEST(ScanStepScreen, ReprintingOnlyTheNumberLeavesTheSameScreen) {
  TemporaryBbs directory;
  // 1203 records take the counter to 1204, through the changes from one digit to two, three and
  // four.
  directory.write(conferencesName, existingRecords(3) + std::string(1200 * recordSize, 'x'));
  BbsDirectory bbs(directory.path());
  TextScreen quick;
  TextScreen whole;
  ScanState quickState;
  // Both passes share quickState, so the second starts with the first one's column and shown
  // number still in it. Its counter comes to 1 on the first step, which prints the new label in
  // full.
  for (const char* label : {"Reviewing", "Searching"}) {
    for (TextScreen* screen : {&quick, &whole}) {
      screen->setColour(15, 0);
      screen->clearScreen();
      screen->drawStatusBox();
    }
    quickState.statusLabel = label;
    quickState.conferenceCounter = 0;
    ConferenceFile quickFile = openConferenceFile(bbs, conferencesName, false);
    std::int32_t counter = 0;
    do {
      scanStep(quickState, quickFile, quick);
      whole.setColour(14, 1);
      whole.moveCursor(2, 3);
      whole.printLine(std::string(label) + " Conference #" + std::to_string(++counter));
      // Looked at only now and then, as a display does: the digits in between stay unspelled.
      if (counter % 97 != 0 && !quickFile.atEnd()) continue;
      ASSERT_EQ(quick.rowText(2), whole.rowText(2)) << label << " " << counter;
      for (int column = 1; column <= TextScreen::columns; ++column) {
        ASSERT_EQ(quick.cell(2, column), whole.cell(2, column)) << column;
        ASSERT_EQ(quick.known(2, column), whole.known(2, column)) << column;
      }
      ASSERT_EQ(quick.row(), whole.row());
      ASSERT_EQ(quick.column(), whole.column());
      ASSERT_EQ(quick.attribute(), whole.attribute());
    } while (!quickFile.atEnd());
    EXPECT_EQ(quickState.conferenceCounter, 1204);
    EXPECT_EQ(quick.rowText(2).substr(2, 26), std::string(label) + " Conference #1204");
  }
}

// The counter's range is checked on every step: at its top the step fails before it reads,
// prints or wraps.
TEST(ScanStepCounter, FailsWithOverflowPastTheTopOfItsRange) {
  TemporaryBbs directory;
  directory.write(conferencesName, existingRecords(2));
  BbsDirectory bbs(directory.path());
  TextScreen screen;
  screen.clearScreen();
  screen.drawStatusBox();
  ScanState state;
  state.statusLabel = "Searching";
  // One below the maximum, so the first step must still succeed and the second must fail.
  state.conferenceCounter = 2147483646;
  ConferenceFile file = openConferenceFile(bbs, conferencesName, false);
  scanStep(state, file, screen);
  EXPECT_EQ(state.conferenceCounter, 2147483647);
  // The 33 characters are the 22 of the label, ten digits and one blank behind them.
  EXPECT_EQ(screen.rowText(2).substr(2, 33), "Searching Conference #2147483647 ");
  EXPECT_EQ(file.position(), recordSize);
  try {
    scanStep(state, file, screen);
    FAIL() << "counted past 2147483647 to " << state.conferenceCounter;
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.message(), failure::overflow);
  }
  // countOne compares before it adds and is the first call of a step, so counter, file position
  // and status line stand as the last good step left them.
  EXPECT_EQ(state.conferenceCounter, 2147483647);
  EXPECT_EQ(file.position(), recordSize);
  EXPECT_EQ(screen.rowText(2).substr(2, 33), "Searching Conference #2147483647 ");
}

}  // namespace
}  // namespace quillset
