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
  ASSERT_FALSE(reading.failure) << reading.failure->cause;
  EXPECT_EQ(reading.header.hostSystemName, "RIVULET");
  EXPECT_EQ(reading.header.hostTag, "Riverbank BBS, hub node");
  ASSERT_EQ(reading.entries.size(), 3u);
  EXPECT_EQ(reading.entries[1].name, "Sysops, Only");
  EXPECT_EQ(reading.entries[2].hubConferenceId, "103");
  EXPECT_EQ(reading.entries[2].tag, "CODING");
  std::vector<bool> asks;
  for (const CheckedEntry& entry : reading.entries) asks.push_back(entry.asksSecurity);
  EXPECT_EQ(asks, (std::vector<bool>{false, true, false}));
}

TEST(HubCheck, MarksNamesAndTagsThatAreStoredCutShort) {
  const std::string name45(45, 'n');
  const std::string tag20(20, 't');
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
  const char* what;
  std::string bytes;
  int entry;
  int item;
  std::size_t line;
  std::size_t offset;
  const char* message;
  const char* cause;
  friend void PrintTo(const BrokenList& c, std::ostream* out) { *out << c.what; }
};

class BrokenLists : public ::testing::TestWithParam<BrokenList> {};

TEST_P(BrokenLists, SayWhereTheRunStopsAndWhy) {
  const BrokenList& c = GetParam();
  HubListReading reading = readHubListForCheck(c.bytes);
  ASSERT_TRUE(reading.failure);
  const ListFailure& failure = *reading.failure;
  EXPECT_EQ(failure.entry, c.entry);
  EXPECT_EQ(failure.item, c.item);
  EXPECT_EQ(failure.line, c.line);
  EXPECT_EQ(failure.offset, c.offset);
  EXPECT_EQ(failure.message, c.message);
  EXPECT_EQ(failure.cause.find(c.cause), 0u) << failure.cause;
}

const std::string header = "H\r\nT\r\n";  // 6 bytes, entries from line 3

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
  HubListReading reading = readHubListForCheck(header + "1,A,101,TAG\r\n1,B,102\r\n");
  ASSERT_EQ(reading.entries.size(), 1u);
  EXPECT_EQ(reading.entries[0].name, "A");
}

class MatchingConferences : public ::testing::Test {
 protected:
  HubListReading matched(const std::string& records) {
    directory_.write("SFMCONF.DAT", records);
    BbsDirectory directory(directory_.path());
    FileHandle handle = directory.openForReading("SFMCONF.DAT");
    ConferenceFileState state;
    state.kind = ConferenceFileState::Kind::records;
    state.length = handle.size();
    ConferenceFile file(std::move(handle), false);
    HubListReading reading = readHubListForCheck(rivulet);
    matchConferences(reading, state, &file);
    return reading;
  }
  test::TemporaryBbs directory_;
};

TEST_F(MatchingConferences, NumbersOffersAfterTheRecordsAndFindsWhatTheSearchFinds) {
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

TEST_F(MatchingConferences, APartialTailIsNoConference) {
  std::string tail = test::nameOnlyRecord("General Chat").substr(0, 100);
  HubListReading reading = matched(test::nameOnlyRecord("Main Board") + tail);
  EXPECT_EQ(reading.entries[0].alreadyAs, std::vector<std::int32_t>{});
  EXPECT_EQ(reading.entries[0].offeredAs, 2);
}

TEST(HubCheck, AMissingConferenceFileNumbersFromOne) {
  HubListReading reading = readHubListForCheck(rivulet);
  ConferenceFileState missing;
  matchConferences(reading, missing, nullptr);
  EXPECT_EQ(reading.entries[0].offeredAs, 1);
  EXPECT_EQ(reading.entries[2].offeredAs, 3);
  EXPECT_FALSE(missing.refusedByRun());
}

TEST(HubCheck, TheRunRefusesAConferenceFileOfPartialRecordsOrNoFileAtAll) {
  using Kind = ConferenceFileState::Kind;
  EXPECT_FALSE((ConferenceFileState{Kind::records, 256, {}}.refusedByRun()));
  EXPECT_TRUE((ConferenceFileState{Kind::records, 257, {}}.refusedByRun()));
  EXPECT_TRUE((ConferenceFileState{Kind::directory, 0, {}}.refusedByRun()));
  EXPECT_TRUE((ConferenceFileState{Kind::unreadable, 0, {}}.refusedByRun()));
}

}  // namespace
}  // namespace quillset
