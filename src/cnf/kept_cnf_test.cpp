/*
 * Checks the splitting of an earlier .cnf, the search for answer lines it lacks and the writing of
 * its kept lines. The splitting cases are a table run through one parameterized test; the other
 * tests pass literal bytes or lines straight to the functions, and the writing test reads the
 * finished file back from a temporary directory.
 */
#include "cnf/kept_cnf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "cnf/cnf_test_support.h"

namespace quillset {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
  const char* what;
  std::string bytes;
  Lines before;
  Lines after;
  // Makes a failure show the case's description instead of the raw bytes.
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.what; }
};

class KeptLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(KeptLines, KeepEveryLineButTheConfLinesInItsPlace) {
  KeptCnf kept = keptCnfLines(GetParam().bytes);
  EXPECT_EQ(kept.before, GetParam().before);
  EXPECT_EQ(kept.after, GetParam().after);
}

// In the scattered case the place is the second line, so A=1 goes before it and B=2 and C=3 after,
// although B=2 stood ahead of the second CONF= line. The literal is split after \x1A because B is
// a hex digit and would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptLines,
    ::testing::Values(
        SplitCase{"conf lines replaced where they stood",
                  "A=1\r\nCONF= 1,101\r\nCONF= 2,102\r\nEXPORTRO=ALL\r\n",
                  {"A=1"},
                  {"EXPORTRO=ALL"}},
        SplitCase{"conf lines scattered go where the first stood",
                  "A=1\r\nCONF= 1,101\r\nB=2\r\nCONF= 2,102\r\nC=3\r\n",
                  {"A=1"},
                  {"B=2", "C=3"}},
        SplitCase{"no conf line: before the trailer",
                  "A=1\r\nEXPORTRO=ALL\r\nANSI=ALL\r\n",
                  {"A=1"},
                  {"EXPORTRO=ALL", "ANSI=ALL"}},
        SplitCase{"no conf line and no trailer: at the end", "A=1\r\nB=2", {"A=1", "B=2"}, {}},
        SplitCase{"LF, CR LF and a last line without an end",
                  "A=1\nB=2\r\nCONF= 3,1\nC=3",
                  {"A=1", "B=2"},
                  {"C=3"}},
        SplitCase{"a lone CR stays inside its line", "A=1\rB\r\n", {"A=1\rB"}, {}},
        SplitCase{"blank lines and comments kept", "; x\r\n\r\n;\r\n", {"; x", "", ";"}, {}},
        SplitCase{"the data ends at byte 26",
                  "A=1\r\n\x1A"
                  "B=2\r\n",
                  {"A=1"},
                  {}},
        SplitCase{"a line that merely holds CONF= is kept", " CONF= 1,2\r\n", {" CONF= 1,2"}, {}}),
    [](const auto& info) { return test::caseName(info.param.what); });

TEST(KeptCnf, NamesTheAnswerLinesItLacks) {
  EXPECT_EQ(missingAnswerLines(keptCnfLines("")),
            (Lines{"WORKDIR=", "SFPATH=", "QWKPATH=", "REPPATH=", "SYSOP=", "ORGTAG="}));
  // SFPATH= has no value and REPPATH= stands after the CONF= line, yet both count: an empty answer
  // is an answer, and both halves are searched.
  EXPECT_EQ(missingAnswerLines(keptCnfLines("WORKDIR=a\r\nSFPATH=\r\nQWKPATH=c\r\nCONF= 1,1\r\n"
                                            "REPPATH=d\r\nSYSOP=e\r\n")),
            (Lines{"ORGTAG="}));
  EXPECT_EQ(missingAnswerLines(keptCnfLines("WORKDIR=\nSFPATH=\nQWKPATH=\nREPPATH=\nSYSOP=\n"
                                            "ORGTAG=\n")),
            Lines{});
  // Letter case matters to the mail program, so it does here.
  EXPECT_EQ(missingAnswerLines(keptCnfLines("workdir=a\nSFPATH=\nQWKPATH=\nREPPATH=\nSYSOP=\n"
                                            "ORGTAG=\n")),
            Lines{"WORKDIR="});
}

TEST(KeptCnf, WritesTheHostLinesAfreshAndTheRestAsTheyStand) {
  test::TemporaryBbs dir;
  {
    // The file is closed and its block left before the bytes are read back.
    CnfFile file = openCnfFile(BbsDirectory(dir.path()), "R.cnf");
    // The old host values must vanish, while the lone CR in the last line must come out unchanged.
    writeKeptLines(file, {"HOSTSYSN=old", "PACK=zip -q", "HOSTTAG=TOLVANE \xFE OLD", "A\rB"},
                   HubHeader{"RIVULET", "RIV"});
    file.close();
  }
  EXPECT_EQ(dir.read("R.cnf"),
            "HOSTSYSN=RIVULET\r\nPACK=zip -q\r\nHOSTTAG=TOLVANE \xFE RIV\r\nA\rB\r\n");
}

}  // namespace
}  // namespace quillset
