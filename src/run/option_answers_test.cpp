/*
 * Checks how answers given as options are judged against a BBS directory before a run starts. One
 * test calls acceptsTag directly; the others fill a temporary directory with a hub list,
 * conference file or .cnf, call prepareAnswers, and read the usageError, refusal, cnfAnswers or
 * fingerprint it hands back. The builders accepting and with nest to make the answers, so a case
 * spells out only what matters to it. Each test owns its directory, and nothing passes from one
 * test to the next.
 */
#include "run/option_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

using Accept = OptionAnswers::Accept;
using Configure = OptionAnswers::Configure;

// Answers for the hub RIVULET, the list name that the usage cases write. The level and the
// configuration keep their defaults; with() sets those.
OptionAnswers accepting(Accept accept, std::vector<std::string> tags = {}) {
  OptionAnswers answers;
  answers.hubName = "RIVULET";
  answers.accept = accept;
  answers.tags = std::move(tags);
  return answers;
}

TEST(AcceptsTag, ComparesAsTheListGivesItLetterCaseAndTrailingBlanksAside) {
  struct Case {
    OptionAnswers answers;
    std::string tag;
    bool accepted;
  };
  // A blank at the end is ignored on either side, but one at the front counts. In the case of
  // bytes E9 and C9 the two differ by 0x20, as an ASCII letter's two cases do, so a fold that
  // merely flipped that bit would wrongly match them. A tag of blanks alone matches nothing, not
  // even itself, while Accept::all takes even the empty tag.
  const std::vector<Case> cases = {
      {accepting(Accept::all), "", true},
      {accepting(Accept::all), "A,B", true},
      {accepting(Accept::none), "GENERAL", false},
      {accepting(Accept::tags, {"GENERAL"}), "GENERAL", true},
      {accepting(Accept::tags, {"general"}), "GeNeRaL", true},
      {accepting(Accept::tags, {"GENERAL  "}), "GENERAL", true},
      {accepting(Accept::tags, {"GENERAL"}), "GENERAL   ", true},
      {accepting(Accept::tags, {"GENERAL"}), " GENERAL", false},
      {accepting(Accept::tags, {"GENERAL"}), "GENERALS", false},
      // The tag before the record's cut to 15 bytes.
      {accepting(Accept::tags, {"ABCDEFGHIJKLMNO"}), "ABCDEFGHIJKLMNOP", false},
      {accepting(Accept::tags, {"ABCDEFGHIJKLMNOP"}), "ABCDEFGHIJKLMNOP", true},
      {accepting(Accept::tags, {"X", "CODING"}), "coding", true},
      // Only the A-Z letters fold.
      {accepting(Accept::tags, {"\xE9T\xC9"}), "\xC9T\xC9", false},
      {accepting(Accept::tags, {" "}), " ", false},
  };
  for (const Case& c : cases) {
    // Only the first tag is printed, and the test for an empty list must stay: Accept::all and
    // Accept::none carry no tags to index.
    EXPECT_EQ(acceptsTag(c.answers, c.tag), c.accepted)
        << "'" << c.tag << "' with " << (c.answers.tags.empty() ? "" : c.answers.tags[0]);
  }
}

// One directory and one set of answers, with the exact message expected; an empty usageError means
// the answers must pass.
struct UsageCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  OptionAnswers answers;
  bool newOnly;
  std::string usageError;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
  // object's raw bytes.
  friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.what; }
};

// Takes the answers by value, so the builder's result can be passed straight in. An empty cnfHub
// leaves cnfHubName unset, and the expected messages then name the .cnf after the import hub, as
// in 'RIVULET.cnf'.
OptionAnswers with(OptionAnswers answers, std::optional<std::int32_t> level,
                   Configure configure = Configure::no, std::string cnfHub = {}) {
  answers.level = level;
  answers.configure = configure;
  if (!cnfHub.empty()) answers.cnfHubName = cnfHub;
  return answers;
}

// Has all six lines that --configure keep asks for. Dropping one would turn the cases that expect
// success, or a usable kept copy, into failures.
const std::string goodCnf =
    "WORKDIR=a\r\nSFPATH=b\r\nQWKPATH=c\r\nREPPATH=d\r\nSYSOP=e\r\nORGTAG=f\r\n";
// Two whole entries, then one whose quote is never closed. Reading stops there, so text appended
// after it stands behind the fault.
const std::string brokenAfterTwo =
    test::hubList("RIVULET", "hub",
                  {{"1", "General Chat", "101", "GENERAL"}, {"0", "Asks", "102", "ASKS"}}) +
    "1,\"Cut short\r\n";

// The parameterised tests register as Cases/OptionUsage, so the plain TESTs named OptionUsage
// below form a separate suite and the two fixture classes do not clash.
class OptionUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(OptionUsage, IsJudgedBeforeAnythingIsTouched) {
  const UsageCase& c = GetParam();
  test::TemporaryBbs dir;
  for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
  // Taken after the case's files are written, so the later comparison covers prepareAnswers alone.
  // It compares names, not contents.
  const auto before = dir.names();
  // Each case passes no answers file and the error "unread". Only the Configure::file case may
  // report it; in the others it must not leak into usageError.
  PreparedAnswers prepared =
      prepareAnswers(c.answers, c.newOnly, BbsDirectory(dir.path()), std::nullopt, "unread");
  EXPECT_EQ(prepared.usageError, c.usageError);
  EXPECT_EQ(dir.names(), before);
}

// Several cases come in pairs that fix a boundary. An asking entry needs a level only if it is
// accepted and not passed over by --new-only. A tag counts as known even when its entry is passed
// over, but not when it stands only after the list's fault. The message about a .cnf uses the
// spelling on disk, 'rivulet.CNF', and names just the missing lines: with WORKDIR= present, the
// other five.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionUsage,
    ::testing::Values(
        UsageCase{"all with a level",
                  {{"RIVULET", test::rivuletList}},
                  with(accepting(Accept::all), 150),
                  false,
                  ""},
        UsageCase{"an asking entry without a level",
                  {{"RIVULET", test::rivuletList}},
                  accepting(Accept::all),
                  false,
                  "the entry 'Sysops, Only' (tag 'SYSOPS') asks for a security level: give it "
                  "with --level N"},
        UsageCase{"the asking entry not accepted needs no level",
                  {{"RIVULET", test::rivuletList}},
                  accepting(Accept::tags, {"general", "CODING"}),
                  false,
                  ""},
        UsageCase{"a tag no entry has",
                  {{"RIVULET", test::rivuletList}},
                  accepting(Accept::tags, {"GENERAL", "BOGUS"}),
                  false,
                  "--accept 'BOGUS': 'RIVULET' has no entry with that tag"},
        UsageCase{
            "a tag passed over by --new-only is no error",
            {{"RIVULET", test::rivuletList}, {"SFMCONF.DAT", test::nameOnlyRecord("General Chat")}},
            accepting(Accept::tags, {"GENERAL"}),
            true,
            ""},
        UsageCase{
            "an asking entry passed over needs no level",
            {{"RIVULET", test::rivuletList}, {"SFMCONF.DAT", test::nameOnlyRecord("Sysops, Only")}},
            accepting(Accept::all),
            true,
            ""},
        UsageCase{"entries after the list's fault are not judged",
                  {{"RIVULET", brokenAfterTwo}},
                  accepting(Accept::tags, {"GENERAL"}),
                  false,
                  ""},
        UsageCase{"a tag only after the fault is an error",
                  {{"RIVULET", brokenAfterTwo + "1,Late,9,LATE\r\n"}},
                  accepting(Accept::tags, {"LATE"}),
                  false,
                  "--accept 'LATE': 'RIVULET' has no entry with that tag"},
        UsageCase{
            "a missing list is no usage error", {}, accepting(Accept::tags, {"BOGUS"}), false, ""},
        UsageCase{"keep without an earlier cnf",
                  {{"RIVULET", test::rivuletList}},
                  with(accepting(Accept::none), {}, Configure::keep),
                  false,
                  "--configure keep needs the earlier 'RIVULET.cnf', and there is none"},
        UsageCase{"keep with an empty cnf",
                  {{"RIVULET", test::rivuletList}, {"rivulet.CNF", ""}},
                  with(accepting(Accept::none), {}, Configure::keep),
                  false,
                  "--configure keep: 'rivulet.CNF' is empty"},
        UsageCase{"keep with answer lines missing, the kept copy holding them",
                  {{"RIVULET", test::rivuletList},
                   {"RIVULET.cnf", "WORKDIR=a\r\nCONF= 1,1\r\n"},
                   {"RIVULET.cnf.bak", goodCnf}},
                  with(accepting(Accept::none), {}, Configure::keep),
                  false,
                  "--configure keep: 'RIVULET.cnf' has no SFPATH=, QWKPATH=, REPPATH=, SYSOP= "
                  "and ORGTAG= lines; 'RIVULET.cnf.bak' has them: copy it to 'RIVULET.cnf' "
                  "first"},
        UsageCase{"keep with no cnf but a kept copy",
                  {{"RIVULET", test::rivuletList}, {"RIVULET.cnf.bak", goodCnf}},
                  with(accepting(Accept::none), {}, Configure::keep),
                  false,
                  "--configure keep needs the earlier 'RIVULET.cnf', and there is none; "
                  "'RIVULET.cnf.bak' has them: copy it to 'RIVULET.cnf' first"},
        UsageCase{"keep reads the cnf of --cnf-hub",
                  {{"RIVULET", test::rivuletList}, {"LANTERN.cnf", goodCnf}},
                  with(accepting(Accept::none), {}, Configure::keep, "LANTERN"),
                  false,
                  ""},
        UsageCase{"a file of answers that cannot be read",
                  {{"RIVULET", test::rivuletList}},
                  [] {
                    // with() has no parameter for the file's name, so a lambda sets it. The file
                    // is never written: its name serves only for the message.
                    OptionAnswers a = with(accepting(Accept::none), {}, Configure::file);
                    a.answersFile = "answers.txt";
                    return a;
                  }(),
                  false,
                  "--configure 'answers.txt': unread"}),
    [](const auto& info) { return test::caseName(info.param.what); });

// Needs a file system that tells letter case apart, or the second write would replace the first
// file.
TEST(OptionUsage, TwoSpellingsOfTheCnfAreRefusedNamingBoth) {
  test::TemporaryBbs dir;
  dir.write("RIVULET", test::rivuletList);
  dir.write("RIVULET.cnf", goodCnf);
  dir.write("rivulet.CNF", goodCnf);
  const auto before = dir.names();
  PreparedAnswers prepared = prepareAnswers(with(accepting(Accept::none), {}, Configure::keep),
                                            false, BbsDirectory(dir.path()), std::nullopt, "");
  // The clash is a refusal, not a usage error: runWithOptions ends with status 1 for the one and 2
  // for the other.
  EXPECT_EQ(prepared.usageError, "");
  EXPECT_NE(prepared.refusal.find("RIVULET.cnf and rivulet.CNF"), std::string::npos)
      << prepared.refusal;
  EXPECT_EQ(dir.names(), before);
  // Without a .cnf to write, its spellings stop nothing.
  EXPECT_EQ(
      prepareAnswers(accepting(Accept::none), false, BbsDirectory(dir.path()), std::nullopt, "")
          .refusal,
      "");
}

TEST(OptionUsage, AFileOfAnswersIsReadAsNineLines) {
  test::TemporaryBbs dir;
  dir.write("RIVULET", test::rivuletList);
  OptionAnswers answers = with(accepting(Accept::none), {}, Configure::file);
  answers.answersFile = "a.txt";
  // The line end after "2" opens no third line, so this counts as 2. The bytes are passed in
  // directly; a.txt need not exist.
  PreparedAnswers bad =
      prepareAnswers(answers, false, BbsDirectory(dir.path()), std::string("1\n2\n"), "");
  EXPECT_EQ(bad.usageError, "--configure 'a.txt': holds 2 lines, not the 9 answers, one a line");
  PreparedAnswers good = prepareAnswers(answers, false, BbsDirectory(dir.path()),
                                        std::string("1\n2\n3\n4\n5\n6\n7\n8\n9\n"), "");
  EXPECT_EQ(good.usageError, "");
  // Must stop the test on failure, since the next line dereferences the optional.
  ASSERT_TRUE(good.cnfAnswers);
  EXPECT_EQ(good.cnfAnswers->bbsLocation, "9");
}

// runWithOptions compares the fingerprint taken before the lock with the one taken under it, and
// gives up when they differ.
TEST(OptionUsage, TheFingerprintChangesWithTheListOrTheConferenceFile) {
  test::TemporaryBbs dir;
  dir.write("RIVULET", test::rivuletList);
  dir.write("SFMCONF.DAT", test::nameOnlyRecord("A"));
  BbsDirectory bbs(dir.path());
  auto fingerprint = [&] {
    return prepareAnswers(accepting(Accept::none), false, bbs, std::nullopt, "").fingerprint;
  };
  const std::uint64_t first = fingerprint();
  // Unchanged files must give the same value, or a run would report a change that never happened.
  EXPECT_EQ(fingerprint(), first);
  // One letter of one conference name differs, and that must be enough.
  dir.write("SFMCONF.DAT", test::nameOnlyRecord("B"));
  const std::uint64_t second = fingerprint();
  EXPECT_NE(second, first);
  // Compared with the second value, because SFMCONF.DAT now holds "B" and only the list changes
  // here.
  dir.write("RIVULET", test::rivuletList + "1,More,104,MORE\r\n");
  EXPECT_NE(fingerprint(), second);
}

}  // namespace
}  // namespace quillset
