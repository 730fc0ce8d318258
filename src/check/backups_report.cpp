/*
 * Lists the conference record file and its four backups with their length, time of change and how
 * the bytes of a backup stand to the record file. runBackups drives the work: readStoredStates
 * gathers a StoredState per fixed name, formatStoredStates turns the list into text or tsv, and
 * the states that could not be read set the exit status. The record file has to come first,
 * because its open handle is what the later names are compared with, block by block, through
 * comparedTo. Once the list is complete, markRepeats reads backups of equal length again to find
 * copies among them.
 */
#include "check/backups_report.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
#include <string_view>

#include "conferences/record_layout.h"
#include "failure/run_failure.h"
#include "files/backup_generations.h"
#include "files/bbs_file_names.h"
#include "text/columns.h"
#include "text/counts.h"
#include "text/printable.h"

namespace quillset {

namespace {

// The record file first, then its backups newest first.
constexpr std::array<std::string_view, 5> storedNames = {conferenceFileName, everyBackupName[0],
                                                         everyBackupName[1], everyBackupName[2],
                                                         everyBackupName[3]};
// Blanks added after the widest value of a column, so that neighbouring columns stay apart.
constexpr std::size_t columnGap = 2;

// How many bytes `source` still hands out, read into `block`.
std::uint64_t restOf(const BlockSource& source, std::vector<char>& block) {
  // The loop ends on a read of 0 bytes, so `block` must not be empty. It serves as scratch space
  // and its old contents are lost.
  std::uint64_t rest = 0;
  while (std::size_t got = source(block.data(), block.size())) rest += got;
  return rest;
}

// The other kinds have a fixed phrase; a readable file gets its size in records with the odd bytes
// named, so 261 bytes give "2 records + 5 bytes".
std::string recordsText(const StoredState& state) {
  switch (state.kind) {
    case StoredState::Kind::missing:
      return "missing";
    case StoredState::Kind::notAFile:
      return "not a regular file";
    case StoredState::Kind::unreadable:
      return "cannot be read";
    case StoredState::Kind::records:
      break;
  }
  return recordCount(state.length, recordSize, RestJoin::inColumn);
}

// To the second for scripts; to the minute on the terminal, as a listing shows it, so the usual
// row fits 80 columns.
std::string changedText(const StoredState& state, ReportFormat format) {
  // A missing file keeps the default time of 0, which would otherwise show as a date around the
  // start of 1970.
  if (state.kind == StoredState::Kind::missing) return {};
  std::time_t when = static_cast<std::time_t>(state.modified);
  std::tm local{};
  char text[32] = {};
  if (::localtime_r(&when, &local) == nullptr ||
      std::strftime(text, sizeof text,
                    format == ReportFormat::tsv ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d %H:%M",
                    &local) == 0) {
    // Reached when the time has no local calendar form or strftime returns 0; the row is still
    // printed.
    return "?";
  }
  return text;
}

// The fixed words of the tsv state column, free of blanks, unlike the phrases recordsText gives
// for people.
std::string kindWord(StoredState::Kind kind) {
  switch (kind) {
    case StoredState::Kind::missing:
      return "missing";
    case StoredState::Kind::records:
      return "present";
    case StoredState::Kind::notAFile:
      return "not-a-file";
    case StoredState::Kind::unreadable:
      break;
  }
  return "unreadable";
}

// Another of the five names for the same file, or how many other names it has.
std::string linkOf(const BbsDirectory& directory, const BbsDirectory::EntryFacts& facts) {
  // A symbolic link is reported by its target and its hard links are not looked at.
  if (!facts.linkTarget.empty()) return "a symbolic link to " + facts.linkTarget;
  // A count of 1 is the name at hand itself, so there is nothing to report.
  if (facts.hardLinks < 2) return {};
  for (std::string_view other : storedNames) {
    std::optional<BbsDirectory::EntryFacts> otherFacts = directory.factsOf(other);
    // Skips the entry itself and names that are symbolic links; what is left with the same
    // identity is a second hard link. The first match in the order of storedNames is the one
    // named.
    if (otherFacts && otherFacts->entry != facts.entry && otherFacts->linkTarget.empty() &&
        otherFacts->identity == facts.identity) {
      return "the same file as " + std::string(other);
    }
  }
  // The other names lie outside the five, so they can only be counted. The name at hand is taken
  // off: 3 links give "2 other hard links".
  return counted(facts.hardLinks - 1, "other hard link", "other hard links");
}

}  // namespace

// Both sources must stand at their start, and return less than `blockSize` only at their end,
// since a short read is taken as the end. `blockSize` must be at least 1: with 0 both reads would
// return 0, equal to the block size, and the loop would not finish.
std::string comparedTo(const BlockSource& current, const BlockSource& other,
                       std::size_t blockSize) {
  std::vector<char> ours(blockSize);
  std::vector<char> theirs(blockSize);
  std::uint64_t offset = 0;
  std::size_t gotOurs = 0;
  std::size_t gotTheirs = 0;
  do {
    gotOurs = current(ours.data(), blockSize);
    gotTheirs = other(theirs.data(), blockSize);
    std::size_t common = std::min(gotOurs, gotTheirs);
    auto first = std::mismatch(ours.begin(), ours.begin() + common, theirs.begin()).first;
    // Adds the equal bytes before the first difference, or the whole common part when there is
    // none. A difference at byte 128007 gives 128007 / 128 + 1, that is record 1001.
    offset += static_cast<std::size_t>(first - ours.begin());
    if (first != ours.begin() + common)
      return "differs from record " + std::to_string(offset / recordSize + 1) + " on";
  } while (gotOurs == gotTheirs && gotOurs == blockSize);
  // Equal short reads mean that both files ended together. A length that is a multiple of the
  // block size takes one more round, in which both reads return 0.
  if (gotOurs == gotTheirs) return "the same";
  bool fewer = gotTheirs < gotOurs;
  // The surplus in the last blocks plus what the longer file still holds. With 1100 records
  // against 3 in blocks of 65536 bytes, that is 65536 - 384 + 75264 = 140416 bytes, or 1097
  // records.
  std::uint64_t difference = fewer ? gotOurs - gotTheirs + restOf(current, ours)
                                   : gotTheirs - gotOurs + restOf(other, theirs);
  // The difference decides the unit, not the file lengths: files of 130 and 258 bytes differ by "1
  // record".
  std::string amount = difference % recordSize == 0
                           ? counted(difference / recordSize, "record", "records")
                           : counted(difference, "byte", "bytes");
  return amount + (fewer ? " fewer" : " more") + ", otherwise the same";
}

namespace {

// A backup that holds the same bytes as a newer one, as another file, is a generation spent on
// a repeat: each is named after the newest it repeats.
void markRepeats(const BbsDirectory& directory, std::vector<StoredState>& states) {
  // Index 0 is the record file and index 1 the newest backup, which has no newer one to repeat, so
  // the search starts at 2. This relies on the order of storedNames.
  for (std::size_t later = 2; later < states.size(); ++later) {
    for (std::size_t newer = 1; newer < later; ++newer) {
      const StoredState& a = states[newer];
      StoredState& b = states[later];
      // Different lengths rule out equal bytes without reading. Backups with a link note are left
      // out, because a second name for a file is not a separate copy.
      if (a.kind != StoredState::Kind::records || b.kind != StoredState::Kind::records ||
          a.length != b.length || !b.link.empty() || !a.link.empty()) {
        continue;
      }
      try {
        if (sameContent(directory, a.name, b.name)) {
          b.sameBytesAs = a.name;
          // The inner loop runs from the newest backup on, so stopping at the first match names
          // the newest one.
          break;
        }
      } catch (const RunFailure&) {
        // Its reading failed just now: whatever it holds is not known to repeat another.
      }
    }
  }
}

}  // namespace

std::vector<StoredState> readStoredStates(const BbsDirectory& directory) {
  std::vector<StoredState> states;
  std::optional<FileHandle> current;  // SFMCONF.DAT, kept open to compare each backup with
  bool currentFailed = false;
  BlockSource fromCurrent = [&](char* into, std::size_t size) {
    try {
      return current->read(into, size);
    } catch (const RunFailure&) {
      // comparedTo reads both files in one call, so the exception alone does not tell whose read
      // failed; the flag records a failure on this side.
      currentFailed = true;
      throw;
    }
  };
  for (std::string_view name : storedNames) {
    StoredState state;
    state.name = std::string(name);
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(name);
    std::optional<FileHandle> file;
    if (facts) {
      state.modified = facts->modified;
      state.link = linkOf(directory, *facts);
      if (directory.kindOf(name) != BbsDirectory::EntryKind::regularFile) {
        // The name has an entry, yet nothing is found behind it: a symbolic link whose target does
        // not exist.
        state.kind = directory.kindOf(name) == BbsDirectory::EntryKind::none
                         ? StoredState::Kind::unreadable
                         : StoredState::Kind::notAFile;
        if (state.kind == StoredState::Kind::unreadable) state.reason = "a link to nothing";
      } else {
        try {
          file = directory.openForReading(name);
          state.kind = StoredState::Kind::records;
          state.length = file->size();
          // `current` is empty while the record file itself is handled, and also when that file
          // could not be opened; the comparison text then stays empty.
          if (current) {
            // The comparison with the previous backup left the position somewhere further on.
            current->seek(0);
            state.comparison = comparedTo(
                fromCurrent, [&](char* into, std::size_t size) { return file->read(into, size); });
          }
        } catch (const RunFailure& failure) {
          // A failure to read SFMCONF.DAT is its own, not the backup's it was compared with.
          StoredState& failed = currentFailed ? states.front() : state;
          failed.kind = StoredState::Kind::unreadable;
          failed.reason = failure.cause().empty() ? failure.message() : failure.cause();
          if (currentFailed) current.reset();
        }
      }
    }
    // Must run before push_back, since the empty list is what marks the first name. If the record
    // file was not opened, `current` stays empty.
    if (states.empty()) current = std::move(file);
    states.push_back(std::move(state));
  }
  markRepeats(directory, states);
  return states;
}

std::string formatStoredStates(const std::vector<StoredState>& states, ReportFormat format,
                               TextEncoding encoding) {
  // A link's target and the system's reasons are the outside text of the report.
  auto shown = [encoding](const std::string& text) { return printable(text, encoding); };
  std::string out;
  if (format == ReportFormat::tsv) {
    out = "file\tstate\tlength\trecords\tchanged\tcompared_with_SFMCONF.DAT\tlink\tsame_bytes_as\n";
    for (const StoredState& state : states) {
      bool present = state.kind == StoredState::Kind::records;
      // Length and records stay empty for what is not a readable file, so a script can tell that
      // from a length of 0. Records are rounded down: 261 bytes count as 2. The reason is not
      // among the columns; runBackups writes it to the error stream.
      out += state.name + "\t" + kindWord(state.kind) + "\t" +
             (present ? std::to_string(state.length) : "") + "\t" +
             (present ? std::to_string(state.length / recordSize) : "") + "\t" +
             changedText(state, format) + "\t" + state.comparison + "\t" + shown(state.link) +
             "\t" + state.sameBytesAs + "\n";
    }
    return out;
  }
  // Each column as wide as its widest value or its header, so that the usual report fits an
  // 80-column terminal.
  std::size_t nameColumn = std::string_view("File").size();
  std::size_t recordsColumn = std::string_view("Records").size();
  std::size_t changedColumn = std::string_view("Changed").size();
  for (const StoredState& state : states) {
    nameColumn = std::max(nameColumn, state.name.size());
    recordsColumn = std::max(recordsColumn, recordsText(state).size());
    changedColumn = std::max(changedColumn, changedText(state, format).size());
  }
  nameColumn += columnGap;
  recordsColumn += columnGap;
  changedColumn += columnGap;
  out = leftAligned("File", nameColumn) + leftAligned("Records", recordsColumn) +
        leftAligned("Changed", changedColumn) + "Compared with SFMCONF.DAT\n";
  for (const StoredState& state : states) {
    std::string notes = state.comparison;
    std::string whole = state.kind == StoredState::Kind::records && state.length % recordSize != 0
                            ? "not whole 128-byte records"
                            : "";
    std::string repeat = state.sameBytesAs.empty() ? "" : "the same bytes as " + state.sameBytesAs;
    // Empty notes are passed over, so the separator stands only between two texts.
    for (const std::string& more : {whole, shown(state.link), repeat, shown(state.reason)}) {
      if (!more.empty()) notes += (notes.empty() ? "" : "; ") + more;
    }
    std::string line = leftAligned(state.name, nameColumn) +
                       leftAligned(recordsText(state), recordsColumn) +
                       leftAligned(changedText(state, format), changedColumn) + notes;
    // Cuts the padding of the last columns, so a missing file's row ends right after "missing".
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// The full report is written before the first error line. A missing file, even the record file,
// leaves the status at 0.
int runBackups(const BbsDirectory& directory, ReportFormat format, std::ostream& out,
               std::ostream& errors, TextEncoding encoding) {
  std::vector<StoredState> states = readStoredStates(directory);
  out << formatStoredStates(states, format, encoding);
  int status = 0;
  for (const StoredState& state : states) {
    // A directory in place of a file has no reason text, so its message ends after "cannot be
    // read".
    if (state.kind == StoredState::Kind::unreadable || state.kind == StoredState::Kind::notAFile) {
      errors << "quillset: " << state.name << " cannot be read"
             << (state.reason.empty() ? "" : ": " + printable(state.reason, encoding)) << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace quillset
