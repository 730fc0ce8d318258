/*
 * Checks the generated benchmark data before any figure rests on it. Records must fit their
 * fields, the hub list must read back through the program's own reader, one hub entry in ten must
 * find records, and the canned keys must have the expected form. The data comes from an index or a
 * size plus a seed, so records built one by one and a whole list made with the same seed belong
 * together.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conferences/hub_list.h"

namespace quillset::test {
namespace {

TEST(BenchFixture, GeneratedRecordsFitTheirFields) {
  for (std::size_t i = 0; i < 5000; ++i) {
    Conference conference = conferenceAt(i, 7);
    ASSERT_FALSE(conference.name.empty()) << i;
    // The name field is 40 bytes wide, so 39 characters leave at least one byte of it over.
    ASSERT_LE(conference.name.size(), 39u) << i;
    ASSERT_LE(conference.tag.size(), 15u) << i;
    // What the hub list reader would trim or split must never be in a name.
    ASSERT_EQ(conference.name.find_first_of(",\""), std::string::npos) << conference.name;
    ASSERT_NE(conference.name.back(), ' ') << conference.name;
    ASSERT_GE(conference.securityLevel, 0);
    ASSERT_LE(conference.securityLevel, 255);
  }
}

TEST(BenchFixture, HubListReadsBackThroughTheProgramsReader) {
  HubListShape shape = makeHubList(20000, 1000, 3);
  HubListFile file(std::make_unique<StringByteSource>(hubListText(shape)), "RIVULET");
  HubHeader header = readHubHeader(file);
  EXPECT_EQ(header.hostSystemName, shape.hostSystemName);
  EXPECT_EQ(header.hostTag, shape.hostTag);
  std::size_t read = 0;
  do {
    HubEntry entry = readHubEntry(file);
    // The loop reads before it asks for the end, so a reader that runs on too long must stop here,
    // before the index leaves the vector.
    ASSERT_LT(read, shape.entries.size());
    const HubEntryText& written = shape.entries[read];
    EXPECT_EQ(entry.securityChoice, written.securityChoice);
    EXPECT_EQ(entry.name, written.name);
    EXPECT_EQ(entry.hubConferenceId, written.hubConferenceId);
    EXPECT_EQ(entry.tag, written.tag);
    ++read;
  } while (!file.atEndOfData());
  EXPECT_EQ(read, shape.entries.size());
}

// The search's work depends on how many entries find something: exactly the one in ten that
// copies a record name, never one of the others.
TEST(BenchFixture, OneHubEntryInTenFindsRecords) {
  constexpr std::size_t records = 3000;
  constexpr std::size_t entries = 300;
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < records; ++i) {
    // The name field starts at byte 3 of a record and is 40 bytes long.
    fields.push_back(recordBytes(conferenceAt(i, 11)).substr(3, 40));
  }
  HubListShape shape = makeHubList(records, entries, 11);
  std::size_t finding = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    std::size_t found = 0;
    for (const std::string& field : fields)
      found += field.find(shape.entries[i].name) != std::string::npos;
    // Entries 3, 13, 23 and so on up to 293 must find something: 30 of the 300.
    EXPECT_EQ(found > 0, i % 10 == 3) << shape.entries[i].name;
    finding += found > 0;
  }
  EXPECT_EQ(finding, entries / 10);
}

TEST(BenchFixture, RunKeysAnswerEveryQuestion) {
  EXPECT_EQ(reviewRunKeys("HUB", 3), "HUB\rnnnN");
  std::string keys = searchRunKeys("HUB", 2);
  EXPECT_TRUE(keys.starts_with("HUB\rnnYHUB\r")) << keys;
  // Two carriage returns end the two hub names checked above; the other nine come after them.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), '\r'), 2 + 9);
  EXPECT_TRUE(keys.ends_with("Anytown\r")) << keys;
}

}  // namespace
}  // namespace quillset::test
