/*
 * Feeds hand-made RunSummary values to addSummary and compares the finished lines, with their
 * "quillset: " prefix, as AfterScreenLines gives them back. No run takes place and no file is
 * touched. The first suite is about which lines appear, in what order and with what wording, for
 * runs that finished and runs that were cut short. The second keeps the run the same and changes
 * the terminal, to check how bytes from outside are shown. Both start from the same finished run,
 * built by `summary`, and alter what they need.
 */
#include "run/run_summary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillset {
namespace {

// `summary` may hold bare pointers to lists, and the row is copied into GoogleTest's parameters.
// The lists must therefore outlive the tests, which is why the ones used here stand at namespace
// scope.
struct SummaryCase {
  // Also becomes the end of the test's name, so it must be unique and free of spaces and
  // punctuation.
  const char* name;
  RunSummary summary;
  // The complete expected output in order. A line too many fails the test just as a missing one
  // does.
  std::vector<std::string> lines;
};

// Must stay in the namespace of SummaryCase, where GoogleTest's lookup by argument type finds it;
// failures then name the row.
void PrintTo(const SummaryCase& c, std::ostream* out) {
  *out << c.name;
}

// The starting point for the rows: a run that finished, made a backup and wrote a .cnf with three
// lines. The backup's name is set even when `added` is 0. No line about it appears then, because
// summaryLines asks first whether SFMCONF.DAT was changed.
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

// Lets a row be written as one expression. It works on its own copy, so the caller's value is left
// alone. The function passed in must take its argument by reference, or its changes would be lost
// with its parameter.
RunSummary with(RunSummary s, auto change) {
  change(s);
  return s;
}

// Expected where the run changed SFMCONF.DAT and has a backup under the usual name, with the
// default command. Rows with another spelling or a directory write the line out themselves.
const std::string kept =
    "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it";
// Expected from finished runs that keep the .cnf values set by `summary`.
const std::string wrote = "quillset: wrote RIVULET.cnf with 3 CONF= lines";

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, SaysWhatTheRunChanged) {
  // Its terminal text is left at the default; the second suite is the one that sets it.
  AfterScreenLines lines;
  addSummary(GetParam().summary, lines);
  EXPECT_EQ(lines.lines(AfterScreenLines::Which::summaries), GetParam().lines);
  // The lines must be filed as summary and not as causes, because the two kinds are asked for
  // separately.
  EXPECT_FALSE(lines.holds(AfterScreenLines::Which::causes));
}

// A summary stores the address of such a list, not a copy. The two numbers are the conferences
// that already carry the name, shown as "(#2, #4)".
const std::vector<PassedOver> generalChat = {{"General Chat", {2, 4}}};
// Goes over the limit of three in both places where it applies. Chat's five numbers become three
// "and 2 more", and the four names become three "and 1 more".
const std::vector<PassedOver> fourPassedOver = {
    {"Chat", {1, 2, 3, 4, 5}}, {"B", {6}}, {"C", {7}}, {"D", {8}}};
// An empty list is not the same as no list. It gives the line "passed over none", while a null
// pointer, as in most rows, gives no such line.
const std::vector<PassedOver> nonePassedOver;

// The lines come in a fixed order: what was added, what was passed over, the backup or the new
// file, a name left in place, then the .cnf. The last number of a range is the first plus the
// count less one, so 31 with 2 added reads #31-#32, and a single conference has no range. Rows
// that end early have no "wrote" line although `summary` sets the .cnf name, since summaryLines
// returns before it gets there.
INSTANTIATE_TEST_SUITE_P(
    Cases, Summary,
    ::testing::Values(
        SummaryCase{"TwoAdded",
                    summary(31, 2),
                    {"quillset: added 2 conferences from RIVULET as #31-#32", kept, wrote}},
        SummaryCase{"OneAdded",
                    summary(7, 1),
                    {"quillset: added 1 conference from RIVULET as #7", kept, wrote}},
        // Nothing to undo: --restore would undo an earlier run's import.
        SummaryCase{"NoneAdded",
                    summary(31, 0),
                    {"quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged", wrote}},
        SummaryCase{
            "PassedOver",
            with(summary(31, 1), [](RunSummary& s) { s.passedOver = &generalChat; }),
            {"quillset: added 1 conference from RIVULET as #31",
             "quillset: passed over 1 already carried: General Chat (#2, #4)", kept, wrote}},
        SummaryCase{"PassedOverCutToThree",
                    with(summary(9, 0), [](RunSummary& s) { s.passedOver = &fourPassedOver; }),
                    {"quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged",
                     "quillset: passed over 4 already carried: Chat (#1, #2, #3 and 2 more), B "
                     "(#6), C (#7) and 1 more",
                     wrote}},
        SummaryCase{"NothingPassedOver",
                    with(summary(1, 1), [](RunSummary& s) { s.passedOver = &nonePassedOver; }),
                    {"quillset: added 1 conference from RIVULET as #1",
                     "quillset: passed over none: SFMCONF.DAT carried none of them", kept, wrote}},
        SummaryCase{"NoFileBefore",
                    with(summary(1, 1),
                         [](RunSummary& s) {
                           // The two changes belong together: where there was no file there is
                           // nothing to back up. A backup name left set would bring the "keeps"
                           // line in place of "is new".
                           s.backupName.reset();
                           s.conferenceFileCreated = true;
                         }),
                    {"quillset: added 1 conference from RIVULET as #1",
                     "quillset: SFMCONF.DAT is new: there was none before this run", wrote}},
        SummaryCase{"NoFileBeforeAndNoneAdded",
                    with(summary(1, 0),
                         [](RunSummary& s) {
                           // Nothing was added, yet the file counts as changed because the run
                           // created it. The first line must then leave out "SFMCONF.DAT
                           // unchanged".
                           s.backupName.reset();
                           s.conferenceFileCreated = true;
                         }),
                    {"quillset: added no conferences from RIVULET",
                     "quillset: SFMCONF.DAT is new: there was none before this run", wrote}},
        SummaryCase{"BackupAsSpelledOnDisk",
                    with(summary(3, 1), [](RunSummary& s) { s.backupName = "sfmconf.tlv"; }),
                    {"quillset: added 1 conference from RIVULET as #3",
                     "quillset: sfmconf.tlv keeps SFMCONF.DAT as it was; quillset --restore "
                     "undoes it",
                     wrote}},
        SummaryCase{"TheCommandForThisDirectory",
                    with(summary(3, 1),
                         [](RunSummary& s) { s.command = CommandToType(std::string("/srv/bbs")); }),
                    {"quillset: added 1 conference from RIVULET as #3",
                     "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset -C /srv/bbs "
                     "--restore undoes it",
                     wrote}},
        SummaryCase{"Declined",
                    with(summary(3, 0), [](RunSummary& s) { s.cnfName.reset(); }),
                    {"quillset: added no conferences from RIVULET; SFMCONF.DAT unchanged",
                     "quillset: no .cnf written: the configuration was declined"}},
        SummaryCase{"OneConfLineAndAKeptCopy",
                    with(summary(3, 1),
                         [](RunSummary& s) {
                           // One line, to check the singular "CONF= line". The kept copy extends
                           // the same sentence and does not get a line of its own.
                           s.confLines = 1;
                           s.keptCnfName = "RIVULET.cnf.bak";
                         }),
                    {"quillset: added 1 conference from RIVULET as #3", kept,
                     "quillset: wrote RIVULET.cnf with 1 CONF= line; the one it replaced is kept "
                     "as RIVULET.cnf.bak"}},
        SummaryCase{"ControlBytesInTheHubName",
                    with(summary(3, 1), [](RunSummary& s) { s.hubName = "RIV\x1b[2J"; }),
                    {"quillset: added 1 conference from RIV\\e[2J as #3", kept, wrote}},
        // An end before the last screen says how far the run came; the .cnf is not its to tell.
        SummaryCase{
            "BeforeTheBreak",
            with(summary(31, 3), [](RunSummary& s) { s.end = RunEnd::breakKey; }),
            {"quillset: added 3 conferences from RIVULET as #31-#33 before the break", kept}},
        SummaryCase{"BeforeTheKeysRanOut",
                    with(summary(31, 1),
                         [](RunSummary& s) {
                           // An early end drops the .cnf line but not the passed-over one. The
                           // words about the end go on the first line, and only when something was
                           // added.
                           s.end = RunEnd::keysRanOut;
                           s.passedOver = &generalChat;
                         }),
                    {"quillset: added 1 conference from RIVULET as #31 before the keys ran out",
                     "quillset: passed over 1 already carried: General Chat (#2, #4)", kept}},
        SummaryCase{
            "BeforeTheError",
            with(summary(31, 3), [](RunSummary& s) { s.end = RunEnd::error; }),
            {"quillset: added 3 conferences from RIVULET as #31-#33 before the error", kept}},
        SummaryCase{"NothingBeforeTheSignal",
                    with(summary(31, 0), [](RunSummary& s) { s.end = RunEnd::signal; }),
                    {"quillset: added no conferences from RIVULET; SFMCONF.DAT "
                     "unchanged"}},
        SummaryCase{"BeforeTheHubWasNamed",
                    with(summary(0, 0),
                         [](RunSummary& s) {
                           // The earliest end: without a hub name " from" is left out as well, and
                           // with nothing added no "before the break" is said.
                           s.end = RunEnd::breakKey;
                           s.hubName.clear();
                           s.backupName.reset();
                         }),
                    {"quillset: added no conferences; SFMCONF.DAT unchanged"}},
        SummaryCase{
            "ADirectoryAtABackupName",
            with(summary(31, 1), [](RunSummary& s) { s.backupLeftInPlace = "SFMCONF.T02"; }),
            {"quillset: added 1 conference from RIVULET as #31", kept,
             "quillset: SFMCONF.T02 is not a file: left where it is, and the older "
             "backups stop below it",
             wrote}},
        // An end inside the configuration: the new .cnf was never put in place.
        SummaryCase{"CnfAndItsCopyUntouched",
                    with(summary(31, 0),
                         [](RunSummary& s) {
                           // The end matters as much as the next field: `unfinishedCnf` is looked
                           // at only for a run that did not finish.
                           s.end = RunEnd::keysRanOut;
                           // By position: the earlier .cnf first, then its kept copy. The outer
                           // braces make the optional's value, the inner ones fill it.
                           s.unfinishedCnf = {{"RIVULET.cnf", "RIVULET.cnf.bak"}};
                         }),
                    {"quillset: added no conferences from RIVULET; "
                     "SFMCONF.DAT unchanged",
                     "quillset: RIVULET.cnf and RIVULET.cnf.bak are as they were: the new "
                     "configuration was not finished"}},
        SummaryCase{"CnfUntouchedWithoutACopy",
                    with(summary(31, 1),
                         [](RunSummary& s) {
                           s.end = RunEnd::signal;
                           // The odd spelling must come through unchanged. With one file to name,
                           // the sentence turns to the singular "is as it was".
                           s.unfinishedCnf = {{"rivulet.CNF", std::nullopt}};
                         }),
                    {"quillset: added 1 conference from RIVULET as #31 before the signal", kept,
                     "quillset: rivulet.CNF is as it was: the new configuration was not "
                     "finished"}},
        SummaryCase{"OnlyAnOldCopy",
                    with(summary(31, 0),
                         [](RunSummary& s) {
                           s.end = RunEnd::breakKey;
                           // A copy without the .cnf it came from. The line has to say both that
                           // no .cnf was written and that the copy was left alone.
                           s.unfinishedCnf = {{std::nullopt, "RIVULET.cnf.bak"}};
                         }),
                    {"quillset: added no conferences from RIVULET; SFMCONF.DAT "
                     "unchanged",
                     "quillset: no .cnf written, and RIVULET.cnf.bak is as it was: the new "
                     "configuration was not finished"}},
        SummaryCase{"NoCnfBefore",
                    with(summary(31, 0),
                         [](RunSummary& s) {
                           s.end = RunEnd::error;
                           // A value with both names empty, which gives "no .cnf written". Plain
                           // braces would leave the optional without a value, and no line about
                           // the configuration would appear.
                           s.unfinishedCnf = RunSummary::UnfinishedCnf{};
                         }),
                    {"quillset: added no conferences from RIVULET; SFMCONF.DAT "
                     "unchanged",
                     "quillset: no .cnf written: the new configuration was not finished"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Names from the hub list and the records are code page 437: shown as the reports show them,
// never byte-wise escaped, and never as a byte the terminal would obey. Other outside text
// (the hub's name as given) stays escaped by the locale's rule.
struct ShownNameCase {
  // The names stand for kinds of locale; the row's two settings in `terminal` are what the code
  // acts on.
  const char* name;
  // How the terminal takes its text, then which form the glyphs are sent in. The two are
  // independent: an 8-bit terminal may still get UTF-8 glyphs, as the third row has it.
  TerminalText terminal;
  // The line about what was added comes before these two, so a row lists three lines.
  std::vector<std::string> lines;  // the passed-over line, then the tag warning
};

// Written again for this type, since the function above takes a SummaryCase.
void PrintTo(const ShownNameCase& c, std::ostream* out) {
  *out << c.name;
}

// A suite of its own, because its parameter is a terminal with its expected lines and not a
// summary.
class NamesFromTheFiles : public ::testing::TestWithParam<ShownNameCase> {};

TEST_P(NamesFromTheFiles, AreShownAsTheReportsShowThem) {
  // é, then ¢ (0x9B, CSI to an 8-bit terminal), then a control byte (☺); the hub's name as
  // typed carries 0x82 too, which is not a file's name and stays escaped where it is no
  // character.
  const std::vector<PassedOver> passedOver = {{"Caf\x82 \x9b\x01", {2}}};
  const std::vector<TagWarning> warnings = {{3, "Caf\x82", {{1, "Old\x9b", "T\x82\x1b"}}}};
  RunSummary s = summary(3, 1);
  s.hubName = "RIV\x82";
  // Both lists are locals that `s` only points to. They have to live until addSummary has made the
  // lines, which hold their own text.
  s.passedOver = &passedOver;
  s.tagWarnings = &warnings;
  AfterScreenLines lines;
  // Has to come before addSummary, which asks for the terminal text while it makes the lines. Set
  // afterwards, it would come too late for them.
  lines.setTerminalText(GetParam().terminal);
  addSummary(s, lines);
  const std::vector<std::string> all = lines.lines(AfterScreenLines::Which::summaries);
  // Stops the test before `begin() + 3` could run past the end of a shorter list.
  ASSERT_GE(all.size(), 3u);
  // The backup line and the .cnf line follow these three. They carry no outside bytes that differ
  // by terminal here, so they are left to the first suite.
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3), GetParam().lines);
}

// The same bytes go to three terminals. The hub's name comes out as RIV\x82 in each, while the
// names from the files change with the row. In the last row the arrow is E2 86 90 in UTF-8: the
// first byte passes, the other two lie in 0x80-0x9F and are written as \x86\x90. The letter é, C3
// A9, has no byte in that range and passes whole.
INSTANTIATE_TEST_SUITE_P(
    Locales, NamesFromTheFiles,
    ::testing::Values(
        ShownNameCase{"Utf8",
                      {TextEncoding::utf8, GlyphMode::utf8},
                      {"quillset: added 1 conference from RIV\\x82 as #3",
                       "quillset: passed over 1 already carried: Caf\u00e9 \u00a2\u263a (#2)",
                       "quillset: #3 \"Caf\u00e9\": #1 \"Old\u00a2\" has this entry's tag "
                       "T\u00e9\u2190: if the hub renamed it, quillset --restore undoes this run"}},
        // The locale's own bytes are code page 437: 0x82 as it is, ¢ through the Linux
        // console's switch to UTF-8, a control byte a stand-in.
        ShownNameCase{
            "CodePage437",
            {TextEncoding::eightBit, GlyphMode::cp437},
            {"quillset: added 1 conference from RIV\\x82 as #3",
             "quillset: passed over 1 already carried: Caf\x82 \x1b%G\xc2\xa2\x1b%@. (#2)",
             "quillset: #3 \"Caf\x82\": #1 \"Old\x1b%G\xc2\xa2\x1b%@\" has this "
             "entry's tag T\x82.: if the hub renamed it, quillset --restore undoes this "
             "run"}},
        // Another 8-bit locale gets the glyphs in UTF-8, as the reports give it, with no byte
        // of them in 0x80-0x9F: ☺ is E2 98 BA.
        ShownNameCase{
            "OtherEightBit",
            {TextEncoding::eightBit, GlyphMode::utf8},
            {"quillset: added 1 conference from RIV\\x82 as #3",
             "quillset: passed over 1 already carried: Caf\u00e9 \u00a2\xe2\\x98\xba (#2)",
             "quillset: #3 \"Caf\u00e9\": #1 \"Old\u00a2\" has this entry's tag "
             "T\u00e9\xe2\\x86\\x90: if the hub renamed it, quillset --restore "
             "undoes this run"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillset
