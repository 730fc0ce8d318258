#include "check/file_obstacles.h"

#include <optional>

#include "files/backup_generations.h"
#include "files/bbs_file_names.h"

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

// The backup replaces SFMCONF.TLV; when that holds an earlier state, every generation moves up
// one by renames. An earlier state equal to SFMCONF.DAT is left as it is.
void backupSteps(const BbsDirectory& directory, Obstacles& obstacles) {
  const std::string backup(backupName);
  std::optional<std::string> replaced = directory.resolve(backup);
  bool earlierState = replaced && directory.kindOf(*replaced) == Kind::regularFile &&
                      directory.identityOf(*replaced) != directory.identityOf(conferenceFileName);
  if (!earlierState) {
    obstacles.unchangeable(backup, "replaced");
    return;
  }
  if (directory.whyNotReadable(*replaced)) {
    obstacles.unreadable(*replaced, " to compare it with SFMCONF.DAT");
    return;
  }
  if (sameContent(directory, conferenceFileName, *replaced)) return;
  for (std::string_view name : everyBackupName) {
    obstacles.unchangeable(std::string(name), "moved up a generation");
  }
}

// The earlier .cnf is copied to "<its name>.bak" before the new one is written in its place.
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
    obstacles.unreadable(*earlier, " to keep it as " + keptCnfNameFor(*earlier));
    const std::string kept = keptCnfNameFor(*earlier);
    if (directory.kindOf(kept) == Kind::directory) {
      obstacles.add(directory.resolve(kept).value_or(kept) +
                    " leads to a directory, which the run cannot replace");
    }
    obstacles.unchangeable(kept, "replaced");
  }
  obstacles.unchangeable(cnfName, "written anew");
}

}  // namespace

std::vector<std::string> fileObstacles(const BbsDirectory& directory, const std::string& hubName,
                                       bool conferenceFileTaken) {
  Obstacles obstacles(directory);
  obstacles.unchangeable(std::string(workCopyName), "replaced");
  if (conferenceFileTaken) backupSteps(directory, obstacles);
  if (BbsDirectory::namesAFile(hubName) && !cnfNameTooLong(hubName)) {
    cnfSteps(directory, hubName, obstacles);
  }
  return std::move(obstacles).found();
}

}  // namespace quillset
