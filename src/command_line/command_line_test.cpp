/*
 * Checks how an argument list becomes either a filled CommandLine or an exact error message, and
 * that the help text fits its terminal. Three tables drive three parameterized tests: argument
 * lists that are accepted, lists that are refused, and runs whose answers come from options. Each
 * row goes through parseCommandLine afresh and shares no state with the others, so rows can be
 * added or run in any order. The accepting tests first require an empty error, then compare the
 * fields that matter for the action. Plain tests at the end cover -C across the modes, escaping
 * for an eight-bit terminal and the width of the help.
 */
#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillset {
namespace {

using Action = CommandLine::Action;
using Report = ReportRequest::Report;

// A row of the accepted table, filled by position. The defaults let a row stop at the last member
// it cares about, so {"Nothing", {}, Action::run} also expects newOnly and summary to be false. A
// member inserted in the middle would shift the values of the longer rows; add new ones at the
// end, with a default.
struct Accepted {
  // Becomes the last part of the test's name, so it must be unique within its table and made of
  // letters, digits and underscores, which GoogleTest requires of parameter names.
  const char* name;
  std::vector<std::string> arguments;
  Action action;
  // Compared only when action is report. That is why the restore rows can pass {} here and for
  // format just to reach restoreName.
  Report report = Report::check;
  std::string hubName = {};
  ReportFormat format = ReportFormat::text;
  // One expectation for two fields: run.newOnly when the action is run, report.newOnly when it is
  // report. For help, version and restore it is compared with neither.
  bool newOnly = false;
  // Compared only for a run.
  bool summary = false;
  // Expected in capitals whatever the case typed: --restore=sfmconf.t03 must give SFMCONF.T03. It
  // is compared for every action, so the empty default also checks that the other modes leave no
  // name behind.
  std::string restoreName = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Accepted. Without it a failure would print the row as raw bytes.
void PrintTo(const Accepted& c, std::ostream* out) {
  *out << c.name;
}

class AcceptedForms : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedForms, AskForWhatTheySay) {
  const Accepted& c = GetParam();
  ParsedCommandLine parsed = parseCommandLine(c.arguments);
  // ASSERT rather than EXPECT: when the arguments were refused, comparing the fields below would
  // only bury the error message under further failures.
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.commandLine.action, c.action);
  // The other actions are left out because a row may give an option that its action overrides:
  // --new-only --help expects help and says nothing about what newOnly then holds.
  if (c.action == Action::run) {
    EXPECT_EQ(parsed.commandLine.run.newOnly, c.newOnly);
    EXPECT_EQ(parsed.commandLine.summary, c.summary);
  }
  EXPECT_EQ(parsed.commandLine.restoreName, c.restoreName);
  // Stands after the restoreName check, which applies to every action, and before the report
  // fields, which have an expected value only in report rows.
  if (c.action != Action::report) return;
  EXPECT_EQ(parsed.commandLine.report.newOnly, c.newOnly);
  EXPECT_EQ(parsed.commandLine.report.report, c.report);
  EXPECT_EQ(parsed.commandLine.report.hubName, c.hubName);
  EXPECT_EQ(parsed.commandLine.report.format, c.format);
}

// The rows fix the edges of the syntax. A joined value starts after the first equals sign, so
// --check=A=B names the hub A=B, and --check= gives an empty name and is still accepted. A name
// beginning with a dash needs the joined form or a preceding --, as in --check -- -HUB. Help wins
// over --version, a report, --new-only and --restore, whether it comes before or after them. The
// value of --restore is optional: with none the name stays empty, and in --restore --help the
// second argument is read as an option, not as a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedForms,
    ::testing::Values(
        Accepted{"Nothing", {}, Action::run}, Accepted{"DashDashAlone", {"--"}, Action::run},
        Accepted{"Help", {"--help"}, Action::help}, Accepted{"ShortHelp", {"-h"}, Action::help},
        Accepted{"HelpBeforeAReport", {"--help", "--check", "X"}, Action::help},
        Accepted{"Version", {"--version"}, Action::version},
        Accepted{"HelpWinsOverVersion", {"--version", "-h"}, Action::help},
        Accepted{"CheckSpaced", {"--check", "RIVULET"}, Action::report, Report::check, "RIVULET"},
        Accepted{"CheckJoined", {"--check=rivulet"}, Action::report, Report::check, "rivulet"},
        Accepted{"CheckDashNameAfterEnd",
                 {"--check", "--", "-HUB"},
                 Action::report,
                 Report::check,
                 "-HUB"},
        Accepted{"CheckJoinedDashName", {"--check=-HUB"}, Action::report, Report::check, "-HUB"},
        Accepted{"CheckJoinedKeepsEquals", {"--check=A=B"}, Action::report, Report::check, "A=B"},
        Accepted{"CheckEmptyJoined", {"--check="}, Action::report, Report::check, ""},
        Accepted{"List", {"--list"}, Action::report, Report::list},
        Accepted{"FormatSpacedBefore",
                 {"--format", "tsv", "--list"},
                 Action::report,
                 Report::list,
                 "",
                 ReportFormat::tsv},
        Accepted{"FormatJoinedAfter",
                 {"--check", "H", "--format=tsv"},
                 Action::report,
                 Report::check,
                 "H",
                 ReportFormat::tsv},
        Accepted{"FormatText",
                 {"--list", "--format=text"},
                 Action::report,
                 Report::list,
                 "",
                 ReportFormat::text},
        Accepted{
            "RunNewOnly", {"--new-only"}, Action::run, Report::check, "", ReportFormat::text, true},
        Accepted{"RunSummary",
                 {"--summary"},
                 Action::run,
                 Report::check,
                 "",
                 ReportFormat::text,
                 false,
                 true},
        Accepted{"RunNewOnlyWithSummary",
                 {"--summary", "--new-only"},
                 Action::run,
                 Report::check,
                 "",
                 ReportFormat::text,
                 true,
                 true},
        Accepted{"CheckNewOnly",
                 {"--new-only", "--check", "RIVULET", "--format=tsv"},
                 Action::report,
                 Report::check,
                 "RIVULET",
                 ReportFormat::tsv,
                 true},
        Accepted{"HelpWinsOverNewOnly", {"--new-only", "--help"}, Action::help},
        Accepted{"Backups", {"--backups"}, Action::report, Report::backups},
        Accepted{"BackupsAsTsv",
                 {"--backups", "--format", "tsv"},
                 Action::report,
                 Report::backups,
                 "",
                 ReportFormat::tsv},
        Accepted{"RestoreNewest", {"--restore"}, Action::restore},
        Accepted{"RestoreSpaced",
                 {"--restore", "SFMCONF.T01"},
                 Action::restore,
                 {},
                 "",
                 {},
                 false,
                 false,
                 "SFMCONF.T01"},
        Accepted{"RestoreJoinedAnyCase",
                 {"--restore=sfmconf.t03"},
                 Action::restore,
                 {},
                 "",
                 {},
                 false,
                 false,
                 "SFMCONF.T03"},
        Accepted{"RestoreMixedCase",
                 {"--restore", "SfmConf.Tlv"},
                 Action::restore,
                 {},
                 "",
                 {},
                 false,
                 false,
                 "SFMCONF.TLV"},
        Accepted{"RestoreNameAfterEnd",
                 {"--restore", "--", "SFMCONF.T02"},
                 Action::restore,
                 {},
                 "",
                 {},
                 false,
                 false,
                 "SFMCONF.T02"},
        Accepted{"HelpWinsOverRestore", {"--restore", "--help"}, Action::help}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of the refused table. Only the message is compared; what the CommandLine holds after an
// error is left open, so callers have no promise to rely on there.
struct Refused {
  const char* name;
  std::vector<std::string> arguments;
  // The whole message, matched exactly, so a change of wording in the parser must be repeated
  // here. A doubled backslash in the literal is one backslash in the output: the control byte 0x01
  // is expected as the four characters \x01.
  std::string error;
};

void PrintTo(const Refused& c, std::ostream* out) {
  *out << c.name;
}

class RefusedForms : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedForms, SayWhatIsWrong) {
  // Parses with the default encoding, UTF-8; the eight-bit case has a test of its own further
  // down.
  EXPECT_EQ(parseCommandLine(GetParam().arguments).error, GetParam().error);
}

// The rows also settle which name a message uses. A repeated option is named as typed, and -h with
// --help names both spellings, but a missing value after -C is reported under --directory. Help
// does not hide a mistake: --help --bogus is still an error. Long arguments are cut to at most 60
// bytes without splitting a character: 59 x's, a two-byte character and 10 y's make 71 bytes, and
// as the character would end at byte 61, the cut falls back to 59. The literals split after \x9b
// because the 7 would otherwise be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedForms,
    ::testing::Values(
        Refused{"Unknown", {"--bogus"}, "unknown option '--bogus'"},
        Refused{"UnknownAfterHelpIsNamed", {"--help", "--bogus"}, "unknown option '--bogus'"},
        Refused{"UnknownWithValue", {"--bogus=1"}, "unknown option '--bogus'"},
        Refused{"NoAbbreviation", {"--che", "X"}, "unknown option '--che'"},
        Refused{"UnknownShort", {"-x"}, "unknown option '-x'"},
        Refused{"ShortOptionsAreNotBundled", {"-hh"}, "unknown option '-hh'"},
        Refused{"ControlBytesEscaped", {"--x\x1b]0;TITLE\a"}, "unknown option '--x\\e]0;TITLE\\a'"},
        Refused{"ControlBytesInAnArgument", {"A\x01"}, "unexpected argument 'A\\x01'"},
        Refused{"Positional", {"RIVULET"}, "unexpected argument 'RIVULET'"},
        Refused{"PositionalAfterAReport", {"--list", "RIVULET"}, "unexpected argument 'RIVULET'"},
        Refused{"PositionalAfterEnd", {"--", "--help"}, "unexpected argument '--help'"},
        Refused{"HelpWithMore", {"--help", "RIVULET"}, "unexpected argument 'RIVULET'"},
        Refused{"CheckWithoutHub",
                {"--check"},
                "--check needs the hub's name (one beginning with - goes after --, as in "
                "--check -- -HUB)"},
        Refused{"CheckBeforeAnotherOption",
                {"--check", "--list"},
                "--check needs the hub's name before --list, which is an option"},
        Refused{"CheckBeforeNewOnly",
                {"--check", "--new-only", "RIVULET"},
                "--check needs the hub's name before --new-only, which is an option"},
        Refused{"CheckBeforeAShortOption",
                {"--check", "-h"},
                "--check needs the hub's name before --help, which is an option"},
        Refused{"CheckBeforeAnOptionWithItsValue",
                {"--check", "--format=tsv", "RIVULET"},
                "--check needs the hub's name before --format, which is an option"},
        Refused{"CheckBeforeADashName",
                {"--check", "-RIVULET"},
                "--check needs the hub's name (one beginning with - goes after --, as in "
                "--check -- -HUB)"},
        Refused{"CheckThenEndAlone",
                {"--check", "--"},
                "--check needs the hub's name (one beginning with - goes after --, as in "
                "--check -- -HUB)"},
        Refused{"FormatWithoutValue",
                {"--list", "--format"},
                "--format needs a format, text or tsv (one beginning with - goes after --, as "
                "in --format -- -FORMAT)"},
        Refused{"ValueOnAFlag", {"--list=all"}, "--list takes no value"},
        Refused{"UnknownFormat", {"--list", "--format=xml"}, "unknown format 'xml' (text or tsv)"},
        Refused{"TwoReports",
                {"--check", "RIVULET", "--list"},
                "choose one of --check, --list and --backups"},
        Refused{"CheckTwice", {"--check", "A", "--check", "B"}, "--check is given twice"},
        Refused{"FormatTwice",
                {"--list", "--format=tsv", "--format", "text"},
                "--format is given twice"},
        Refused{"FormatWithoutReport",
                {"--format=tsv"},
                "--format is for the reports, --check, --list and --backups"},
        Refused{"FormatWithARun",
                {"--new-only", "--format=tsv"},
                "--format is for the reports, --check, --list and --backups"},
        Refused{
            "NewOnlyWithList", {"--list", "--new-only"}, "--new-only is for a run and for --check"},
        Refused{"SummaryWithCheck",
                {"--check", "RIVULET", "--summary"},
                "--summary is for a run; the reports write only what they report"},
        Refused{"SummaryWithList",
                {"--summary", "--list"},
                "--summary is for a run; the reports write only what they report"},
        Refused{"NewOnlyTakesNoValue", {"--new-only=yes"}, "--new-only takes no value"},
        Refused{"NewOnlyTwice", {"--new-only", "--new-only"}, "--new-only is given twice"},
        Refused{"ShortHelpTwice", {"-h", "-h"}, "-h is given twice"},
        Refused{"HelpInBothSpellings",
                {"--help", "-h"},
                "--help and -h are the same option, given twice"},
        Refused{"NoAbbreviationOfNewOnly", {"--new"}, "unknown option '--new'"},
        Refused{"NoAbbreviationOfRestore", {"--res"}, "unknown option '--res'"},
        Refused{"RestoreWithNewOnly", {"--restore", "--new-only"}, "--restore goes alone"},
        Refused{"NewOnlyWithBackups",
                {"--backups", "--new-only"},
                "--new-only is for a run and for --check"},
        Refused{"BackupsWithAnotherReport",
                {"--list", "--backups"},
                "choose one of --check, --list and --backups"},
        Refused{"BackupsTakesNoValue", {"--backups=all"}, "--backups takes no value"},
        Refused{"RestoreUnknownName",
                {"--restore", "SFMCONF.DAT"},
                "--restore takes no 'SFMCONF.DAT' (SFMCONF.TLV, SFMCONF.T01, SFMCONF.T02 or "
                "SFMCONF.T03)"},
        Refused{"RestoreEmptyJoined",
                {"--restore="},
                "--restore takes no '' (SFMCONF.TLV, SFMCONF.T01, SFMCONF.T02 or SFMCONF.T03)"},
        Refused{"RestoreNameEscaped",
                {"--restore=T01\x1b[2J"},
                "--restore takes no 'T01\\e[2J' (SFMCONF.TLV, SFMCONF.T01, SFMCONF.T02 or "
                "SFMCONF.T03)"},
        Refused{"RestoreWithAReport", {"--restore", "--list"}, "--restore goes alone"},
        Refused{"RestoreWithAFormat", {"--restore", "--format=tsv"}, "--restore goes alone"},
        Refused{"RestoreTwice", {"--restore", "--restore"}, "--restore is given twice"},
        Refused{"RestoreTwoNames",
                {"--restore", "SFMCONF.TLV", "SFMCONF.T01"},
                "unexpected argument 'SFMCONF.T01'"},
        Refused{"DirectoryTwice",
                {"-C", "a", "--directory=b"},
                "-C and --directory are the same option, given twice"},
        Refused{"DirectoryWithoutValue",
                {"-C"},
                "--directory needs a directory (one beginning with - goes after --, as in "
                "--directory -- -DIR)"},
        Refused{
            "DirectoryEmpty", {"--directory="}, "--directory needs a directory, not an empty name"},
        Refused{"HubWithoutAccept",
                {"--hub", "RIVULET"},
                "--hub needs --accept: all, none or the tags to accept"},
        Refused{"AcceptWithoutHub", {"--accept", "all"}, "--accept is for a run with --hub"},
        Refused{"LevelWithoutHub", {"--level", "150"}, "--level is for a run with --hub"},
        Refused{
            "ConfigureWithoutHub", {"--configure", "keep"}, "--configure is for a run with --hub"},
        Refused{"CnfHubWithoutHub",
                {"--cnf-hub", "X", "--new-only"},
                "--cnf-hub is for a run with --hub"},
        Refused{"CnfHubWithoutConfiguring",
                {"--hub", "R", "--accept", "all", "--cnf-hub", "X"},
                "--cnf-hub names the list the .cnf is made from, so it needs --configure FILE or "
                "--configure keep"},
        Refused{"CnfHubWithConfigureNo",
                {"--hub", "R", "--accept", "all", "--configure=no", "--cnf-hub", "X"},
                "--cnf-hub names the list the .cnf is made from, so it needs --configure FILE or "
                "--configure keep"},
        Refused{"LevelTooHigh",
                {"--hub", "R", "--accept", "all", "--level", "300"},
                "--level takes a security level from 0 to 255, not '300'"},
        Refused{"LevelNotANumber",
                {"--hub", "R", "--accept", "all", "--level=1e2"},
                "--level takes a security level from 0 to 255, not '1e2'"},
        Refused{"LevelSigned",
                {"--hub", "R", "--accept", "all", "--level=+5"},
                "--level takes a security level from 0 to 255, not '+5'"},
        Refused{"LevelLongZeros",
                {"--hub", "R", "--accept", "all", "--level=0000"},
                "--level takes a security level from 0 to 255, not '0000'"},
        Refused{"AcceptEmptyTag",
                {"--hub", "R", "--accept", "A,,B"},
                "--accept 'A,,B' holds an empty tag (all, none, or tags separated by single "
                "commas)"},
        Refused{"AcceptEmpty",
                {"--hub", "R", "--accept="},
                "--accept '' holds an empty tag (all, none, or tags separated by single commas)"},
        Refused{"AcceptTwice",
                {"--hub", "R", "--accept", "A", "--accept", "B"},
                "--accept is given twice"},
        Refused{"ConfigureEmpty",
                {"--hub", "R", "--accept", "all", "--configure="},
                "--configure needs no, keep or a file of nine answers, not an empty name"},
        Refused{"HubWithSummary",
                {"--hub", "R", "--accept", "all", "--summary"},
                "--summary is for a keyed run; a run with --hub writes its summary to standard "
                "output"},
        Refused{"HubWithCheck",
                {"--check", "R", "--hub", "R"},
                "--hub starts a run; it does not go with --check, --list or --backups"},
        Refused{"HubWithRestore", {"--restore", "--hub", "R"}, "--restore goes alone"},
        Refused{"FormatWithACsiByte",
                {"--list",
                 "--format=\x9b"
                 "7m"},
                "unknown format '\\x9b7m' (text or tsv)"},
        Refused{"FormatWithACsiCharacter",
                {"--list",
                 "--format=\xc2\x9b"
                 "7m"},
                "unknown format '\\xc2\\x9b7m' (text or tsv)"},
        Refused{"ANameInUtf8AsGiven",
                {"--list", "--format=caf\xc3\xa9"},
                "unknown format 'caf\xc3\xa9' (text or tsv)"},
        Refused{"AHugeArgumentCut",
                {std::string(100000, 'x')},
                "unexpected argument '" + std::string(60, 'x') + "...' (100,000 bytes)"},
        Refused{"ACutNeverSplitsACharacter",
                {std::string(59, 'x') + "\xc3\xa9" + std::string(10, 'y')},
                "unexpected argument '" + std::string(59, 'x') + "...' (71 bytes)"}),

    [](const auto& info) { return std::string(info.param.name); });

using Accept = OptionAnswers::Accept;
using Configure = OptionAnswers::Configure;

// A row for a run started with --hub. It has no action column because the test requires
// Action::run of each row. As in the other tables, trailing members may be left out.
struct OptionRunCase {
  const char* name;
  std::vector<std::string> arguments;
  OptionAnswers expected;
  bool newOnly = false;
  // Empty means that no -C or --directory was given, which is different from a directory with an
  // empty name; the refused table rejects the latter.
  std::optional<std::string> directory = {};
};

void PrintTo(const OptionRunCase& c, std::ostream* out) {
  *out << c.name;
}

// Builds the expected answers by position, with defaults for the options a row leaves out: no
// tags, no level, Configure::no, no file and no .cnf hub. Calls can therefore stay as short as
// answers("RIVULET", Accept::none).
OptionAnswers answers(std::string hub, Accept accept, std::vector<std::string> tags = {},
                      std::optional<std::int32_t> level = {}, Configure configure = Configure::no,
                      std::string file = {}, std::optional<std::string> cnfHub = {}) {
  OptionAnswers a;
  a.hubName = std::move(hub);
  a.accept = accept;
  a.tags = std::move(tags);
  // An empty level and level 0 are different expectations: the first means --level was not given,
  // the second comes from --level 0.
  a.level = level;
  a.configure = configure;
  a.answersFile = std::move(file);
  a.cnfHubName = std::move(cnfHub);
  return a;
}

class OptionRunForms : public ::testing::TestWithParam<OptionRunCase> {};

// Compares the answers member by member, so a failure names the one that differs. A member added
// to OptionAnswers goes unchecked until it is set in answers() and compared here too.
TEST_P(OptionRunForms, GiveTheAnswers) {
  const OptionRunCase& c = GetParam();
  ParsedCommandLine parsed = parseCommandLine(c.arguments);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.commandLine.action, Action::run);
  // Must be an ASSERT, since it leaves the test before the next line dereferences the optional;
  // reading an empty one is undefined behaviour.
  ASSERT_TRUE(parsed.commandLine.run.answers.has_value());
  // Refers into parsed, which lives until the end of the test.
  const OptionAnswers& got = *parsed.commandLine.run.answers;
  EXPECT_EQ(got.hubName, c.expected.hubName);
  EXPECT_EQ(got.accept, c.expected.accept);
  // Order, case and spaces count: "TVGEN,tvchat " must give "TVGEN" and "tvchat " with its
  // trailing space. For all and none the list is expected to be empty.
  EXPECT_EQ(got.tags, c.expected.tags);
  // Compares optionals, so a row without a level fails if the parser fills in a default such as 0.
  EXPECT_EQ(got.level, c.expected.level);
  EXPECT_EQ(got.configure, c.expected.configure);
  // Holds a name only with Configure::file; for no and keep the rows expect it empty.
  EXPECT_EQ(got.answersFile, c.expected.answersFile);
  EXPECT_EQ(got.cnfHubName, c.expected.cnfHubName);
  EXPECT_EQ(parsed.commandLine.run.newOnly, c.newOnly);
  EXPECT_EQ(parsed.commandLine.directory, c.directory);
}

// Options may come in any order, as the Tags row shows by giving --accept before --hub. The words
// no and keep are special to --configure only when they are the whole value, so ./keep is taken as
// a file and reaches answersFile unchanged. The level rows take both ends of the allowed range, 0
// and 255; the refused table holds the other side with 300. The last row checks that --new-only
// and -C are carried outside the answers, in run.newOnly and directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionRunForms,
    ::testing::Values(
        OptionRunCase{"AcceptNone",
                      {"--hub", "RIVULET", "--accept", "none"},
                      answers("RIVULET", Accept::none)},
        OptionRunCase{"AcceptAllWithLevelAndFile",
                      {"--hub=RIVULET", "--accept=all", "--level", "150", "--configure", "ans.txt"},
                      answers("RIVULET", Accept::all, {}, 150, Configure::file, "ans.txt")},
        OptionRunCase{"Tags",
                      {"--accept", "TVGEN,tvchat ", "--hub", "R"},
                      answers("R", Accept::tags, {"TVGEN", "tvchat "})},
        OptionRunCase{"LevelBounds",
                      {"--hub", "R", "--accept", "all", "--level", "0"},
                      answers("R", Accept::all, {}, 0)},
        OptionRunCase{"LevelTop",
                      {"--hub", "R", "--accept", "all", "--level", "255"},
                      answers("R", Accept::all, {}, 255)},
        OptionRunCase{"KeepWithCnfHub",
                      {"--hub", "R", "--accept", "none", "--configure", "keep", "--cnf-hub", "L"},
                      answers("R", Accept::none, {}, {}, Configure::keep, {}, "L")},
        OptionRunCase{"AFileNamedKeepGoesAsDotSlash",
                      {"--hub", "R", "--accept", "none", "--configure", "./keep"},
                      answers("R", Accept::none, {}, {}, Configure::file, "./keep")},
        OptionRunCase{"ConfigureNoSaidOutright",
                      {"--hub", "R", "--accept", "none", "--configure", "no"},
                      answers("R", Accept::none)},
        OptionRunCase{"NewOnlyInAnotherDirectory",
                      {"-C", "/srv/bbs", "--hub", "R", "--new-only", "--accept", "all"},
                      answers("R", Accept::all),
                      true,
                      "/srv/bbs"}),
    [](const auto& info) { return std::string(info.param.name); });

// -C goes with every mode.
TEST(Directory, GoesWithEveryMode) {
  // One form for each of a plain run, the three reports, a restore and a run with --hub. Both
  // spellings appear, and -C stands after the mode's own option once, because its place must not
  // matter.
  const std::vector<std::vector<std::string>> forms = {
      {"-C", "d"},
      {"-C", "d", "--check", "R"},
      {"--directory=d", "--list"},
      {"--backups", "-C", "d"},
      {"-C", "d", "--restore"},
      {"-C", "d", "--hub", "R", "--accept", "none"}};
  for (const auto& form : forms) {
    ParsedCommandLine parsed = parseCommandLine(form);
    EXPECT_EQ(parsed.error, "") << form[2];
    // The expected value is wrapped in an optional so that a missing directory shows up as an
    // ordinary mismatch instead of being dereferenced.
    EXPECT_EQ(parsed.commandLine.directory, std::optional<std::string>("d")) << form[2];
  }
}

// One byte a character, the C1 bytes are escaped even inside what would be UTF-8.
TEST(RefusedForms, EscapeTheC1BytesForAnEightBitTerminal) {
  // As UTF-8 these two bytes would be a single printable character. With one byte a character,
  // 0xc3 is printable and stays as it is, while 0x9b lies in the C1 range, 0x80 to 0x9f, and must
  // come out as the text \x9b.
  EXPECT_EQ(parseCommandLine({"--list", "--format=\xc3\x9b"}, TextEncoding::eightBit).error,
            "unknown format '\xc3\\x9b' (text or tsv)");
}

}  // namespace
}  // namespace quillset

namespace quillset {
namespace {

// The program needs a terminal of 80 columns, so its help must not wrap in one.
TEST(HelpText, EveryLineFitsEightyColumns) {
  // Offset of the first byte of the line being measured; end is the offset just past its last
  // byte, so end - start leaves out the newline.
  std::size_t start = 0;
  int lineNumber = 1;
  // A newline at the very end of the text leaves start equal to the size and ends the loop, so no
  // empty extra line is counted.
  while (start < helpText.size()) {
    std::size_t end = helpText.find('\n', start);
    // A last line without a newline runs to the end of the text. Keeping npos would make its
    // length enormous and fail the check.
    if (end == std::string_view::npos) end = helpText.size();
    // Exactly 80 passes and 81 fails. The length is in bytes, which equals columns as long as the
    // help is plain ASCII. EXPECT lets the loop go on, so one run lists each line that is too
    // long.
    EXPECT_LE(end - start, 80u) << "line " << lineNumber << ": "
                                << helpText.substr(start, end - start);
    // Steps over the newline. Without the + 1 the next search would find the same newline again
    // and the loop would never end.
    start = end + 1;
    ++lineNumber;
  }
}

}  // namespace
}  // namespace quillset
