#include "run/option_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

Outcome runOn(const test::TemporaryBbs& dir, OptionAnswers answers, bool newOnly = false) {
  RunOptions options;
  options.newOnly = newOnly;
  options.answers = std::move(answers);
  std::ostringstream out;
  std::ostringstream errors;
  int status = runWithOptions(BbsDirectory(dir.path()), Settings(), options, out, errors);
  return {status, out.str(), errors.str()};
}

OptionAnswers accepting(std::string tags) {
  OptionAnswers answers;
  answers.hubName = "HUB";
  answers.accept = OptionAnswers::Accept::tags;
  answers.tags = {std::move(tags)};
  return answers;
}

// The hub renamed "Tolvane General" to "Tolvane Chat": the entry is offered as new, and a run
// that takes it without a look says which conference already has its tag.
TEST(OptionRunSummary, SaysWhenAnAcceptedEntrysTagIsAnotherConferences) {
  test::TemporaryBbs dir;
  dir.write("SFMCONF.DAT", test::conferenceRecord("Main Board", "MAIN") +
                               test::conferenceRecord("Tolvane General", "TVGENERAL"));
  dir.write("HUB", test::hubList(
                       "HUB", "Hub",
                       {{"1", "Tolvane Chat", "7", "tvgeneral "}, {"1", "Other", "8", "OTHER"}}));
  Outcome run = runOn(dir, accepting("TVGENERAL"));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out,
            "quillset: added 1 conference from HUB as #3\n"
            "quillset: #3 \"Tolvane Chat\": #2 \"Tolvane General\" has this entry's tag TVGENERAL: "
            "if the hub renamed it, quillset --restore undoes this run\n"
            "quillset: SFMCONF.TLV keeps SFMCONF.DAT as it was; quillset --restore undoes it\n"
            "quillset: no .cnf written: the configuration was declined\n");
  // An entry not accepted is not warned of.
  test::TemporaryBbs other;
  other.write("SFMCONF.DAT", dir.read("SFMCONF.TLV").value());
  other.write("HUB", dir.read("HUB").value());
  EXPECT_EQ(runOn(other, accepting("OTHER")).out.find("has this entry's tag"), std::string::npos);
}

TEST(OptionRunSummary, AcceptingNothingSpendsNoGeneration) {
  test::TemporaryBbs dir;
  dir.write("SFMCONF.DAT", test::conferenceRecord("Main Board", "MAIN"));
  dir.write("SFMCONF.TLV", "an older state");
  dir.write("HUB", test::rivuletList);
  OptionAnswers answers;
  answers.hubName = "HUB";
  answers.accept = OptionAnswers::Accept::none;
  Outcome run = runOn(dir, answers);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(dir.read("SFMCONF.TLV"), "an older state");
  EXPECT_FALSE(dir.exists("SFMCONF.T01"));
  EXPECT_EQ(run.out,
            "quillset: added no conferences from HUB; SFMCONF.DAT unchanged\n"
            "quillset: no .cnf written: the configuration was declined\n");
}

// A run without a keyboard whose standard output is gone (a full disk under a cron log, a closed
// pipe) has still done its work: the exit status says something failed, and standard error says
// what, with the command that shows where the states are.
TEST(OptionRun, ASummaryThatCannotBeWrittenIsNamedOnStandardError) {
  test::TemporaryBbs directory;
  directory.write("HUB", "HUB\r\nHub tag\r\n1,Alpha,1,ALPHA\r\n");
  RunOptions options;
  options.command = CommandToType(std::string("/srv/bbs"));
  OptionAnswers answers;
  answers.hubName = "HUB";
  answers.accept = OptionAnswers::Accept::all;
  options.answers = answers;
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  std::ostringstream errors;

  EXPECT_EQ(runWithOptions(BbsDirectory(directory.path()), Settings(), options, out, errors), 1);
  EXPECT_EQ(errors.str(),
            "quillset: the summary could not be written; 'quillset -C /srv/bbs --backups' shows "
            "what SFMCONF.DAT and its backups hold now\n");
  EXPECT_EQ(directory.read("SFMCONF.DAT").value().size(), 128u);
}

}  // namespace
}  // namespace quillset
