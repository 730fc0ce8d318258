/*
 * Tests the check of a hub list in its two stages. The first tests read lists held in strings and
 * compare the entries, or the place and cause of the failure, with values worked out by hand. The
 * MatchingConferences fixture then writes an SFMCONF.DAT into a temporary directory and sends a
 * list through reading and matching, with or without --new-only. The counter tests at the end pass
 * only a length and no file, so that they can reach the 32-bit limit. Expected conference numbers
 * follow from the count of records written before them.
 */
#include "check/hub_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "files/file_system.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

// Spelled out here: the table of broken lists below is built from it before main.
const std::string rivulet =
    "RIVULET\r\nRiverbank BBS, hub node\r\n1,General Chat,101,GENERAL\r\n"
    "  0 , \"Sysops, Only\" , 102 , SYSOPS\r\n1\r\nProgrammers Corner\r\n103\r\nCODING\r\n";

TEST(HubCheck, ReadsTheWorkedExampleAsTheImportDoes) {
  HubListReading reading = readHubListForCheck(rivulet);
  // The cause is streamed only when the assertion fails, thus only when there is a failure to take
  // it from.
  ASSERT_FALSE(reading.failure) << reading.failure->cause;
  EXPECT_EQ(reading.header.hostSystemName, "RIVULET");
  EXPECT_EQ(reading.header.hostTag, "Riverbank BBS, hub node");
  ASSERT_EQ(reading.entries.size(), 3u);
  // The comma inside the quotation marks belongs to the name and does not end the item.
  EXPECT_EQ(reading.entries[1].name, "Sysops, Only");
  EXPECT_EQ(reading.entries[2].hubConferenceId, "103");
  // The third entry has each item on a line of its own: a line end closes an item just as a comma
  // does.
  EXPECT_EQ(reading.entries[2].tag, "CODING");
  std::vector<bool> asks;
  for (const CheckedEntry& entry : reading.entries) asks.push_back(entry.asksSecurity);
  EXPECT_EQ(asks, (std::vector<bool>{false, true, false}));
}

TEST(HubCheck, MarksNamesAndTagsThatAreStoredCutShort) {
  const std::string name45(45, 'n');
  const std::string tag20(20, 't');
  // Entry 1 exceeds both limits, 45 bytes against 39 and 20 against 15. Entry 2 sits right on the
  // name's limit, 9 + 30 = 39, and its 14-byte tag stays below 15, so neither of its texts counts
  // as cut.
  HubListReading reading =
      readHubListForCheck("H\r\nT\r\n1," + name45 + ",1," + tag20 + "\r\n1,Exactly39" +
                          std::string(30, 'x') + ",2,FIFTEENCHARSXX\r\n");
  ASSERT_FALSE(reading.failure) << reading.failure->cause;
  ASSERT_EQ(reading.entries.size(), 2u);
  EXPECT_EQ(reading.entries[0].storedName(), name45.substr(0, 39));
  EXPECT_TRUE(reading.entries[0].nameCut());
  EXPECT_EQ(reading.entries[0].storedTag(), tag20.substr(0, 15));
  EXPECT_TRUE(reading.entries[0].tagCut());
  EXPECT_EQ(reading.entries[1].storedName().size(), 39u);
  EXPECT_FALSE(reading.entries[1].nameCut());
  EXPECT_FALSE(reading.entries[1].tagCut());
}

struct BrokenList {
  // Also becomes the last part of the test's name, so it is limited to letters, digits and
  // underscores.
  const char* what;
  std::string bytes;
  int entry;
  int item;
  std::size_t line;
  std::size_t offset;
  const char* message;
  const char* cause;
  // Has googletest print a case by its name; without it the object's raw bytes would be dumped.
  friend void PrintTo(const BrokenList& c, std::ostream* out) { *out << c.what; }
};

class BrokenLists : public ::testing::TestWithParam<BrokenList> {};

TEST_P(BrokenLists, SayWhereTheRunStopsAndWhy) {
  const BrokenList& c = GetParam();
  HubListReading reading = readHubListForCheck(c.bytes);
  // Fatal, because the lines below dereference the failure.
  ASSERT_TRUE(reading.failure);
  const ListFailure& failure = *reading.failure;
  EXPECT_EQ(failure.entry, c.entry);
  EXPECT_EQ(failure.item, c.item);
  EXPECT_EQ(failure.line, c.line);
  EXPECT_EQ(failure.offset, c.offset);
  EXPECT_EQ(failure.message, c.message);
  // Position 0 means that the cause begins with the expected words, so a case may give just the
  // start of a long one.
  EXPECT_EQ(failure.cause.find(c.cause), 0u) << failure.cause;
}

const std::string header = "H\r\nT\r\n";  // 6 bytes, entries from line 3

// A read that runs out of data is placed at the end: 6 header bytes and the 29 of the unclosed
// quotation give 35. An overlong text is placed at the byte that did not fit, 6 + 2 + 32,766, with
// one more where a quotation mark opens the item. A choice that overflows is placed after its
// comma, 6 + 5 = 11. A record that cannot be built is placed at the start of the item: 6 + 2 = 8
// for the name, 6 + 6 = 12 for the tag.
const BrokenList brokenLists[] = {
    {"lf_line_ends", "RIVULET\nRiverbank\n1,General Chat,101,GENERAL\n", 0, 2, 4, 45,
     failure::inputPastEnd,
     "the lines end in LF only: the first line takes in the whole file; convert it to CR LF"},
    {"quote_never_closed", header + "1,\"General Chat,101,GENERAL\r\n", 1, 3, 4, 35,
     failure::inputPastEnd, "a quoted item is never closed"},
    {"last_entry_three_items", header + "1,A,101,TAG\r\n1,B,102\r\n", 2, 4, 5, 28,
     failure::inputPastEnd, "the last entry has 3 of its 4 items"},
    {"line_of_40000_bytes", std::string(40000, 'x') + "\r\nT\r\n1,A,1,T\r\n", 0, 1, 1, 32766,
     failure::stringTooLong, "a line of 40,000 bytes, more than 32,766"},
    {"item_line_of_40000_bytes", header + "1," + std::string(39998, 'x') + "\r\n", 1, 2, 3,
     6 + 2 + 32766, failure::stringTooLong, "a line of 40,000 bytes, more than 32,766"},
    {"long_quote_never_closed", header + "1,\"" + std::string(40000, 'x'), 1, 2, 3, 6 + 3 + 32766,
     failure::stringTooLong, "a quoted item is never closed"},
    {"empty_file", "", 0, 1, 1, 0, failure::inputPastEnd, "the file is empty"},
    {"begins_with_byte_26",
     "\x1A"
     "H\r\nT\r\n",
     0, 1, 1, 0, failure::inputPastEnd, "the file begins with byte 26"},
    {"one_line", "H\r\n", 0, 2, 2, 3, failure::inputPastEnd, "the file has only one line"},
    {"no_entry", header, 1, 1, 3, 6, failure::inputPastEnd, "the list has no entry"},
    {"blank_line_after_last_entry", rivulet + "\r\n", 4, 2, 10, rivulet.size() + 2,
     failure::inputPastEnd, "blank lines or blanks after the last entry"},
    {"security_choice_too_large", header + "1e20,A,1,T\r\n", 1, 1, 3, 11, failure::overflow,
     "the security choice \"1e20\""},
    {"name_of_256_bytes", header + "1," + std::string(256, 'n') + ",1,T\r\n", 1, 2, 3, 8,
     failure::illegalFunctionCall, "the name has 256 bytes, more than 255"},
    {"tag_of_300_bytes", header + "1,A,1," + std::string(300, 't') + "\r\n", 1, 4, 3, 12,
     failure::illegalFunctionCall, "the tag has 300 bytes, more than 255"},
};

INSTANTIATE_TEST_SUITE_P(Causes, BrokenLists, ::testing::ValuesIn(brokenLists),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(HubCheck, AnEntryCutShortIsNotListedButTheOnesBeforeItAre) {
  // The second entry has no tag. An entry joins the list only once its four items are read, so one
  // is left beside the failure.
  HubListReading reading = readHubListForCheck(header + "1,A,101,TAG\r\n1,B,102\r\n");
  ASSERT_EQ(reading.entries.size(), 1u);
  EXPECT_EQ(reading.entries[0].name, "A");
}

class MatchingConferences : public ::testing::Test {
 protected:
  // Takes a case through both stages, with the records as the bytes of the file. The reading is
  // returned by value and outlives the file and the directory object opened here.
  HubListReading matched(const std::string& records, const std::string& list = rivulet,
                         bool newOnly = false) {
    directory_.write("SFMCONF.DAT", records);
    BbsDirectory directory(directory_.path());
    FileHandle handle = directory.openForReading("SFMCONF.DAT");
    ConferenceFileState state;
    state.kind = ConferenceFileState::Kind::records;
    // Taken while `handle` still owns the file; the next step moves it away.
    state.length = handle.size();
    ConferenceFile file(std::move(handle), false);
    // Read without `passingOver` even for a --new-only case, which makes no difference as long as
    // the names and tags in the lists can all be built into records.
    HubListReading reading = readHubListForCheck(list);
    matchConferences(reading, state, &file, newOnly);
    return reading;
  }
  test::TemporaryBbs directory_;
};

TEST_F(MatchingConferences, NumbersOffersAfterTheRecordsAndFindsWhatTheSearchFinds) {
  // Five records stand, so the three entries are offered as 6, 7 and 8. "General Chat" is found in
  // record 2 and again inside the longer name of record 4.
  HubListReading reading =
      matched(test::nameOnlyRecord("Main Board") + test::nameOnlyRecord("General Chat") +
              test::nameOnlyRecord("Programmers Corner") +
              test::nameOnlyRecord("General Chat Archive") + test::nameOnlyRecord("SYSOPS, ONLY"));
  ASSERT_EQ(reading.entries.size(), 3u);
  EXPECT_EQ(reading.entries[0].offeredAs, 6);
  EXPECT_EQ(reading.entries[2].offeredAs, 8);
  EXPECT_EQ(reading.entries[0].alreadyAs, (std::vector<std::int32_t>{2, 4}));
  EXPECT_EQ(reading.entries[1].alreadyAs, std::vector<std::int32_t>{});  // letter case differs
  EXPECT_EQ(reading.entries[2].alreadyAs, std::vector<std::int32_t>{3});
}

TEST_F(MatchingConferences, FindsForTheWarningsWhatTheSearchWillNotMatch) {
  using test::nameOnlyRecord;
  // The two names made from this differ only in byte 40, which is not stored, so entry 4 repeats
  // entry 3. Entry 5 repeats entry 2, which gives 0, 0, 0, 3, 2.
  const std::string cut(39, 'x');
  HubListReading reading =
      matched(nameOnlyRecord("SYSOPS, ONLY") + nameOnlyRecord("General Chat") +
                  nameOnlyRecord("general chat archive") + nameOnlyRecord("sysops, only (old)"),
              "H\r\nT\r\n0,\"Sysops, Only\",1,S\r\n1,General Chat,2,G\r\n1," + cut + "1,3,X\r\n1," +
                  cut + "2,4,X\r\n1,General Chat,5,G\r\n");
  ASSERT_EQ(reading.entries.size(), 5u);
  // The search in any letter case looks inside longer names too, hence record 4 beside record 1.
  EXPECT_EQ(reading.entries[0].caseOnly,
            (std::vector<CaseOnlyMatch>{{1, "SYSOPS, ONLY"}, {4, "sysops, only (old)"}}));
  // Found by the search: no other record is a warning.
  EXPECT_EQ(reading.entries[1].alreadyAs, std::vector<std::int32_t>{2});
  EXPECT_EQ(reading.entries[1].caseOnly, std::vector<CaseOnlyMatch>{});
  std::vector<int> sameAs;
  for (const CheckedEntry& entry : reading.entries) sameAs.push_back(entry.sameStoredNameAs);
  EXPECT_EQ(sameAs, (std::vector<int>{0, 0, 0, 3, 2}));
}

struct NewOnlyMatch {
  const char* what;
  std::vector<std::string> records;
  // Only the entry lines; the test puts the two header lines before them.
  std::string entries;
  std::vector<std::int32_t> offeredAs;  // 0: passed over
  // One list for each entry, empty where the entry is offered.
  std::vector<std::vector<std::int32_t>> carriedAs;
};

void PrintTo(const NewOnlyMatch& c, std::ostream* out) {
  *out << c.what;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NewOnlyMatching : public MatchingConferences,
                        public ::testing::WithParamInterface<NewOnlyMatch> {};

TEST_P(NewOnlyMatching, NumbersOnlyWhatTheRunOffers) {
  const NewOnlyMatch& c = GetParam();
  std::string records;
  for (const std::string& name : c.records) records += test::nameOnlyRecord(name);
  HubListReading reading = matched(records, "H\r\nT\r\n" + c.entries, true);
  // Fatal on a mismatch, since the loop uses one index for the entries and both expected lists.
  ASSERT_EQ(reading.entries.size(), c.offeredAs.size());
  for (std::size_t i = 0; i < c.offeredAs.size(); ++i) {
    EXPECT_EQ(reading.entries[i].offeredAs, c.offeredAs[i]) << i;
    EXPECT_EQ(reading.entries[i].passedOver, c.offeredAs[i] == 0) << i;
    EXPECT_EQ(reading.entries[i].carriedAs, c.carriedAs[i]) << i;
  }
}

// Without a name generator the tests are numbered, so `what` may contain blanks here. In the first
// case four records stand and the carried entries use up no number, which gives 0, 5, 0, 6. In "a
// name twice" the first Chat is accepted as 2, and the second is passed over for that conference
// although the file does not hold it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewOnlyMatching,
    ::testing::Values(
        NewOnlyMatch{"carried ones take no number",
                     {"Main Board", "General Chat", "Programmers Corner", "General Chat Archive"},
                     "1,General Chat,1,G\r\n1,Sysops,2,S\r\n1,Programmers Corner,3,P\r\n"
                     "1,Games,4,G\r\n",
                     {0, 5, 0, 6},
                     {{2}, {}, {3}, {}}},
        NewOnlyMatch{"a name within a longer one is offered",
                     {"Music Lovers"},
                     "1,Music,1,M\r\n",
                     {2},
                     {{}}},
        // The fill bytes (0x2E) and the length byte (12 for these names) are no part of a name.
        NewOnlyMatch{"nothing through the fill or the length byte",
                     {"Main Board", "General Chat", "Games Corner"},
                     "1,...,1,A\r\n1,Main Board.,2,B\r\n1,\x0c,3,C\r\n",
                     {4, 5, 6},
                     {{}, {}, {}}},
        NewOnlyMatch{
            "a name twice", {"Main Board"}, "1,Chat,1,C\r\n1,Chat,2,C\r\n", {2, 0}, {{}, {2}}},
        NewOnlyMatch{"a long name by its stored 39 bytes",
                     {"Programmers Corner, Archive of the Year"},
                     "1,\"Programmers Corner, Archive of the Year, Part Two\",1,P\r\n",
                     {0},
                     {{1}}},
        NewOnlyMatch{
            "letter case is offered", {"SYSOPS, ONLY"}, "1,\"Sysops, Only\",1,S\r\n", {2}, {{}}}));

TEST_F(MatchingConferences, NamesForAnOfferedEntryTheRecordsThatComeCloseButDoNotCarryIt) {
  using test::conferenceRecord;
  const std::string records = conferenceRecord("Tolvane General", "TVGENERAL", 200) +
                              conferenceRecord("Music ", "MUS", 200) +
                              conferenceRecord("Chat", "CHAT", 200);
  const std::string list =
      "H\r\nT\r\n1,Tolvane Chat,2,TVGENERAL\r\n1,Music,5,MUSIC\r\n1,Chat,9,chat\r\n";
  // The same records and list go through both modes, so each difference below comes from `newOnly`
  // alone; the last entry is offered as 6 in the plain run and passed over in the other.
  for (bool newOnly : {false, true}) {
    HubListReading reading = matched(records, list, newOnly);
    ASSERT_EQ(reading.entries.size(), 3u);
    const CheckedEntry& renamed = reading.entries[0];
    ASSERT_EQ(renamed.taggedAlike.size(), 1u) << newOnly;
    EXPECT_EQ(renamed.taggedAlike[0].number, 1);
    // "Music " holds "Music", so the search links it; only --new-only decides by the name.
    const CheckedEntry& music = reading.entries[1];
    // The link is the same in both modes, since the search goes by the bytes and not by the whole
    // name.
    EXPECT_EQ(music.alreadyAs, std::vector<std::int32_t>{2});
    EXPECT_EQ(music.passedOver, false);
    // The plain run leaves nearlyNamed empty; with --new-only the trailing blank makes "Music " a
    // near name and not the same one.
    EXPECT_EQ(music.nearlyNamed.size(), newOnly ? 1u : 0u);
    // A carried entry warns of nothing; its tag in another letter case is its own record's.
    const CheckedEntry& chat = reading.entries[2];
    EXPECT_EQ(chat.passedOver, newOnly);
    EXPECT_TRUE(chat.taggedAlike.empty());
  }
}

TEST_F(MatchingConferences, NamesTheLinksByAPartOfANameAndTheRecordsWithSeveralConfLines) {
  using test::nameOnlyRecord;
  // The three entries cover a whole name that also lies within longer ones, a part of one name,
  // and a part that reaches into the fill.
  HubListReading reading =
      matched(nameOnlyRecord("Main Board") + nameOnlyRecord("General Chat") +
                  nameOnlyRecord("General Chat Archive") + nameOnlyRecord("Tolvane General Chat"),
              "H\r\nT\r\n1,General Chat,2,G\r\n1,Tolvane General,11,T\r\n1,Board.,12,B\r\n");
  ASSERT_EQ(reading.entries.size(), 3u);
  const auto numbers = [](const std::vector<StoredConference>& conferences) {
    std::vector<std::int32_t> result;
    for (const StoredConference& conference : conferences) result.push_back(conference.number);
    return result;
  };
  // #2 is the entry's own stored name: no warning for it.
  EXPECT_EQ(reading.entries[0].alreadyAs, (std::vector<std::int32_t>{2, 3, 4}));
  // The expected names are those of the records, not of the entry, so that a reader can see which
  // conference the link goes to.
  EXPECT_EQ(numbers(reading.entries[0].linkedByPart), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(reading.entries[0].linkedByPart[0].name, "General Chat Archive");
  // Through the fill: "Main Board" and its 0x2E bytes hold "Board.".
  EXPECT_EQ(numbers(reading.entries[2].linkedByPart), std::vector<std::int32_t>{1});
  EXPECT_EQ(reading.entries[2].linkedByPart[0].name, "Main Board");
  // Told once, on the last entry that links the record.
  EXPECT_TRUE(reading.entries[0].severalConfLines.empty());
  // Record 4, "Tolvane General Chat", holds both "General Chat" and "Tolvane General", so it has
  // the hub ids 2 and 11, in list order. Records 2 and 3 are linked by one entry alone and are not
  // told.
  EXPECT_EQ(reading.entries[1].severalConfLines,
            (std::vector<CheckedEntry::SeveralLines>{{4, {"2", "11"}}}));
}

TEST_F(MatchingConferences, APartialTailIsNoConference) {
  // The cut record bears the name of the first entry, so counting it as a conference would show up
  // as a match.
  std::string tail = test::nameOnlyRecord("General Chat").substr(0, 100);
  HubListReading reading = matched(test::nameOnlyRecord("Main Board") + tail);
  EXPECT_EQ(reading.entries[0].alreadyAs, std::vector<std::int32_t>{});
  // The division in wholeRecords drops the 100 bytes left over: one record, so the first offer is
  // 2.
  EXPECT_EQ(reading.entries[0].offeredAs, 2);
}

TEST(HubCheck, AMissingConferenceFileNumbersFromOne) {
  HubListReading reading = readHubListForCheck(rivulet);
  // A default state is of kind `missing`, which counts as no records and is no reason to refuse
  // the run, so the numbers start at 1 with no file to read.
  ConferenceFileState missing;
  matchConferences(reading, missing, nullptr);
  EXPECT_EQ(reading.entries[0].offeredAs, 1);
  EXPECT_EQ(reading.entries[2].offeredAs, 3);
  EXPECT_FALSE(missing.refusedByRun());
}

TEST(HubCheck, TheRunRefusesAConferenceFileOfPartialRecordsOrNoFileAtAll) {
  using Kind = ConferenceFileState::Kind;
  // 256 bytes divide evenly into records, while 257 leave one byte over.
  EXPECT_FALSE((ConferenceFileState{Kind::records, 256, {}}.refusedByRun()));
  EXPECT_TRUE((ConferenceFileState{Kind::records, 257, {}}.refusedByRun()));
  EXPECT_TRUE((ConferenceFileState{Kind::directory, 0, {}}.refusedByRun()));
  EXPECT_TRUE((ConferenceFileState{Kind::unreadable, 0, {}}.refusedByRun()));
}

// The run's counter: it ends the review one past the records and stands one past the number
// offered, so its last usable number is 2,147,483,646.
struct CounterCase {
  const char* what;
  // 64 bits wide, as the cases go beyond what the run's 32-bit counter can hold.
  std::uint64_t records;
  std::vector<std::int32_t> offered;  // the numbers offered before the counter overflows
  bool overflows;
  friend void PrintTo(const CounterCase& c, std::ostream* out) { *out << c.what; }
};

class RunCounter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(RunCounter, NumbersTheOffersAsTheRunDoes) {
  const CounterCase& c = GetParam();
  HubListReading reading = readHubListForCheck("H\r\nT\r\n1,A,1,A\r\n1,B,2,B\r\n1,C,3,C\r\n");
  ASSERT_EQ(reading.entries.size(), 3u);
  ConferenceFileState state;
  state.kind = ConferenceFileState::Kind::records;
  // The count comes from this length alone. With a null file no record is read, so billions of
  // them need not exist.
  state.length = c.records * recordSize;
  matchConferences(reading, state, nullptr);
  std::vector<std::int32_t> offered;
  for (const CheckedEntry& entry : reading.entries) offered.push_back(entry.offeredAs);
  EXPECT_EQ(offered, c.offered);
  EXPECT_EQ(!reading.overflow.empty(), c.overflows) << reading.overflow;
  // Tells the two ways to overflow apart. At 2,147,483,646 records the count itself succeeds and
  // the first offer fails; from 2,147,483,647 on the count fails before any offer. Both leave no
  // entries.
  EXPECT_EQ(state.countOverflows(), c.records >= 2147483647u);
}

// The cases step over the limit one record at a time. After 2,147,483,643 records the three offers
// end exactly on the last usable number; with one record more the third entry is dropped, and with
// three more none is left.
INSTANTIATE_TEST_SUITE_P(
    HubCheck, RunCounter,
    ::testing::Values(
        CounterCase{"room_for_all_three", 2147483643u, {2147483644, 2147483645, 2147483646}, false},
        CounterCase{"room_for_two", 2147483644u, {2147483645, 2147483646}, true},
        CounterCase{"room_for_none", 2147483645u + 1, {}, true},
        CounterCase{"counted_but_one_past", 2147483647u, {}, true},
        CounterCase{"two_to_the_31", 2147483648u, {}, true},
        CounterCase{"far_beyond", std::uint64_t{1} << 40, {}, true}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillset
