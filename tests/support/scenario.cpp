/*
 * Describes whole program runs for tests, with the starting files, the keys typed and the records
 * they should add, and checks what such a run left behind. Each scenario grows from baseScenario,
 * and one that changes the original or the backups has to rebuild `files`, which holds copies.
 * endingOf sorts the output into an Ending, from which fileProblems decides how much must be
 * complete: a finished run must have everything, an interrupted one only whole pieces. The checks
 * gather messages instead of stopping at the first.
 */
#include "scenario.h"

#include <algorithm>
#include <sstream>

namespace quillset::test {

namespace {

// The keys in baseScenario answer these entries in this order, so a change here also needs new
// keys and accepted records.
const std::vector<HubEntry> rivuletEntries = {
    {"1", "General Chat", "101", "GENERAL"},
    {"0", "Sysops Only", "102", "SYSOPS"},
    {"1", "Programmers Corner", "103", "CODING"},
    {"1", "Games Room", "104", "GAMES"},
};

const char* const generationNames[] = {"SFMCONF.T01", "SFMCONF.T02", "SFMCONF.T03"};

// The starting directory: `files` and the older backups, which every run must keep whole.
std::vector<std::pair<std::string, std::string>> withGenerations(
    const Scenario& s, std::vector<std::pair<std::string, std::string>> files) {
  // Generation i gets name i, and there are names for three generations at most.
  for (std::size_t i = 0; i < s.generations.size(); ++i) {
    files.emplace_back(generationNames[i], s.generations[i]);
  }
  return files;
}

Scenario baseScenario() {
  Scenario s;
  s.original = conferenceRecord("Local Chat", "LOCAL", 10) +
               conferenceRecord("Local Files", "FILES", 20) +
               conferenceRecord("Local Games", "LGAMES", 30);
  s.olderBackup = conferenceRecord("An Older Base", "OLDER", 40);
  s.generations = {conferenceRecord("Generation One", "GEN1", 41),
                   conferenceRecord("Generation Two", "GEN2", 42) +
                       conferenceRecord("Second Record", "GEN2B", 42),
                   conferenceRecord("Generation Three", "GEN3", 43)};
  s.hubName = "RIVULET";
  s.hubBytes = hubList("RIVULET", "Riverbank BBS, hub node", rivuletEntries);
  // Copies the values set above, so original, olderBackup, generations and hubBytes must be filled
  // in first.
  s.files = withGenerations(
      s, {{"SFMCONF.DAT", *s.original}, {"SFMCONF.TLV", *s.olderBackup}, {"RIVULET", s.hubBytes}});
  // y, y (asked: 77), n, y.
  s.keys = "RIVULET\ryy77\rny";
  // One record for each y, in order: Programmers Corner was answered n and has none, and Sysops
  // Only carries the 77 typed for it.
  s.accepted = {conferenceRecord("General Chat", "GENERAL", 200),
                conferenceRecord("Sysops Only", "SYSOPS", 77),
                conferenceRecord("Games Room", "GAMES", 200)};
  return s;
}

bool startsWithRows(const std::vector<std::string>& shown, const std::vector<std::string>& rows) {
  // The size test comes first because std::equal reads as many elements from `shown` as `rows`
  // has.
  return shown.size() >= rows.size() && std::equal(rows.begin(), rows.end(), shown.begin());
}

}  // namespace

Scenario importAndConfigure() {
  Scenario s = baseScenario();
  // Y goes on to the configuration, where the list's name is typed again and nine answers follow,
  // each ended by Enter.
  s.keys += "YRIVULET\r";
  for (int i = 1; i <= 9; ++i) s.keys += "answer" + std::to_string(i) + "\r";
  s.cnfName = "RIVULET.cnf";
  return s;
}

Scenario importOnly() {
  Scenario s = baseScenario();
  // With N, cnfName stays empty; endingOf and fileProblems take that to mean no .cnf is expected.
  s.keys += "N";
  return s;
}

Scenario noConferenceFile() {
  Scenario s = importAndConfigure();
  // An empty optional stands for a missing SFMCONF.DAT, unlike an empty string, which would be a
  // file of no bytes. The inherited `files` still lists the original and is therefore rebuilt.
  s.original.reset();
  s.files = withGenerations(s, {{"SFMCONF.TLV", *s.olderBackup}, {"RIVULET", s.hubBytes}});
  return s;
}

Scenario configureOverAnEarlierCnf() {
  Scenario s = importAndConfigure();
  s.earlierCnf = "; answers of an earlier run, edited by hand\r\nCONF=1\r\n";
  s.files.emplace_back("RIVULET.cnf", *s.earlierCnf);
  return s;
}

Scenario largeConfiguration() {
  Scenario s = importAndConfigure();
  std::string records;
  // At 128 bytes a record this makes a file of 768,000 bytes, against 384 in the base scenario.
  for (int i = 0; i < 6000; ++i) {
    records += conferenceRecord("General Chat " + std::to_string(i), "G" + std::to_string(i), 10);
  }
  s.original = records;
  s.files = withGenerations(
      s, {{"SFMCONF.DAT", records}, {"SFMCONF.TLV", *s.olderBackup}, {"RIVULET", s.hubBytes}});
  return s;
}

const char* nameOf(Ending ending) {
  switch (ending) {
    case Ending::closingScreen:
      return "closing screen";
    case Ending::errorScreen:
      return "error screen";
    case Ending::plainReport:
      return "plain report";
    case Ending::declined:
      return "declined";
    case Ending::unknown:
      break;
  }
  return "unknown ending";
}

Ending endingOf(const Scenario& scenario, const std::string& output) {
  std::vector<std::string> shown = lines(output);
  // The whole output must match, so an error screen with anything after it falls through to the
  // next test.
  if (shown == errorScreen()) return Ending::errorScreen;
  // A second failure while the error screen closes the files: its message follows.
  if (startsWithRows(shown, errorScreen()) && shown.size() == errorScreen().size() + 1 &&
      shown.back().find(" in ") != std::string::npos) {
    return Ending::plainReport;
  }
  if (shown == lines(dump(closingScreen(dialUp1, dialUp2)))) return Ending::closingScreen;
  // Only a scenario without a .cnf can end this way, and the first row alone is compared.
  if (scenario.cnfName.empty() && !shown.empty() &&
      shown.front() == "Please note that this may take up to 5 minutes depending on how many") {
    return Ending::declined;
  }
  return Ending::unknown;
}

ChildOptions optionsFor(const Scenario& scenario, const TemporaryBbs& directory) {
  ChildOptions options;
  options.directory = directory.path();
  options.input = scenario.keys;
  options.environment = {{"QUILLSET_DIALUP1", dialUp1}, {"QUILLSET_DIALUP2", dialUp2}};
  return options;
}

bool isTemporary(const std::string& name) {
  return name.starts_with(".quillset-tmp-");
}

// The backup and the older ones: as they were when no new backup was made, each moved up one
// place (the oldest dropped) when it was. A killed run may stop between two moves, but every
// file there is still a whole earlier state and the backup itself is never missing.
void problemsWithGenerations(const Scenario& scenario, const TemporaryBbs& directory,
                             bool backupMade, bool killed, std::vector<std::string>& problems) {
  using State = std::optional<std::string>;
  // The lists here share the same places: 0 is SFMCONF.TLV, 1 to 3 are SFMCONF.T01 to T03. An
  // empty optional is a missing file.
  std::vector<State> found = {directory.read("SFMCONF.TLV")};
  for (const char* name : generationNames) found.push_back(directory.read(name));
  std::vector<State> before = {scenario.olderBackup};
  for (const std::string& generation : scenario.generations) before.push_back(generation);
  before.resize(found.size());
  std::vector<State> after = {scenario.original, scenario.olderBackup};
  for (const std::string& generation : scenario.generations) after.push_back(generation);
  // Cuts off the oldest or pads with missing files. In the base scenario `before` is the older
  // backup and generations one to three, while `after` is the original, the older backup and
  // generations one and two.
  after.resize(found.size());

  if (!killed) {
    if (found != (backupMade ? after : before)) {
      problems.push_back(backupMade ? "the older backups did not each move up one place"
                                    : "the older backups changed without a new backup");
    }
    return;
  }
  // Between two moves a state may be in either place and a place may be empty, so each file found
  // is only looked up among all the known states.
  std::vector<State> earlier = after;
  earlier.insert(earlier.end(), before.begin(), before.end());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i] && std::find(earlier.begin(), earlier.end(), found[i]) == earlier.end()) {
      problems.push_back(std::string(i == 0 ? "SFMCONF.TLV" : generationNames[i - 1]) +
                         " is not a whole earlier state");
    }
  }
  if (scenario.olderBackup && !found[0]) problems.push_back("SFMCONF.TLV is gone");
}

std::vector<std::string> fileProblems(const Scenario& scenario, const TemporaryBbs& directory,
                                      Ending ending, const std::string& cleanCnf, bool killed) {
  std::vector<std::string> problems;
  // A declined configuration still completes the import, so it is held to the same rules for the
  // conference file as the closing screen.
  const bool finished = ending == Ending::closingScreen || ending == Ending::declined;

  // SFMCONF.DAT: the original, then whole accepted records in order.
  std::optional<std::string> conferences = directory.read("SFMCONF.DAT");
  // With no original this is empty, and the whole file counts as appended.
  std::string original = scenario.original.value_or("");
  std::size_t appended = 0;
  if (!conferences) {
    // Only a run that found none may end without one, and only when it did not finish.
    if (scenario.original || finished) problems.push_back("SFMCONF.DAT is gone");
  } else if (conferences->compare(0, original.size(), original) != 0 ||
             conferences->size() < original.size()) {
    problems.push_back("SFMCONF.DAT lost or changed original records");
  } else if ((conferences->size() - original.size()) % 128 != 0) {
    problems.push_back("SFMCONF.DAT holds a torn record (" + std::to_string(conferences->size()) +
                       " bytes)");
  } else {
    // The checks above ensure the size is not below the original's, so the unsigned subtraction
    // cannot wrap. With a 384-byte original, 640 bytes mean two appended records, while 700 leave
    // 60 over and are reported as torn.
    appended = (conferences->size() - original.size()) / 128;
    if (appended > scenario.accepted.size()) problems.push_back("SFMCONF.DAT has extra records");
    for (std::size_t i = 0; i < appended && i < scenario.accepted.size(); ++i) {
      if (conferences->compare(original.size() + 128 * i, 128, scenario.accepted[i]) != 0) {
        problems.push_back("appended record " + std::to_string(i + 1) + " is not the one accepted");
      }
    }
    if (finished && appended != scenario.accepted.size()) {
      problems.push_back("the run finished without every accepted record in SFMCONF.DAT");
    }
  }

  // The backup: the file as this run found it, or the older backup untouched, and in that
  // case SFMCONF.DAT must not have changed.
  std::optional<std::string> backup = directory.read("SFMCONF.TLV");
  // Without an original there is nothing to back up, so SFMCONF.TLV must then still be the older
  // backup.
  bool backupMade = scenario.original ? backup == scenario.original : false;
  if (!backupMade && backup != scenario.olderBackup) {
    problems.push_back("SFMCONF.TLV is neither the new backup nor the older one");
  }
  // The backup has to come before the first append, so added records without one mean that order
  // was broken.
  if (!backupMade && scenario.original && appended > 0) {
    problems.push_back("SFMCONF.DAT changed although its backup was not made");
  }
  if (finished && scenario.original && !backupMade) {
    problems.push_back("the run finished without a backup");
  }

  problemsWithGenerations(scenario, directory, backupMade, killed, problems);

  // The work copy is the hub list or absent; the hub list itself is never changed.
  std::optional<std::string> workCopy = directory.read("TOLVANE.ADD");
  if (workCopy && *workCopy != scenario.hubBytes) problems.push_back("TOLVANE.ADD is torn");
  if (directory.read(scenario.hubName) != scenario.hubBytes) {
    problems.push_back("the hub list changed");
  }

  // The .cnf: whole lines of a clean run's file only, and all of them once the run finished;
  // or the earlier one, untouched until its copy is whole.
  std::string cnfBackupName = scenario.cnfName + ".bak";
  if (scenario.earlierCnf) {
    std::optional<std::string> kept = directory.read(cnfBackupName);
    if (kept && *kept != *scenario.earlierCnf) {
      problems.push_back(cnfBackupName + " is not the earlier .cnf");
    }
    // Until the copy exists the .cnf itself must still hold the earlier answers, so that one of
    // the two files has them at every moment.
    if (!kept && directory.read(scenario.cnfName) != scenario.earlierCnf) {
      problems.push_back("the earlier .cnf is gone without its copy");
    }
    if (finished && !kept) problems.push_back("the run finished without keeping the earlier .cnf");
  }
  if (!scenario.cnfName.empty()) {
    std::optional<std::string> cnf = directory.read(scenario.cnfName);
    // Tested first because the earlier answers need not be a beginning of the clean file and would
    // be reported below. After a closing screen they get no such exemption, since the new file
    // should have replaced them.
    if (cnf && scenario.earlierCnf && *cnf == *scenario.earlierCnf &&
        ending != Ending::closingScreen) {
      // Not yet replaced.
    } else if (cnf) {
      // An unfinished run may have written any beginning of the clean file, even nothing. Only a
      // killed run may stop in the middle of a line.
      if (cleanCnf.compare(0, cnf->size(), *cnf) != 0 || cnf->size() > cleanCnf.size()) {
        problems.push_back("the .cnf is not a beginning of the clean run's file");
      } else if (!killed && !cnf->empty() && !cnf->ends_with("\r\n")) {
        problems.push_back("the .cnf ends in a torn line");
      }
      if (ending == Ending::closingScreen && *cnf != cleanCnf) {
        problems.push_back("the run finished with an incomplete .cnf");
      }
    } else if (ending == Ending::closingScreen) {
      problems.push_back("the run finished without a .cnf");
    }
  }

  // Nothing else: no temporary left behind. The lock file stays for the next run.
  std::set<std::string> allowed = {".quillset.lock", "SFMCONF.DAT", "SFMCONF.TLV", "TOLVANE.ADD",
                                   scenario.hubName};
  allowed.insert(std::begin(generationNames), std::end(generationNames));
  if (!scenario.cnfName.empty()) allowed.insert(scenario.cnfName);
  if (scenario.earlierCnf) allowed.insert(cnfBackupName);
  for (const std::string& name : directory.names()) {
    // A killed run had no chance to remove its temporaries; any other run must have done so.
    if (!allowed.count(name) && !(killed && isTemporary(name))) {
      problems.push_back("unexpected file left: " + name);
    }
  }
  return problems;
}

std::string describeDirectory(const TemporaryBbs& directory) {
  std::ostringstream out;
  for (const std::string& name : directory.names()) {
    std::optional<std::string> bytes = directory.read(name);
    out << "  " << name << ": " << (bytes ? std::to_string(bytes->size()) + " bytes" : "not a file")
        << "\n";
  }
  return out.str();
}

}  // namespace quillset::test
