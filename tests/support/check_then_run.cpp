/*
 * Runs the check's report on a directory, then the program itself on the same directory with
 * scripted keys, and records how each ended so that the two can be compared. The report comes
 * first because the run may change the files the check reads. The keys are worked out from the
 * same hub list reading the check uses, so they fit the offers the run will make.
 */
#include "check_then_run.h"

#include <sstream>

#include "check/hub_check.h"
#include "check/report_command.h"
#include "console/scripted_key_source.h"
#include "files/run_lock.h"
#include "run/program.h"
#include "scenario_data.h"

namespace quillset::test {

namespace {

std::string trimmed(std::string row) {
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Keys for every offer the list makes, as the check numbers them: a --new-only run passes
// over what the BBS carries without asking.
ScriptedKeySource acceptingEverything(const std::filesystem::path& directory,
                                      const std::string& name, const std::string& bytes,
                                      bool newOnly) {
  HubListReading reading = readHubListForCheck(bytes, newOnly);
  // Only a --new-only run needs the conference file here, to learn which entries are passed over.
  // If the file cannot be opened, the matching is done without one.
  if (newOnly) {
    ConferenceFileState none;
    BbsDirectory bbs(directory.string());
    try {
      FileHandle handle = bbs.openForReading("SFMCONF.DAT");
      none.kind = ConferenceFileState::Kind::records;
      none.length = handle.size();
      ConferenceFile file(std::move(handle), false);
      matchConferences(reading, none, &file, true);
    } catch (const RunFailure&) {
      matchConferences(reading, none, nullptr, true);
    }
  }
  ScriptedKeySource keys;
  keys.type(name + "\r");
  for (const CheckedEntry& entry : reading.entries) {
    // An entry passed over gets no key; an extra "y" would answer the next question instead.
    if (entry.passedOver) continue;
    keys.type("y");
    if (entry.asksSecurity) keys.type("200\r");
  }
  keys.type("Y");
  keys.type(name + "\r");
  // Nine bare Enters answer the configuration questions with empty text.
  for (int answer = 0; answer < 9; ++answer) keys.type("\r");
  return keys;
}

}  // namespace

CheckThenRun checkThenRun(const std::filesystem::path& directory, const std::string& hubName,
                          const std::string& listBytes, bool newOnly) {
  CheckThenRun result;
  BbsDirectory bbs(directory.string());
  ReportRequest request{ReportRequest::Report::check, hubName, ReportFormat::text, newOnly};
  std::ostringstream out;
  std::ostringstream errors;
  result.verdict = runReport(request, bbs, GlyphMode::utf8, out, errors);
  result.report = out.str();
  result.errors = errors.str();

  // The keys must be made before the run, while SFMCONF.DAT still has the records the offers
  // depend on.
  ScriptedKeySource keys = acceptingEverything(directory, hubName, listBytes, newOnly);
  std::ostringstream lockErrors;
  RunLock lock = RunLock::take(bbs.path(), lockErrors);
  if (lock.state() == RunLock::State::takenByAnotherRun ||
      lock.state() == RunLock::State::refused) {
    result.ending = RunEnding::refusedAtTheLock;
    return result;
  }
  // Stale temporaries are removed only with the lock held, as otherwise they might belong to a run
  // still going.
  if (lock.state() == RunLock::State::held) bbs.removeStaleTemporaries();
  TextScreen screen(1, 1);
  AfterScreenLines afterScreen;
  RunOptions options;
  options.newOnly = newOnly;
  runProgram(screen, keys, bbs, Settings(), options, afterScreen);
  // The ending is told from row 1 alone; a row that matches neither screen leaves the ending at
  // other.
  std::string top = trimmed(screen.rowText(1));
  if (top == errorScreen()[0]) {
    result.ending = RunEnding::errorScreen;
  } else if (top == closingScreen("", "")[0]) {
    result.ending = RunEnding::closingScreen;
  }
  return result;
}

}  // namespace quillset::test
