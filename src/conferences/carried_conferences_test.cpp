#include "conferences/carried_conferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conferences/record_layout.h"

namespace quillset {
namespace {

// A record as a file from anywhere may hold it: the length byte as given, the field's bytes
// after it (the rest 0x2E, as the BBS fills it), the tag likewise with blanks.
ConferenceRecord rawRecord(std::uint8_t nameLength, const std::string& nameBytes,
                           std::uint8_t tagLength = 0, const std::string& tagBytes = "") {
  ConferenceRecord record;
  record.bytes[nameLengthAt] = nameLength;
  for (std::size_t i = 0; i < nameCapacity; ++i) {
    record.bytes[nameTextAt + i] =
        static_cast<std::uint8_t>(i < nameBytes.size() ? nameBytes[i] : nameFill);
  }
  record.bytes[tagLengthAt] = tagLength;
  for (std::size_t i = 0; i < tagCapacity; ++i) {
    record.bytes[tagTextAt + i] =
        static_cast<std::uint8_t>(i < tagBytes.size() ? tagBytes[i] : tagFill);
  }
  return record;
}

ConferenceRecord named(const std::string& name, const std::string& tag = "T") {
  return rawRecord(static_cast<std::uint8_t>(name.size()), name,
                   static_cast<std::uint8_t>(tag.size()), tag);
}

struct CarryCase {
  const char* name;
  std::vector<ConferenceRecord> records;
  std::string entry;
  std::vector<std::int32_t> carriedBy;
};

void PrintTo(const CarryCase& c, std::ostream* out) {
  *out << c.name;
}

class Carrying : public ::testing::TestWithParam<CarryCase> {};

TEST_P(Carrying, TakesOnlyTheSameStoredName) {
  CarriedConferences carried;
  for (const ConferenceRecord& record : GetParam().records) carried.addRecord(record);
  EXPECT_EQ(carried.carrying(GetParam().entry), GetParam().carriedBy);
}

const std::string thirtyNine = "Programmers Corner, Archive of the Year";

INSTANTIATE_TEST_SUITE_P(
    Cases, Carrying,
    ::testing::Values(
        CarryCase{"SameName", {named("Main Board"), named("Music")}, "Music", {2}},
        CarryCase{
            "EveryRecordOfTheName", {named("Chat"), named("Games"), named("Chat")}, "Chat", {1, 3}},
        CarryCase{"ContainedInALongerName", {named("Music Lovers")}, "Music", {}},
        CarryCase{"NotInTheFill", {named("Main Board")}, "...", {}},
        CarryCase{"NotThroughTheFill", {named("Main Board")}, "Main Board.", {}},
        // Twelve bytes of name: the length byte is 0x0C, which is no part of the name.
        CarryCase{"NotTheLengthByte", {named("General Chat"), named("Games Corner")}, "\x0c", {}},
        CarryCase{"LetterCase", {named("SYSOPS, ONLY")}, "Sysops, Only", {}},
        CarryCase{"TrailingBlank", {named("Music ")}, "Music", {}},
        CarryCase{"EntryCutTo39", {named(thirtyNine)}, thirtyNine + ", Part Two", {1}},
        // A length byte past the field's 39 bytes: the field's bytes are all the name there is.
        CarryCase{"LengthPastTheField", {rawRecord(200, thirtyNine)}, thirtyNine, {1}},
        CarryCase{"ShorterLengthByte", {rawRecord(4, "Music Lovers")}, "Musi", {1}},
        // The search links no record to an empty name, so none carries it.
        CarryCase{"EmptyName", {rawRecord(0, "")}, "", {}},
        CarryCase{"SameTagOtherName", {named("Tolvane General", "TVGENERAL")}, "Tolvane Chat", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CarriedConferences, AnAcceptedEntryCarriesOnlyItsOwnStoredName) {
  CarriedConferences carried;
  carried.addRecord(named("Main Board"));
  carried.addAccepted("General Chat", "GEN", 2);
  carried.addAccepted(thirtyNine + ", Part One", "P1", 3);
  EXPECT_EQ(carried.carrying("General Chat"), std::vector<std::int32_t>{2});
  EXPECT_EQ(carried.carrying("Chat"), std::vector<std::int32_t>{});
  EXPECT_EQ(carried.carrying(thirtyNine + ", Part Two"), std::vector<std::int32_t>{3});
}

std::vector<std::int32_t> numbers(const std::vector<StoredConference>& conferences) {
  std::vector<std::int32_t> result;
  for (const StoredConference& conference : conferences) result.push_back(conference.number);
  return result;
}

TEST(CarriedConferences, NamesTheNearNamesAndTheSameTagsThatDoNotCarry) {
  CarriedConferences carried;
  carried.addRecord(named("SYSOPS, ONLY", "SYSOPS"));          // 1
  carried.addRecord(named("Music  ", "MUSIC"));                // 2
  carried.addRecord(named("Tolvane General", "tvgeneral  "));  // 3
  carried.addRecord(named("Tolvane Chat", "TVGENERAL"));       // 4: carries "Tolvane Chat"
  carried.addRecord(named("Blank Tag", "   "));                // 5
  carried.addAccepted("Tolvane Retro", "TVGENERAL", 6);        // the run's own, never named

  EXPECT_EQ(numbers(carried.nearlyNamed("Sysops, Only")), std::vector<std::int32_t>{1});
  EXPECT_EQ(numbers(carried.nearlyNamed("MUSIC")), std::vector<std::int32_t>{2});
  EXPECT_EQ(numbers(carried.nearlyNamed("Tolvane Chat")), std::vector<std::int32_t>{});

  // The same tag but for letter case and trailing blanks, under another stored name.
  const std::vector<StoredConference> tagged = carried.taggedAlike("Tolvane Chat", "TVGENERAL");
  ASSERT_EQ(tagged.size(), 1u);
  EXPECT_EQ(tagged[0], (StoredConference{3, "Tolvane General", "tvgeneral  "}));
  // A tag is compared as it is stored: the list's tag cut to 15 bytes.
  EXPECT_EQ(numbers(carried.taggedAlike("Sysops", "SYSOPS" + std::string(20, 'x'))),
            std::vector<std::int32_t>{});
  EXPECT_EQ(numbers(carried.taggedAlike("Music", "music")), std::vector<std::int32_t>{2});
  // An empty or blank tag is like no other.
  EXPECT_EQ(numbers(carried.taggedAlike("Other", "  ")), std::vector<std::int32_t>{});
}

// The check knows its entries first and keeps only the records near them: every answer and
// every number stays what keeping them all gives.
TEST(CarriedConferences, KeepingOnlyTheNearRecordsChangesNoAnswer) {
  const std::vector<ConferenceRecord> records = {
      named("Main Board", "MAIN"), named("Music", "TUNES"),
      named("MUSIC  ", "SONGS"),   named("Tolvane General", "tvgeneral "),
      named("Games", ""),          named("Music Lovers", "MUSIC"),
      named("Blank Tag", "   "),   named("Tolvane Chat", "CHAT")};
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"Music", "MUSIC"}, {"Tolvane Chat", "TVGENERAL"}, {"Nothing Like It", ""}, {"", "   "}};
  CarriedConferences all;
  CarriedConferences near;
  near.keepOnlyNear(entries);
  for (const ConferenceRecord& record : records) {
    all.addRecord(record);
    near.addRecord(record);
  }
  for (const auto& [name, tag] : entries) {
    EXPECT_EQ(near.carrying(name), all.carrying(name)) << name;
    EXPECT_EQ(near.nearlyNamed(name), all.nearlyNamed(name)) << name;
    EXPECT_EQ(near.taggedAlike(name, tag), all.taggedAlike(name, tag)) << name;
  }
  EXPECT_EQ(near.carrying("Music"), std::vector<std::int32_t>{2});
  EXPECT_EQ(numbers(near.taggedAlike("Tolvane Chat", "TVGENERAL")), std::vector<std::int32_t>{4});
}

}  // namespace
}  // namespace quillset
