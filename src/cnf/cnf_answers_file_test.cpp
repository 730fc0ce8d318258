/*
 * Checks the nine-line reader from both sides: files it must take, with the answers compared byte
 * for byte in asked order, and files it must refuse. A refusal has to give the exact problem text
 * and no answers. Many refused cases add one bad ending to a shared run of eight good lines.
 */
#include "cnf/cnf_answers_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"

namespace quillset {
namespace {

// The by-value parameter owns the strings that answersInAskedOrder() points to, and each is copied
// out before it goes.
std::vector<std::string> fieldsOf(CnfAnswers answers) {
  std::vector<std::string> fields;
  for (std::string* field : answersInAskedOrder(answers)) fields.push_back(*field);
  return fields;
}

TEST(CnfAnswersFile, TakesEachLineAsTypedInTheOrderAsked) {
  // Mixes CR LF and LF ends, keeps the blanks around Ada and leaves the last line without an end.
  // Bytes 01, 1A and E9 must pass as typed characters.
  CnfAnswersReading reading =
      readCnfAnswers("E:\\TMP\r\nD:\\SF\nq\nr\n  Ada  \n555\nBoard, \"x\"\n\x01\x1A\xE9\nend");
  ASSERT_TRUE(reading.answers) << reading.problem;
  EXPECT_EQ(reading.answers->workDir, "E:\\TMP");
  EXPECT_EQ(reading.answers->bbsLocation, "end");
  EXPECT_EQ(fieldsOf(*reading.answers),
            (std::vector<std::string>{"E:\\TMP", "D:\\SF", "q", "r", "  Ada  ", "555",
                                      "Board, \"x\"", "\x01\x1A\xE9", "end"}));
}

TEST(CnfAnswersFile, EmptyAnswersAndAFinalLineEndAreNineLines) {
  // Nine LF bytes make nine empty lines; the last one ends the ninth and starts no tenth.
  CnfAnswersReading reading = readCnfAnswers("\n\n\n\n\n\n\n\n\n");
  ASSERT_TRUE(reading.answers) << reading.problem;
  EXPECT_EQ(fieldsOf(*reading.answers), std::vector<std::string>(9, ""));
}

struct RefusedCase {
  const char* what;
  std::string bytes;
  std::string problem;
  // GoogleTest finds this by the argument's type and prints the case name instead of raw bytes.
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.what; }
};

class RefusedAnswers : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAnswers, NameWhatIsWrong) {
  CnfAnswersReading reading = readCnfAnswers(GetParam().bytes);
  EXPECT_FALSE(reading.answers.has_value());
  EXPECT_EQ(reading.problem, GetParam().problem);
}

const std::string eight = "1\n2\n3\n4\n5\n6\n7\n8\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedAnswers,
    ::testing::Values(
        RefusedCase{"empty file", "", "holds 0 lines, not the 9 answers, one a line"},
        RefusedCase{"eight lines", eight, "holds 8 lines, not the 9 answers, one a line"},
        RefusedCase{"ten lines", eight + "9\n10", "holds 10 lines, not the 9 answers, one a line"},
        RefusedCase{"a blank line after the ninth", eight + "9\n\n",
                    "holds 10 lines, not the 9 answers, one a line"},
        RefusedCase{"a line of 256 bytes", eight + std::string(256, 'x'),
                    "line 9 has 256 bytes, more than the 255 an answer may have"},
        RefusedCase{"a lone CR inside a line", "1\r2\n" + eight,
                    "line 1 holds the control byte 0x0D, which cannot be typed into an answer"},
        RefusedCase{"a tab", "1\n2\t\n3\n4\n5\n6\n7\n8\n9",
                    "line 2 holds the control byte 0x09, which cannot be typed into an answer"},
        RefusedCase{"Ctrl+C", eight + "\x03",
                    "line 9 holds the control byte 0x03, which cannot be typed into an answer"},
        RefusedCase{"an escape", eight + "\x1B[2J",
                    "line 9 holds the control byte 0x1B, which cannot be typed into an answer"},
        RefusedCase{"a NUL", eight + std::string(1, '\0'),
                    "line 9 holds the control byte 0x00, which cannot be typed into an answer"}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(CnfAnswersFile, TheLongestAnswerIsTaken) {
  // The line takes 257 bytes with its CR LF, but the end is stripped before the length check,
  // which allows 255.
  CnfAnswersReading reading = readCnfAnswers(eight + std::string(255, 'x') + "\r\n");
  ASSERT_TRUE(reading.answers) << reading.problem;
  EXPECT_EQ(reading.answers->bbsLocation.size(), 255u);
}

}  // namespace
}  // namespace quillset
