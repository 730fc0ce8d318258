#include "check/file_obstacles.h"

#include <algorithm>
#include <optional>

#include "files/backup_generations.h"
#include "files/bbs_file_names.h"
#include "files/letter_case_variants.h"

namespace quillset {

namespace {

using Kind = BbsDirectory::EntryKind;

class Obstacles {
 public:
  explicit Obstacles(const BbsDirectory& directory) : directory_(directory) {}

  void unreadable(const std::string& name, const std::string& purpose) {
    if (std::optional<std::string> why = directory_.whyNotReadable(name)) {
      found_.push_back(spelled(name) + " cannot be read" + purpose + ": " + *why);
    }
  }
  void unchangeable(const std::string& name, const std::string& step) {
    if (std::optional<std::string> why = directory_.whyUnchangeable(name)) {
      found_.push_back(spelled(name) + " cannot be " + step + ": " + *why);
    }
  }
  void add(std::string problem) { found_.push_back(std::move(problem)); }
  std::vector<std::string> found() && { return std::move(found_); }

 private:
  std::string spelled(const std::string& name) const {
    return directory_.resolve(name).value_or(name);
  }

  const BbsDirectory& directory_;
  std::vector<std::string> found_;
};

// The generations as the run finds them, newest first: a link at a backup name is only a name
// the run removes, a second name of a newer state goes too, and the first name that is
// neither a file nor a link ends the generations the run may use.
struct Generation {
  std::string entry;
  bool inItsPlace;  // no gap below it, so the run leaves it where it is when it closes gaps
};

std::vector<Generation> generationsFound(const BbsDirectory& directory, std::size_t& usable) {
  std::vector<Generation> found;
  std::vector<FileIdentity> newer;
  if (std::optional<FileIdentity> source = directory.identityOf(conferenceFileName)) {
    newer.push_back(*source);
  }
  usable = everyBackupName.size();
  for (std::size_t i = 0; i < everyBackupName.size(); ++i) {
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(everyBackupName[i]);
    if (!facts || !facts->linkTarget.empty()) continue;
    if (!facts->regularFile) {
      usable = i;
      break;
    }
    bool secondName = std::find(newer.begin(), newer.end(), facts->identity) != newer.end();
    if (secondName && i > 0) continue;
    newer.push_back(facts->identity);
    found.push_back({facts->entry, i == found.size()});
  }
  return found;
}

// The backup replaces SFMCONF.TLV; when that holds another state, every generation moves up a
// place by renames, each older one compared with the newer ones on the way.
void backupSteps(const BbsDirectory& directory, Obstacles& obstacles) {
  std::size_t usable = 0;
  const std::vector<Generation> found = generationsFound(directory, usable);
  for (const Generation& generation : found) {
    if (!generation.inItsPlace)
      obstacles.unchangeable(generation.entry, "moved into the gap below it");
  }
  if (found.empty() || usable == 0) return;
  const std::string& newest = found.front().entry;
  bool earlierState = directory.identityOf(newest) != directory.identityOf(conferenceFileName);
  if (earlierState) {
    if (directory.whyNotReadable(newest)) {
      obstacles.unreadable(newest, " to compare it with SFMCONF.DAT");
      return;
    }
    if (sameContent(directory, conferenceFileName, newest)) return;
  }
  if (!earlierState || usable == 1) {
    obstacles.unchangeable(newest, "replaced");
    return;
  }
  for (std::size_t i = 1; i < found.size(); ++i) {
    if (directory.whyNotReadable(found[i].entry)) {
      obstacles.unreadable(found[i].entry, " to compare it with the newer generations");
      return;
    }
  }
  // As the run decides it: a repeat of SFMCONF.DAT or of a newer generation is dropped, and
  // the oldest beyond the places left; the rest move up one place, found[i] from place i.
  std::vector<std::size_t> moving;
  std::vector<std::size_t> dropped;
  for (std::size_t i = 0; i < found.size(); ++i) {
    bool repeat = i > 0 && (sameContent(directory, conferenceFileName, found[i].entry) ||
                            std::any_of(moving.begin(), moving.end(), [&](std::size_t newer) {
                              return sameContent(directory, found[i].entry, found[newer].entry);
                            }));
    (repeat ? dropped : moving).push_back(i);
  }
  while (moving.size() > usable - 1) {
    dropped.push_back(moving.back());
    moving.pop_back();
  }
  for (std::size_t i : dropped) obstacles.unchangeable(found[i].entry, "dropped");
  for (std::size_t place = 0; place < moving.size(); ++place) {
    if (moving[place] != place + 1) {
      obstacles.unchangeable(found[moving[place]].entry, "moved up a generation");
    }
  }
}

// The new .cnf is written whole beside the earlier one, which then becomes "<its name>.bak" by
// a second name (a copy only where it lies behind a link) before the new one takes its place.
void cnfSteps(const BbsDirectory& directory, const std::string& hubName, Obstacles& obstacles) {
  const std::string cnfName = cnfNameFor(hubName);
  std::optional<std::string> earlier = directory.resolve(cnfName);
  if (earlier && directory.kindOf(*earlier) == Kind::regularFile) {
    if (cnfCompanionNameTooLong(hubName)) {
      obstacles.add("the name " + keptCnfNameFor(cnfName) +
                    " that keeps the earlier configuration file, or its temporary name, has "
                    "more than the " +
                    std::to_string(longestFileName) + " bytes a file name may have");
      return;
    }
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(*earlier);
    // A .cnf that is a link is kept by a copy.
    if (facts && !facts->linkTarget.empty()) {
      obstacles.unreadable(*earlier, " to keep it as " + keptCnfNameFor(*earlier));
    }
    const std::string kept = keptCnfNameFor(*earlier);
    // A link at the kept name is only a name, replaced like any file, by the copy too.
    if (directory.isDirectoryEntry(kept)) {
      obstacles.add(directory.resolve(kept).value_or(kept) +
                    " is a directory, which the run cannot replace");
    }
    obstacles.unchangeable(kept, "replaced");
  }
  obstacles.unchangeable(cnfName, "written anew");
}

}  // namespace

std::vector<std::string> fileObstacles(const BbsDirectory& directory, const std::string& hubName,
                                       bool conferenceFileTaken) {
  Obstacles obstacles(directory);
  // The run refuses before it touches a file whose name two entries answer to.
  for (const std::vector<std::string>& names :
       {importFileNames(hubName), configurationFileNames(hubName)}) {
    if (std::optional<LetterCaseVariants> variants = findLetterCaseVariants(directory, names)) {
      obstacles.add(spellingsText(*variants) +
                    " are one name in different letter case, so the run touches neither");
      break;
    }
  }
  obstacles.unchangeable(std::string(workCopyName), "replaced");
  if (conferenceFileTaken) backupSteps(directory, obstacles);
  if (BbsDirectory::namesAFile(hubName) && !cnfNameTooLong(hubName)) {
    cnfSteps(directory, hubName, obstacles);
  }
  return std::move(obstacles).found();
}

}  // namespace quillset
