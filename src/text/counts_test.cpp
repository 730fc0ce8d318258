/*
 * Checks the wording of counts: singular against plural for records and for leftover bytes, and
 * the two ways of joining them.
 */
#include "text/counts.h"

#include <gtest/gtest.h>

#include <string>

namespace quillset {
namespace {

struct RecordCountCase {
  const char* name;
  std::uint64_t length;
  std::size_t recordSize;
  RestJoin join;
  std::string text;
};

void PrintTo(const RecordCountCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordCount : public ::testing::TestWithParam<RecordCountCase> {};

TEST_P(RecordCount, NamesWholeRecordsAndTheRest) {
  EXPECT_EQ(recordCount(GetParam().length, GetParam().recordSize, GetParam().join),
            GetParam().text);
}

// Short names that keep the table rows below readable.
constexpr RestJoin sentence = RestJoin::inSentence;
constexpr RestJoin column = RestJoin::inColumn;

// 261 is 2 * 128 + 5, so the same length shows both joins. A single byte still names its "0
// records", and a length without a rest gives no second part, whichever join is asked for.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordCount,
    ::testing::Values(RecordCountCase{"Empty", 0, 128, sentence, "0 records"},
                      RecordCountCase{"OneRecord", 128, 128, sentence, "1 record"},
                      RecordCountCase{"ThirtyRecords", 3840, 128, column, "30 records"},
                      RecordCountCase{"OneByte", 1, 128, sentence, "0 records and 1 byte"},
                      RecordCountCase{"RestInSentence", 261, 128, sentence,
                                      "2 records and 5 bytes"},
                      RecordCountCase{"RestInColumn", 261, 128, column, "2 records + 5 bytes"},
                      RecordCountCase{"OtherSize", 100, 64, sentence, "1 record and 36 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The noun may be several words, and both forms are passed in whole, so no plural is ever built by
// adding a letter.
TEST(Counted, OneOrMany) {
  EXPECT_EQ(counted(0, "CONF= line", "CONF= lines"), "0 CONF= lines");
  EXPECT_EQ(counted(1, "CONF= line", "CONF= lines"), "1 CONF= line");
  EXPECT_EQ(counted(2, "conference", "conferences"), "2 conferences");
}

}  // namespace
}  // namespace quillset
