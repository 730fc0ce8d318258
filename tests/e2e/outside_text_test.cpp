// Outside text on the real program, in each kind of locale: names read from a hub list keep
// their code page 437 letters as the reports show them, other outside text (a link's target,
// the hub's name as given) is escaped by the locale's own rule, in the restore's refusals,
// --backups and a run without a keyboard alike. None of it reaches the terminal as a byte the
// terminal would obey.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pipe_run.h"
#include "temporary_bbs.h"

namespace quillset::test {
namespace {

using namespace std::string_literals;

// é in code page 437, ¢ (CSI to an 8-bit terminal), a control byte, and Θ, which is é in the
// Latin encodings and no character at all in UTF-8.
const std::string oddBytes = "A\x82\x9b\x01\xe9";

struct OutsideTextCase {
  const char* name;
  std::string lang;
  std::string linkTarget;  // the escaped target of a symbolic link
  std::string entryName;   // the hub list's entry name as shown
  std::string entryTag;
};

void PrintTo(const OutsideTextCase& c, std::ostream* out) {
  *out << c.name;
}

class OutsideText : public ::testing::TestWithParam<OutsideTextCase> {
 protected:
  PipeResult run(std::vector<std::string> arguments) {
    PipeOptions options;
    options.arguments = std::move(arguments);
    options.lang = GetParam().lang;
    return runPiped(bbs_, "", options);
  }
  TemporaryBbs bbs_;
};

TEST_P(OutsideText, TheRestoreRefusesWithTheTargetEscaped) {
  std::filesystem::create_symlink(oddBytes, bbs_.pathOf("SFMCONF.DAT"));
  PipeResult result = run({"--restore"});
  EXPECT_EQ(result.status.code, 1);
  EXPECT_EQ(result.errors, "quillset: nothing restored: SFMCONF.DAT is a symbolic link to " +
                               GetParam().linkTarget + "; restore the file it points to instead\n");
}

TEST_P(OutsideText, TheBackupsReportEscapesTheTarget) {
  bbs_.write("SFMCONF.DAT", std::string(128, 'a'));
  std::filesystem::create_symlink(oddBytes, bbs_.pathOf("SFMCONF.T01"));
  PipeResult result = run({"--backups", "--format=tsv"});
  const std::string row = "\nSFMCONF.T01\tunreadable\t";
  const std::size_t at = result.output.find(row);
  ASSERT_NE(at, std::string::npos) << result.output;
  const std::string link = "\ta symbolic link to " + GetParam().linkTarget + "\t\n";
  EXPECT_EQ(result.output.find(link, at), result.output.find('\n', at + 1) - link.size() + 1)
      << result.output;
}

TEST_P(OutsideText, ARunWithoutAKeyboardShowsTheEntryByItsGlyphs) {
  bbs_.write("ODD", "HOST\r\nTAG\r\n0," + oddBytes + ",101,T\x82\r\n");
  PipeResult result = run({"--hub", "ODD", "--accept", "all"});
  EXPECT_EQ(result.status.code, 2);
  EXPECT_EQ(result.errors.substr(0, result.errors.find('\n')),
            "quillset: the entry '" + GetParam().entryName + "' (tag '" + GetParam().entryTag +
                "') asks for a security level: give it with --level N");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, OutsideText,
    ::testing::Values(OutsideTextCase{"Utf8", "C.UTF-8", "A\\x82\\x9b\\x01\\xe9",
                                      "A\u00e9\u00a2\u263a\u0398", "T\u00e9"},
                      // ASCII is an 8-bit terminal: 0xE9 is a character there, and the glyphs'
                      // UTF-8 bytes in 0x80-0x9F (of ☺ and Θ) are escaped.
                      OutsideTextCase{"EightBit", "C", "A\\x82\\x9b\\x01\xe9",
                                      "A\u00e9\u00a2\xe2\\x98\xba\xce\\x98", "T\u00e9"},
                      // Named though not installed: the name says what the terminal was set up for.
                      OutsideTextCase{"CodePage437", "en_US.CP437", "A\\x82\\x9b\\x01\xe9",
                                      "A\x82\x1b%G\xc2\xa2\x1b%@.\xe9", "T\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset::test
