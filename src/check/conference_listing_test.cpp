/*
 * Checks that the text listing of conferences lines up. The widths are first fitted to two made-up
 * records, one short and one with length bytes past its fields, and the same widths then go to the
 * heading and to both rows. The expected lines are spelled out blank by blank, so a changed width
 * or gap shows up here.
 */
#include "check/conference_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillset {
namespace {

ListedConference listed(std::int32_t number, std::string name, std::uint8_t nameLength,
                        std::string tag, std::uint8_t tagLength, std::uint16_t copy = 200) {
  ListedConference conference;
  conference.number = number;
  conference.name = std::move(name);
  conference.nameLength = nameLength;
  conference.tag = std::move(tag);
  conference.tagLength = tagLength;
  conference.security = 200;
  conference.securityCopy = copy;
  return conference;
}

TEST(ConferenceListing, ColumnsAreAsWideAsTheirWidestValueOrHeader) {
  const std::string full(39, 'N');
  const std::vector<ListedConference> conferences = {
      listed(7, "Chat", 4, "CHAT", 4),
      // A length byte past the field: the stored bytes and the mark.
      listed(12345, full, 45, std::string(15, 'T'), 20, 65535)};
  ListingColumns columns;
  for (const ListedConference& conference : conferences) columns.fit(conference);
  EXPECT_EQ(columns.number, 5u);
  // The 39 stored bytes and one for the mark make 40; the tag comes to 15 + 1 = 16 the same way.
  EXPECT_EQ(columns.name, 40u);
  EXPECT_EQ(columns.tag, 16u);
  EXPECT_EQ(columns.copy, 5u);

  const std::string heading = listingHeading(2 * 128, ReportFormat::text, columns);
  // The search starts before the closing line end; from the very last byte it would find that one
  // and leave the header empty.
  const std::string header = heading.substr(heading.rfind('\n', heading.size() - 2) + 1);
  EXPECT_EQ(header, "   Conf  Name" + std::string(38, ' ') + "Tag" + std::string(15, ' ') +
                        "Security   Copy  Name len  Tag len\n");
  EXPECT_EQ(listingRow(conferences[0], ReportFormat::text, GlyphMode::utf8, columns),
            "      7  Chat" + std::string(38, ' ') + "CHAT" + std::string(14, ' ') +
                "     200    200         4        4\n");
  EXPECT_EQ(listingRow(conferences[1], ReportFormat::text, GlyphMode::utf8, columns),
            "  12345  " + full + "*  " + std::string(15, 'T') +
                "*       200  65535        45     "
                "  20\n");
  // Without records the headers alone set the widths.
  const std::string bare = listingHeading(128, ReportFormat::text);
  EXPECT_TRUE(bare.ends_with("\n\n  Conf  Name  Tag  Security  Copy  Name len  Tag len\n")) << bare;
}

}  // namespace
}  // namespace quillset
