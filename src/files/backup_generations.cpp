#include "files/backup_generations.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "failure/run_failure.h"

namespace quillset {

namespace {

constexpr std::size_t compareBlock = 1 << 20;

[[noreturn]] void failMove(int error, FailedStep step) {
  const char* message = error == ENOSPC || error == EDQUOT ? failure::diskFull
                        : error == EIO                     ? failure::deviceIoError
                                                           : failure::pathFileAccessError;
  throw RunFailure(message, std::move(step), std::strerror(error));
}

// The moves made so far, undone in reverse order when a later step fails.
class Moves {
 public:
  explicit Moves(const BbsDirectory& directory) : directory_(directory) {}
  Moves(const Moves&) = delete;
  Moves& operator=(const Moves&) = delete;

  void rename(const std::string& from, const std::string& to) {
    if (::rename(path(from).c_str(), path(to).c_str()) != 0) {
      failMove(errno, {.operation = Operation::moving, .file = from, .target = to});
    }
    done_.push_back({from, to, false});
  }

  // A hard link keeps the file under its old name as well until that name is replaced; a file
  // system without links gets a rename instead.
  void linkOrRename(const std::string& from, const std::string& to) {
    if (::link(path(from).c_str(), path(to).c_str()) == 0) {
      done_.push_back({from, to, true});
      return;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
      failMove(errno, {.operation = Operation::linking, .file = from, .target = to});
    }
    rename(from, to);
  }

  // The last move's source name has since been replaced, so its undo must bring the file back
  // over that name instead of dropping the link.
  void lastNowARename() { done_.back().linked = false; }

  void undo() {
    for (auto move = done_.rbegin(); move != done_.rend(); ++move) {
      if (move->linked) {
        ::unlink(path(move->to).c_str());
      } else {
        ::rename(path(move->to).c_str(), path(move->from).c_str());
      }
    }
    done_.clear();
  }

 private:
  struct Move {
    std::string from;
    std::string to;
    bool linked;
  };

  std::string path(const std::string& entry) const { return directory_.pathOf(entry); }

  const BbsDirectory& directory_;
  std::vector<Move> done_;
};

std::string onDisk(const BbsDirectory& directory, std::string_view name) {
  return directory.resolve(name).value_or(std::string(name));
}

}  // namespace

bool sameContent(const BbsDirectory& directory, std::string_view first, std::string_view second) {
  FileHandle a = directory.openForReading(first);
  FileHandle b = directory.openForReading(second);
  if (a.size() != b.size()) return false;
  std::vector<char> blockA(compareBlock);
  std::vector<char> blockB(compareBlock);
  for (;;) {
    std::size_t gotA = a.read(blockA.data(), blockA.size());
    std::size_t gotB = b.read(blockB.data(), blockB.size());
    if (gotA != gotB || std::memcmp(blockA.data(), blockB.data(), gotA) != 0) return false;
    if (gotA == 0) return true;
  }
}

void restoreGenerationOrder(const BbsDirectory& directory, std::string_view source,
                            std::string_view backup, std::span<const std::string_view> older) {
  // A name that is the source itself, or the same file as a newer backup, holds no state of
  // its own: only the name goes, never the file.
  std::vector<FileIdentity> newer;
  for (std::string_view name : {source, backup}) {
    if (std::optional<FileIdentity> identity = directory.identityOf(name)) {
      newer.push_back(*identity);
    }
  }
  std::vector<std::string> kept;
  for (std::string_view name : older) {
    std::optional<std::string> entry = directory.resolve(name);
    if (!entry) continue;
    std::optional<FileIdentity> identity = directory.identityOf(*entry);
    if (identity && std::find(newer.begin(), newer.end(), *identity) != newer.end()) {
      if (::unlink(directory.pathOf(*entry).c_str()) != 0 && errno != ENOENT) {
        failMove(errno, {Operation::removingSecondName, *entry});
      }
      continue;
    }
    if (identity) newer.push_back(*identity);
    kept.push_back(*entry);
  }
  // A gap closes from the newest down, so that the next move up drops no state.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string place = onDisk(directory, older[i]);
    if (place == kept[i]) continue;
    if (::rename(directory.pathOf(kept[i]).c_str(), directory.pathOf(place).c_str()) != 0) {
      failMove(errno, {.operation = Operation::moving, .file = kept[i], .target = place});
    }
  }
}

void replaceBackupKeepingOlder(const BbsDirectory& directory, std::string_view source,
                               std::string_view backup, std::span<const std::string_view> older,
                               StagedCopy* then) {
  restoreGenerationOrder(directory, source, backup, older);
  std::optional<std::string> replaced = directory.resolve(backup);
  // A backup that is the source under another name (a hard or a symbolic link) holds no earlier
  // state: it is replaced by a real copy, and nothing moves up for it.
  bool earlierState = replaced &&
                      directory.kindOf(*replaced) == BbsDirectory::EntryKind::regularFile &&
                      directory.identityOf(*replaced) != directory.identityOf(source);
  if (earlierState && sameContent(directory, source, *replaced)) {
    if (then) then->commit();
    return;
  }
  StagedCopy copy = directory.stageCopy(source, backup);
  if (!earlierState || older.empty()) {
    copy.commit();
    if (!then) return;
    try {
      then->commit();
    } catch (const RunFailure&) {
      // Only a backup that was not there before can be taken back.
      if (!replaced) ::unlink(directory.pathOf(onDisk(directory, backup)).c_str());
      throw;
    }
    return;
  }

  Moves moves(directory);
  // The oldest is only moved aside until the new backup is in place, so a failure before then
  // can still bring it back.
  std::optional<std::string> oldest = directory.resolve(older.back());
  std::string dropped = BbsDirectory::temporaryNameFor("dropped-" + std::string(older.back()));
  try {
    if (oldest) moves.rename(*oldest, dropped);
    for (std::size_t i = older.size() - 1; i > 0; --i) {
      if (std::optional<std::string> from = directory.resolve(older[i - 1])) {
        moves.rename(*from, onDisk(directory, older[i]));
      }
    }
    moves.linkOrRename(*replaced, onDisk(directory, older.front()));
    copy.commit();
    if (then) {
      moves.lastNowARename();
      then->commit();
    }
  } catch (const RunFailure&) {
    moves.undo();
    throw;
  }
  // Left behind, it is removed at the next start like every temporary.
  if (oldest) ::unlink(directory.pathOf(dropped).c_str());
}

}  // namespace quillset
