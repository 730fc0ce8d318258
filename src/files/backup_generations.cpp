#include "files/backup_generations.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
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

FailedStep moving(const std::string& from, const std::string& to) {
  return {.operation = Operation::moving, .file = from, .target = to};
}

// What the kernel answers for a swap of two names on a file system that cannot make one.
bool cannotSwap(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The moves made so far, undone in reverse order when a later step fails.
class Moves {
 public:
  explicit Moves(const BbsDirectory& directory) : directory_(directory) {}
  Moves(const Moves&) = delete;
  Moves& operator=(const Moves&) = delete;

  void rename(const std::string& from, const std::string& to) {
    if (::rename(path(from).c_str(), path(to).c_str()) != 0) {
      failMove(errno, moving(from, to));
    }
    done_.push_back({from, to, Kind::renamed});
  }

  // A hard link keeps the file under its old name as well until that name is replaced; a file
  // system without links gets a rename instead.
  void linkOrRename(const std::string& from, const std::string& to) {
    if (::link(path(from).c_str(), path(to).c_str()) == 0) {
      done_.push_back({from, to, Kind::linked});
      return;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
      failMove(errno, {.operation = Operation::linking, .file = from, .target = to});
    }
    rename(from, to);
  }

  // Both names stay, each now with the other's file. False, with nothing done, where the file
  // system cannot swap names.
  bool swap(const std::string& first, const std::string& second) {
    if (::renameat2(AT_FDCWD, path(first).c_str(), AT_FDCWD, path(second).c_str(),
                    RENAME_EXCHANGE) == 0) {
      done_.push_back({first, second, Kind::swapped});
      return true;
    }
    if (cannotSwap(errno)) return false;
    failMove(errno, moving(first, second));
  }

  // The last move's source name has since been replaced, so its undo must bring the file back
  // over that name instead of dropping the link.
  void lastNowARename() {
    if (!done_.empty() && done_.back().kind == Kind::linked) done_.back().kind = Kind::renamed;
  }

  void undo() {
    for (auto move = done_.rbegin(); move != done_.rend(); ++move) {
      switch (move->kind) {
        case Kind::linked:
          ::unlink(path(move->to).c_str());
          break;
        case Kind::renamed:
          ::rename(path(move->to).c_str(), path(move->from).c_str());
          break;
        case Kind::swapped:
          ::renameat2(AT_FDCWD, path(move->from).c_str(), AT_FDCWD, path(move->to).c_str(),
                      RENAME_EXCHANGE);
          break;
      }
    }
    done_.clear();
  }

 private:
  enum class Kind { renamed, linked, swapped };
  struct Move {
    std::string from;
    std::string to;
    Kind kind;
  };

  std::string path(const std::string& entry) const { return directory_.pathOf(entry); }

  const BbsDirectory& directory_;
  std::vector<Move> done_;
};

std::string onDisk(const BbsDirectory& directory, std::string_view name) {
  return directory.resolve(name).value_or(std::string(name));
}

void removeName(const BbsDirectory& directory, const std::string& entry) {
  if (::unlink(directory.pathOf(entry).c_str()) != 0 && errno != ENOENT) {
    failMove(errno, {Operation::removingSecondName, entry});
  }
}

// The generations in order, newest first, as the one list the steps below work on.
std::vector<std::string_view> generationNames(std::string_view backup,
                                              std::span<const std::string_view> older) {
  std::vector<std::string_view> names = {backup};
  names.insert(names.end(), older.begin(), older.end());
  return names;
}

struct Order {
  std::optional<std::string> leftInPlace;
  std::size_t usable = 0;  // the names before it
};

Order putInOrder(const BbsDirectory& directory, std::string_view source,
                 std::span<const std::string_view> names) {
  Order order;
  order.usable = names.size();
  // A name that is the same file as the source or as a newer generation holds no state of its
  // own: only the name goes, never the file. Identities are the names' own (lstat), so a
  // symbolic link can never make a real file look like a second name.
  std::vector<FileIdentity> newer;
  if (std::optional<FileIdentity> identity = directory.identityOf(source)) {
    newer.push_back(*identity);
  }
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(names[i]);
    if (!facts) continue;
    if (!facts->linkTarget.empty()) {
      removeName(directory, facts->entry);
      continue;
    }
    if (!facts->regularFile) {
      order.leftInPlace = facts->entry;
      order.usable = i;
      break;
    }
    bool secondName = std::find(newer.begin(), newer.end(), facts->identity) != newer.end();
    // The backup that is the source under another name is replaced by a copy instead.
    if (secondName && i > 0) {
      removeName(directory, facts->entry);
      continue;
    }
    newer.push_back(facts->identity);
    kept.push_back(facts->entry);
  }
  // A gap closes from the newest down, so that the next move up drops no state.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string place = onDisk(directory, names[i]);
    if (place == kept[i]) continue;
    if (::rename(directory.pathOf(kept[i]).c_str(), directory.pathOf(place).c_str()) != 0) {
      failMove(errno, moving(kept[i], place));
    }
  }
  return order;
}

bool sameAsAny(const BbsDirectory& directory, const std::string& entry,
               const std::vector<std::string>& others) {
  return std::any_of(others.begin(), others.end(), [&](const std::string& other) {
    return sameContent(directory, entry, other);
  });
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

std::optional<std::string> restoreGenerationOrder(const BbsDirectory& directory,
                                                  std::string_view source, std::string_view backup,
                                                  std::span<const std::string_view> older) {
  return putInOrder(directory, source, generationNames(backup, older)).leftInPlace;
}

Rotation replaceBackupKeepingOlder(const BbsDirectory& directory, std::string_view source,
                                   std::string_view backup, std::span<const std::string_view> older,
                                   StagedCopy* then, std::string_view keep) {
  const std::vector<std::string_view> names = generationNames(backup, older);
  Order order = putInOrder(directory, source, names);
  Rotation rotation;
  rotation.leftInPlace = order.leftInPlace;
  const FailedStep place{
      .operation = Operation::copying, .file = std::string(source), .target = std::string(backup)};
  if (order.usable == 0) {
    bool directoryThere = directory.isDirectoryEntry(*order.leftInPlace);
    throw RunFailure(failure::pathFileAccessError, place,
                     directoryThere ? "target is a directory" : "target is not a regular file",
                     directoryThere ? Condition::targetIsDirectory : Condition::notRegularFile);
  }
  std::optional<std::string> replaced = directory.resolve(backup);
  // A backup that is the source under another name (a hard link) holds no earlier state: it is
  // replaced by a real copy, and nothing moves up for it.
  bool earlierState = replaced && directory.identityOf(*replaced) != directory.identityOf(source);
  if (earlierState && sameContent(directory, source, *replaced)) {
    if (then) {
      then->commit();
      directory.syncEntries(place);
    }
    return rotation;
  }
  StagedCopy copy = directory.stageCopy(source, backup);
  if (!earlierState || order.usable == 1) {
    copy.commit();
    try {
      if (then) then->commit();
    } catch (const RunFailure&) {
      // Only a backup that was not there before can be taken back.
      if (!replaced) ::unlink(directory.pathOf(onDisk(directory, backup)).c_str());
      throw;
    }
    directory.syncEntries(place);
    return rotation;
  }

  // Which generations move up a place and which are dropped: a repeat of the new backup or of
  // a newer generation, and then the oldest for want of room.
  std::vector<std::string> moving;
  std::vector<std::string> dropped;
  const std::string kept = keep.empty() ? std::string() : onDisk(directory, keep);
  for (std::size_t i = 0; i < order.usable; ++i) {
    std::optional<std::string> entry = directory.resolve(names[i]);
    if (!entry) continue;
    bool repeat =
        i > 0 && (sameContent(directory, source, *entry) || sameAsAny(directory, *entry, moving));
    (repeat ? dropped : moving).push_back(*entry);
  }
  while (moving.size() > order.usable - 1) {
    auto oldest = std::find_if(moving.rbegin(), moving.rend(),
                               [&](const std::string& entry) { return entry != kept; });
    dropped.push_back(*oldest);
    moving.erase(std::next(oldest).base());
  }

  Moves moves(directory);
  std::vector<std::string> droppedAs;
  try {
    // The dropped are only moved aside until the new backup is in place, so a failure before
    // then can still bring them back.
    for (const std::string& entry : dropped) {
      droppedAs.push_back(BbsDirectory::temporaryNameFor("dropped-" + entry));
      moves.rename(entry, droppedAs.back());
    }
    for (std::size_t i = moving.size(); i-- > 0;) {
      std::string target = onDisk(directory, names[i + 1]);
      if (moving[i] == kept) rotation.keptAt = target;
      if (i == 0) {
        moves.linkOrRename(moving[i], target);
      } else if (moving[i] != target) {
        moves.rename(moving[i], target);
      }
      rotation.movedUp = true;
    }
    copy.commit();
    moves.lastNowARename();
    directory.syncEntries(place);
    if (then) then->commit();
  } catch (const RunFailure&) {
    moves.undo();
    throw;
  }
  for (const std::string& entry : droppedAs) ::unlink(directory.pathOf(entry).c_str());
  // What `then` replaced cannot be brought back, so a failure to flush it is only reported.
  if (then) directory.syncEntries(place);
  return rotation;
}

namespace {

// Where the file system cannot swap names: the source copied over the current file, which is
// kept by the rotation's copy; what was appended to it between that copy and the final rename
// is added to the newest generation from the descriptor still open on it.
PutBack putBackByCopies(const BbsDirectory& directory, const std::string& current,
                        const std::string& source, std::span<const std::string_view> generations,
                        FileHandle& held) {
  PutBack result;
  result.hadCurrent = true;
  StagedCopy restored = directory.stageCopy(source, current);
  Rotation rotation = replaceBackupKeepingOlder(directory, current, generations.front(),
                                                generations.subspan(1), &restored, source);
  result.olderMovedUp = rotation.movedUp;
  const std::string newest = onDisk(directory, generations.front());
  FileHandle copy = directory.openForUpdate(newest);
  std::uint64_t copied = copy.size();
  result.keptLength = held.size();
  if (result.keptLength > copied) {
    result.appendedMeanwhile = result.keptLength - copied;
    std::vector<char> block(compareBlock);
    held.seek(copied);
    copy.seek(copied);
    for (std::size_t got; (got = held.read(block.data(), block.size())) > 0;) {
      copy.writeAll(block.data(), got);
    }
    copy.sync();
  }
  copy.close();
  // The source's state is SFMCONF.DAT's now; its own name would only be a repeat, and the gap
  // it leaves closes.
  if (!rotation.keptAt.empty() && ::unlink(directory.pathOf(rotation.keptAt).c_str()) == 0) {
    restoreGenerationOrder(directory, current, generations.front(), generations.subspan(1));
    directory.syncEntries(moving(source, current));
  }
  return result;
}

}  // namespace

PutBack putGenerationBack(const BbsDirectory& directory, std::string_view current,
                          std::string_view source, std::span<const std::string_view> generations) {
  const std::optional<std::string> currentEntry = directory.resolve(current);
  const std::string sourceEntry = onDisk(directory, source);
  const FailedStep place = moving(sourceEntry, std::string(current));

  // Which files are kept, newest first: the current one, then every generation but the source,
  // each examined by its name itself. A symbolic link holds no state of its own, and a repeat
  // of the source or of a newer one is not kept; the names go, never anything they point to.
  std::vector<std::string> slots;
  std::map<std::string, std::size_t> generationOf;
  std::optional<std::string> leftInPlace;
  for (std::string_view name : generations) {
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(name);
    if (facts && facts->linkTarget.empty() && !facts->regularFile) {
      leftInPlace = facts->entry;
      break;
    }
    slots.push_back(facts ? facts->entry : std::string(name));
    if (facts) generationOf[facts->entry] = slots.size() - 1;
  }
  std::vector<std::string> wanted;
  std::vector<std::string> dropped;
  auto consider = [&](const std::string& entry, bool symbolicLink) {
    if (entry == sourceEntry) return;
    bool repeat = symbolicLink || sameContent(directory, entry, sourceEntry) ||
                  sameAsAny(directory, entry, wanted);
    (repeat ? dropped : wanted).push_back(entry);
  };
  if (currentEntry) consider(*currentEntry, false);
  for (const std::string& slot : slots) {
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(slot);
    if (facts) consider(facts->entry, !facts->linkTarget.empty());
  }
  while (wanted.size() > slots.size()) {
    dropped.push_back(wanted.back());
    wanted.pop_back();
  }

  PutBack result;
  result.leftInPlace = leftInPlace;
  std::optional<FileHandle> held;
  if (currentEntry) {
    result.hadCurrent = true;
    held = directory.openForReading(*currentEntry);
    result.keptLength = held->size();
    directory.giveOwnerAndMode(*currentEntry, sourceEntry);
  }

  // Which file each name holds now, and where each file is, as the moves go.
  std::map<std::string, std::string> at;
  std::map<std::string, std::string> where;
  for (const std::string& entry : wanted) at[entry] = where[entry] = entry;
  for (const std::string& entry : dropped) at[entry] = where[entry] = entry;
  Moves moves(directory);
  try {
    if (currentEntry) {
      if (!moves.swap(*currentEntry, sourceEntry)) {
        return putBackByCopies(directory, *currentEntry, sourceEntry, generations, *held);
      }
      at[sourceEntry] = *currentEntry;
      where[*currentEntry] = sourceEntry;
    } else {
      moves.rename(sourceEntry, std::string(current));
    }
    at.erase(currentEntry.value_or(std::string(current)));
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      const std::string& file = wanted[k];
      const std::string from = where[file];
      const std::string& to = slots[k];
      if (from == to) continue;
      if (auto found = generationOf.find(file); found != generationOf.end() && found->second < k) {
        result.olderMovedUp = true;
      }
      auto occupant = at.find(to);
      if (occupant != at.end()) {
        if (!moves.swap(to, from)) failMove(EINVAL, moving(from, to));
        where[occupant->second] = from;
        at[from] = occupant->second;
      } else {
        moves.rename(from, to);
        at.erase(from);
      }
      at[to] = file;
      where[file] = to;
    }
    directory.syncEntries(place);
  } catch (const RunFailure&) {
    moves.undo();
    throw;
  }
  if (held) {
    std::uint64_t now = held->size();
    if (now > result.keptLength) result.appendedMeanwhile = now - result.keptLength;
    result.keptLength = now;
  }
  // Every state they held is kept under another name.
  for (const std::string& entry : dropped) ::unlink(directory.pathOf(where[entry]).c_str());
  if (!dropped.empty()) {
    try {
      directory.syncEntries(place);
    } catch (const RunFailure&) {
      // Only repeats were removed: a power loss that brings them back loses nothing.
    }
  }
  return result;
}

}  // namespace quillset
