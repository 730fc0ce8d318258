// Another program changes SFMCONF.DAT while the run waits between two offers: truncates it,
// appends to it, or puts another file in its place. The run must not write its next record at
// the position it counted (over the other program's bytes, or after a hole of zero bytes),
// nor at the new end under a number it no longer has: it ends on the error screen, the cause
// on standard error, and the file stays as the other program left it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "bbs_files.h"
#include "child_run.h"

namespace faults {
namespace {

struct OutsideChange {
  const char* what;
  // Gets the directory and the file's bytes at that moment; returns what it leaves there.
  std::function<std::string(const WorkDirectory&, const std::string&)> change;
  const char* cause;
  friend void PrintTo(const OutsideChange& c, std::ostream* out) { *out << c.what; }
};

std::string existing() {
  return conferenceRecord("Main Board", "TAG", 10) + conferenceRecord("Files", "TAG", 10) +
         conferenceRecord("Chatter", "TAG", 10);
}

const OutsideChange changes[] = {
    {"truncated_to_nothing",
     [](const WorkDirectory& d, const std::string&) {
       std::filesystem::resize_file(d.pathOf("SFMCONF.DAT"), 0);
       return std::string();
     },
     "changed its length"},
    {"truncated_to_one_record",
     [](const WorkDirectory& d, const std::string& now) {
       std::filesystem::resize_file(d.pathOf("SFMCONF.DAT"), 128);
       return now.substr(0, 128);
     },
     "changed its length"},
    {"appended_to",
     [](const WorkDirectory& d, const std::string& now) {
       std::string longer = now + conferenceRecord("Added Elsewhere", "ELSE", 10);
       d.write("SFMCONF.DAT", longer);
       return longer;
     },
     "changed its length"},
    {"replaced",
     [](const WorkDirectory& d, const std::string& now) {
       d.write("REPLACEMENT", now);
       std::filesystem::rename(d.pathOf("REPLACEMENT"), d.pathOf("SFMCONF.DAT"));
       return now;
     },
     "replaced"},
};

class OutsideChangeBetweenOffers : public ::testing::TestWithParam<OutsideChange> {};

TEST_P(OutsideChangeBetweenOffers, EndsOnTheErrorScreenWithoutWriting) {
  const OutsideChange& c = GetParam();
  WorkDirectory directory;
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
  EXPECT_EQ(lines(result.output), errorScreenRows()) << result.output;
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

}  // namespace
}  // namespace faults
