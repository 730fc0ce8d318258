// Another program changes SFMCONF.DAT while the run waits between two offers: truncates it,
// appends to it, or puts another file in its place. The run must not write its next record at
// the position it counted (over the other program's bytes, or after a hole of zero bytes),
// nor at the new end under a number it no longer has: it ends on the error screen, the cause
// on standard error, and the file stays as the other program left it. Another program that
// appends in the moment between the run's last look at the length and its write keeps its
// record too: the run's record lands after it and the run says where.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "child_run.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

struct OutsideChange {
  const char* what;
  // Gets the directory and the file's bytes at that moment; returns what it leaves there.
  std::function<std::string(const TemporaryBbs&, const std::string&)> change;
  const char* cause;
  friend void PrintTo(const OutsideChange& c, std::ostream* out) { *out << c.what; }
};

std::string existing() {
  return conferenceRecord("Main Board", "TAG", 10) + conferenceRecord("Files", "TAG", 10) +
         conferenceRecord("Chatter", "TAG", 10);
}

const OutsideChange changes[] = {
    {"truncated_to_nothing",
     [](const TemporaryBbs& d, const std::string&) {
       std::filesystem::resize_file(d.pathOf("SFMCONF.DAT"), 0);
       return std::string();
     },
     "changed its length"},
    {"truncated_to_one_record",
     [](const TemporaryBbs& d, const std::string& now) {
       std::filesystem::resize_file(d.pathOf("SFMCONF.DAT"), 128);
       return now.substr(0, 128);
     },
     "changed its length"},
    {"appended_to",
     [](const TemporaryBbs& d, const std::string& now) {
       std::string longer = now + conferenceRecord("Added Elsewhere", "ELSE", 10);
       d.write("SFMCONF.DAT", longer);
       return longer;
     },
     "changed its length"},
    {"replaced",
     [](const TemporaryBbs& d, const std::string& now) {
       d.write("REPLACEMENT", now);
       std::filesystem::rename(d.pathOf("REPLACEMENT"), d.pathOf("SFMCONF.DAT"));
       return now;
     },
     "replaced"},
};

class OutsideChangeBetweenOffers : public ::testing::TestWithParam<OutsideChange> {};

TEST_P(OutsideChangeBetweenOffers, EndsOnTheErrorScreenWithoutWriting) {
  const OutsideChange& c = GetParam();
  TemporaryBbs directory;
  const std::string original = existing();
  directory.write("SFMCONF.DAT", original);
  directory.write("RIVULET", hubList("RIVULET", "Riverbank BBS",
                                     {{"1", "General Chat", "101", "GENERAL"},
                                      {"1", "Games Room", "104", "GAMES"},
                                      {"1", "Sysops Only", "102", "SYSOPS"}}));
  const std::string first = conferenceRecord("General Chat", "GENERAL", 200);

  ChildOptions options;
  options.directory = directory.path();
  std::string left;
  // The first record reaches the file before the second offer is made, and the run then
  // waits for its answer.
  options.stages = {
      {nullptr, nullptr, "RIVULET\ry"},
      {[&] { return directory.read("SFMCONF.DAT").value_or("").size() == original.size() + 128; },
       [&] { left = c.change(directory, original + first); }, "yyN"},
  };
  ChildResult result = runChild(options);
  ASSERT_FALSE(result.timedOut) << result.output;
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(lines(result.output), errorScreen()) << result.output;
  EXPECT_NE(result.errors.find("quillset: SFMCONF.DAT was changed by another program during "
                               "the run ("),
            std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find(c.cause), std::string::npos) << result.errors;
  EXPECT_TRUE(directory.read("SFMCONF.DAT") == left)
      << "SFMCONF.DAT has " << directory.read("SFMCONF.DAT").value_or("").size()
      << " bytes; the other program left " << left.size();
}

INSTANTIATE_TEST_SUITE_P(Change, OutsideChangeBetweenOffers, ::testing::ValuesIn(changes),
                         [](const auto& info) { return std::string(info.param.what); });

// The interposer appends another program's record just before the run's write of its first
// accepted one: after every check the run makes, where no check can see it coming.
TEST(OutsideAppendAtTheWrite, KeepsTheOtherRecordAndTellsWhereTheRunsLanded) {
  TemporaryBbs directory;
  const std::string original = existing();
  directory.write("SFMCONF.DAT", original);
  directory.write("RIVULET", hubList("RIVULET", "Riverbank BBS",
                                     {{"1", "General Chat", "101", "GENERAL"},
                                      {"1", "Games Room", "104", "GAMES"}}));
  const std::string outside = conferenceRecord("Added Elsewhere", "ELSE", 10);
  directory.write("OUTSIDE.REC", outside);

  ChildOptions options;
  options.directory = directory.path();
  options.environment = faultEnvironment(directory.path(), "write", 1, directory.pathOf("log"),
                                         "SFMCONF.DAT", 0, false);
  options.environment["QUILLSET_FAULT_APPEND"] = directory.pathOf("OUTSIDE.REC");
  options.input = "RIVULET\ryyN";
  ChildResult result = runChild(options);
  ASSERT_FALSE(result.timedOut) << result.output;
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(lines(result.output), errorScreen()) << result.output;
  EXPECT_EQ(result.errors,
            "quillset: SFMCONF.DAT was changed by another program during the run (another program "
            "appended to it meanwhile: the record written landed at byte 512, not at byte 384 as "
            "offered); it holds 5 records\n");
  EXPECT_TRUE(directory.read("SFMCONF.DAT") ==
              original + outside + conferenceRecord("General Chat", "GENERAL", 200))
      << "SFMCONF.DAT has " << directory.read("SFMCONF.DAT").value_or("").size() << " bytes";
}

}  // namespace
}  // namespace quillset::test
