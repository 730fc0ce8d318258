#include "run/run_summary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillset {
namespace {

struct SummaryCase {
  const char* name;
  RunSummary summary;
  std::vector<std::string> lines;
};

void PrintTo(const SummaryCase& c, std::ostream* out) {
  *out << c.name;
}

RunSummary summary(std::int32_t firstAdded, std::int32_t added) {
  RunSummary s;
  s.hubName = "RIVULET";
  s.firstAdded = firstAdded;
  s.added = added;
  s.backupName = "SFMCONF.TLV";
  s.cnfName = "RIVULET.cnf";
  s.confLines = 3;
  return s;
}

RunSummary with(RunSummary s, auto change) {
  change(s);
  return s;
}

const std::string kept =
    "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it";
const std::string wrote = "quillset: wrote RIVULET.cnf with 3 CONF= lines";

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, SaysWhatTheRunChanged) {
  AfterScreenLines lines;
  addSummary(GetParam().summary, lines);
  EXPECT_EQ(lines.lines(), GetParam().lines);
  EXPECT_EQ(lines.kind(), AfterScreenLines::Kind::summary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Summary,
    ::testing::Values(
        SummaryCase{"TwoAdded",
                    summary(31, 2),
                    {"quillset: added 2 conferences from RIVULET as #31-#32", kept, wrote}},
        SummaryCase{"OneAdded",
                    summary(7, 1),
                    {"quillset: added 1 conference from RIVULET as #7", kept, wrote}},
        SummaryCase{"NoneAdded",
                    summary(31, 0),
                    {"quillset: added no conferences from RIVULET", kept, wrote}},
        SummaryCase{
            "PassedOver",
            with(summary(31, 1),
                 [](RunSummary& s) {
                   s.passedOver = {{"General Chat", {2, 4}}};
                 }),
            {"quillset: added 1 conference from RIVULET as #31",
             "quillset: passed over 1 already carried: General Chat (#2, #4)", kept, wrote}},
        SummaryCase{
            "PassedOverCutToThree",
            with(summary(9, 0),
                 [](RunSummary& s) {
                   s.passedOver = {{"Chat", {1, 2, 3, 4, 5}}, {"B", {6}}, {"C", {7}}, {"D", {8}}};
                 }),
            {"quillset: added no conferences from RIVULET",
             "quillset: passed over 4 already carried: Chat (#1, #2, #3 and 2 more), B "
             "(#6), C (#7) and 1 more",
             kept, wrote}},
        SummaryCase{"NothingPassedOver",
                    with(summary(1, 1), [](RunSummary& s) { s.passedOver.emplace(); }),
                    {"quillset: added 1 conference from RIVULET as #1",
                     "quillset: passed over none: SFMCONF.DAT carried none of them", kept, wrote}},
        SummaryCase{"NoFileBefore",
                    with(summary(1, 1), [](RunSummary& s) { s.backupName.reset(); }),
                    {"quillset: added 1 conference from RIVULET as #1",
                     "quillset: SFMCONF.DAT is new: there was none before this run", wrote}},
        SummaryCase{"BackupAsSpelledOnDisk",
                    with(summary(3, 0), [](RunSummary& s) { s.backupName = "sfmconf.tlv"; }),
                    {"quillset: added no conferences from RIVULET",
                     "quillset: sfmconf.tlv keeps SFMCONF.DAT as it was; quillset --restore "
                     "undoes it",
                     wrote}},
        SummaryCase{"Declined",
                    with(summary(3, 0), [](RunSummary& s) { s.cnfName.reset(); }),
                    {"quillset: added no conferences from RIVULET", kept,
                     "quillset: no .cnf written: the configuration was declined"}},
        SummaryCase{"OneConfLineAndAKeptCopy",
                    with(summary(3, 0),
                         [](RunSummary& s) {
                           s.confLines = 1;
                           s.keptCnfName = "RIVULET.cnf.bak";
                         }),
                    {"quillset: added no conferences from RIVULET", kept,
                     "quillset: wrote RIVULET.cnf with 1 CONF= line; the one it replaced is kept "
                     "as RIVULET.cnf.bak"}},
        SummaryCase{"ControlBytesInTheHubName",
                    with(summary(3, 0), [](RunSummary& s) { s.hubName = "RIV\x1b[2J"; }),
                    {"quillset: added no conferences from RIV\\e[2J", kept, wrote}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
