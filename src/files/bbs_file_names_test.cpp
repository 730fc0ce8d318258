/*
 * Checks the derived configuration names and the two length rules at their exact limits, then
 * compares the rules with the temporary names BbsDirectory really builds.
 */
#include "files/bbs_file_names.h"

#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "files/file_system.h"

namespace quillset {
namespace {

struct LengthCase {
  const char* what;
  std::size_t hubNameLength;
  bool cnfTooLong;
  bool companionTooLong;
  // googletest finds this by argument lookup and prints a failing case by its label instead of its
  // raw bytes.
  friend void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.what; }
};

class CnfNameLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(CnfNameLength, CountsTheLongestNameTheRunMakes) {
  const LengthCase& c = GetParam();
  const std::string hub(c.hubNameLength, 'H');
  EXPECT_EQ(cnfNameTooLong(hub), c.cnfTooLong);
  EXPECT_EQ(cnfCompanionNameTooLong(hub), c.companionTooLong);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CnfNameLength,
    ::testing::Values(LengthCase{"short", 7, false, false},
                      // ".quillset-tmp-" + 7 digits + "-" + hub + ".cnf.bak" is 255 bytes.
                      LengthCase{"longest temporary fits", 225, false, false},
                      LengthCase{"temporary one byte over", 226, false, true},
                      LengthCase{"cnf fits", 251, false, true},
                      LengthCase{"cnf one byte over", 252, true, true}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(CnfNames, AreTheHubsNameWithTheirEndings) {
  EXPECT_EQ(cnfNameFor("RIVULET"), "RIVULET.cnf");
  EXPECT_EQ(keptCnfNameFor("rivulet.CNF"), "rivulet.CNF.bak");
  EXPECT_EQ(keptCnfEnding(), ".cnf.bak");
}

// The rule must bound the temporaries the directory really makes, whatever this process's id.
TEST(CnfNames, TheRuleBoundsTheTemporariesMade) {
  // This is the longest hub name the companion rule accepts: a process id of seven digits makes
  // the temporary exactly 255 bytes, a shorter one makes it shorter.
  const std::string hub(225, 'H');
  const std::string kept = keptCnfNameFor(cnfNameFor(hub));
  EXPECT_LE(BbsDirectory::temporaryNameFor(kept).size(), longestFileName);
  // Failure reports rely on this round trip to name the real file instead of its temporary.
  EXPECT_EQ(BbsDirectory::targetOfTemporary(BbsDirectory::temporaryNameFor(kept)), kept);
}

}  // namespace
}  // namespace quillset
