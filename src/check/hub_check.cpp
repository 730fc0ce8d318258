/*
 * Reads a hub list in the import's order and works out where a run would stop and which records of
 * SFMCONF.DAT its entries meet. readHubListForCheck comes first: it keeps a Step up to date with
 * each read and build, and describe turns that Step and a RunFailure into a place and a cause.
 * matchConferences then takes the same HubListReading, goes through the records once and numbers
 * the entries in list order, cutting the list where the counter or a record that cannot be built
 * ends the run. endsOnErrorScreen weighs these results together with the other findings in a
 * HubCheck.
 */
#include "check/hub_check.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include "conferences/carried_conferences.h"
#include "conferences/name_finder.h"
#include "conferences/record_layout.h"
#include "conferences/review.h"
#include "console/number_reader.h"
#include "failure/run_failure.h"
#include "files/bbs_file_names.h"
#include "text/numbers.h"

namespace quillset {

namespace {

constexpr std::int32_t acceptedLevel = 200;
constexpr std::int64_t largestCount = std::numeric_limits<std::int32_t>::max();

constexpr std::array<const char*, 2> headerLineNames = {"host system name", "host tag"};
constexpr std::array<const char*, 4> itemNames = {"security choice", "name", "hub conference id",
                                                  "tag"};

bool isLineEnd(char c) {
  return c == '\r' || c == '\n';
}

constexpr char endOfDataByte = '\x1A';

// The length of the line, between line ends, that holds the byte at `offset`.
std::size_t lineLengthAround(const ListBytes& bytes, std::size_t offset) {
  // Each byte walked over moves `stop` on, the line ends before `offset` too, so `stop` does not
  // fall behind `start` and the difference cannot wrap. In "ab\r\ncd" with offset 5, `start` ends
  // at 4 and `stop` at 6: a line of 2 bytes.
  std::size_t start = 0;
  std::size_t stop = 0;
  walk(bytes, 0, [&](std::size_t at, char c) {
    if (c == endOfDataByte) return false;
    if (at < offset) {
      if (isLineEnd(c)) start = at + 1;
    } else if (isLineEnd(c)) {
      return false;
    }
    stop = at + 1;
    return true;
  });
  return stop - start;
}

// An item starting at `start` whose opening quotation mark has no partner before the end.
bool quoteNeverClosed(const ListBytes& bytes, std::size_t start) {
  // Only leading blanks are skipped; the first other byte settles whether the item is quoted. If
  // the state is still `quoted` when the data or byte 26 ends the walk, the partner is missing.
  enum { blanks, quoted, closed, unquoted } state = blanks;
  walk(bytes, start, [&](std::size_t, char c) {
    if (c == endOfDataByte) return false;
    if (state == blanks && c == ' ') return true;
    if (state == blanks) {
      state = c == '"' ? quoted : unquoted;
      return state == quoted;
    }
    if (c == '"') state = closed;
    return state == quoted;
  });
  return state == quoted;
}

// Also true when nothing is left from `start`, so entryCause has to rule out a list without
// entries before it asks this.
bool onlyBlankLinesFrom(const ListBytes& bytes, std::size_t start) {
  bool blank = true;
  walk(bytes, start, [&](std::size_t, char c) {
    if (c == endOfDataByte) return false;
    blank = c == ' ' || c == '\t' || c == '\0' || isLineEnd(c);
    return blank;
  });
  return blank;
}

bool isEmpty(const ListBytes& bytes) {
  return bytes.from(0)->nextByte() < 0;
}

// Which read or build step of the import is under way.
struct Step {
  int entry = 0;
  int item = 0;
  std::size_t itemStart = 0;
  std::size_t entryStart = 0;
  std::array<std::size_t, 4> itemStarts{};
  std::string text;  // the item last read
  bool building = false;
};

std::string headerCause(const ListBytes& bytes, const Step& step, const RunFailure& failure,
                        std::size_t offset) {
  // Tested first, because in such a file the first line takes in everything and the second read
  // fails, which would otherwise pass for a file of one line.
  if (lfLineEndsOnly(bytes, offset)) {
    return "the lines end in LF only: the first line takes in the whole file; convert it to "
           "CR LF line ends";
  }
  if (failure.message() == failure::stringTooLong) {
    return "a line of " + withThousands(lineLengthAround(bytes, offset)) +
           " bytes, more than 32,766";
  }
  if (step.item == 1) {
    return isEmpty(bytes) ? "the file is empty"
                          : "the file begins with byte 26, the end of the data";
  }
  return "the file has only one line: the host tag and the entries are missing";
}

std::string entryCause(const ListBytes& bytes, const Step& step, const RunFailure& failure,
                       std::size_t offset) {
  const std::string& message = failure.message();
  if (step.building) {
    return std::string("the ") + itemNames[step.item - 1] + " has " +
           std::to_string(step.text.size()) + " bytes, more than 255";
  }
  if (message == failure::overflow) {
    return "the security choice \"" + step.text + "\" is a number too large for the program";
  }
  if (message == failure::stringTooLong) {
    // Asked before the line length, as an open quotation mark explains the overlong text whatever
    // the line measures.
    if (quoteNeverClosed(bytes, step.itemStart)) {
      return "a quoted item is never closed: it takes in the rest of the file";
    }
    std::size_t length = lineLengthAround(bytes, offset);
    if (length > HubListFile::maxTextLength) {
      return "a line of " + withThousands(length) + " bytes, more than 32,766";
    }
    // A quoted item may run over several lines, so it can be too long though the line where it
    // stops is short.
    return "an item of more than 32,766 bytes";
  }
  if (step.item == 1 && step.entry == 1) {
    return "the list has no entry after its two header lines";
  }
  // An unclosed item is read without failure up to the end of the data, and it is the next one
  // that fails. So the item before the failing one is looked at: when item 3 fails, itemStarts[1]
  // is where item 2 began.
  if (step.item > 1 && quoteNeverClosed(bytes, step.itemStarts[step.item - 2])) {
    return "a quoted item is never closed: it takes in the rest of the file";
  }
  if (onlyBlankLinesFrom(bytes, step.entryStart)) {
    return "blank lines or blanks after the last entry start one more entry; remove them";
  }
  return "the last entry has " + std::to_string(step.item - 1) + " of its 4 items";
}

ListFailure describe(const ListBytes& bytes, const Step& step, const RunFailure& failure,
                     std::size_t used) {
  ListFailure described;
  described.entry = step.entry;
  described.item = step.item;
  described.itemName = step.entry == 0 ? headerLineNames[step.item - 1] : itemNames[step.item - 1];
  described.message = failure.message();
  // All four items are read by the time a record is built, so the bytes used lie past the faulty
  // item and its noted start is taken instead.
  if (step.building) {
    described.offset = step.itemStarts[step.item - 1];
  } else {
    // A text that grew too long stops at the byte that did not fit.
    described.offset = failure.message() == failure::stringTooLong && used > 0 ? used - 1 : used;
  }
  described.line = lineAt(bytes, described.offset);
  described.cause = step.entry == 0 ? headerCause(bytes, step, failure, described.offset)
                                    : entryCause(bytes, step, failure, described.offset);
  return described;
}

// The place is noted before the read, so a read that throws leaves `step` at the item it failed
// on. `step.text` changes only after a read succeeds, which lets entryCause quote a security
// choice that was read but could not be converted.
std::string readEntryItem(HubListFile& file, Step& step, int item) {
  step.item = item;
  step.itemStart = file.bytesUsed();
  step.itemStarts[item - 1] = step.itemStart;
  step.text = file.readItem();
  return step.text;
}

std::string recordName(std::span<const std::uint8_t, nameFieldSize> field) {
  // A stored length byte may exceed the field: 45 still yields 39 bytes.
  std::size_t length = std::min<std::size_t>(field[0], nameCapacity);
  return std::string(reinterpret_cast<const char*>(field.data()) + 1, length);
}

// One read of the records for every entry: what the search matches and, for the warnings,
// what it would match in any letter case; and the records as a --new-only run keeps them.
void findInRecords(std::vector<CheckedEntry>& entries, ConferenceFile& file,
                   CarriedConferences& carried) {
  // Each finder stands at the index of its entry and is built once, not again for every record.
  std::vector<NameFinder> exact;
  std::vector<NameFinder> anyCase;
  for (const CheckedEntry& entry : entries) {
    exact.emplace_back(entry.name);
    anyCase.emplace_back(lowerCased(entry.name));
  }
  RecordBuffer buffer;
  std::int32_t number = 0;
  for (;;) {
    const ConferenceRecord& record = file.readRecord(buffer);
    // A trailing partial record is not a conference; the run refuses such a file anyway.
    if (file.atEnd()) break;
    ++number;
    carried.addRecord(record);
    const NameField lowered = lowerCased(record.nameField());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (exact[i].foundIn(record.nameField())) {
        entries[i].alreadyAs.push_back(number);
        std::string stored = recordName(record.nameField());
        if (stored != entries[i].storedName()) {
          entries[i].linkedByPart.push_back({number, std::move(stored), {}});
        }
      } else if (entries[i].alreadyAs.empty() && anyCase[i].foundIn(lowered)) {
        // Kept for the time being: a later record may still match exactly, and then the loop at
        // the end clears the list.
        entries[i].caseOnly.push_back({number, recordName(record.nameField())});
      }
    }
  }
  // A name the search finds is warned about for no other record.
  for (CheckedEntry& entry : entries) {
    if (!entry.alreadyAs.empty()) entry.caseOnly.clear();
  }
}

void markSeveralConfLines(std::vector<CheckedEntry>& entries) {
  // Entry indexes are added in list order, so `linked.back()` is the last entry that links the
  // record; the map hands the records out by rising number.
  std::map<std::int32_t, std::vector<std::size_t>> linking;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::int32_t number : entries[i].alreadyAs) linking[number].push_back(i);
  }
  for (const auto& [number, linked] : linking) {
    if (linked.size() < 2) continue;
    CheckedEntry::SeveralLines several{number, {}};
    for (std::size_t i : linked) several.hubIds.push_back(entries[i].hubConferenceId);
    entries[linked.back()].severalConfLines.push_back(std::move(several));
  }
}

void markSameStoredNames(std::vector<CheckedEntry>& entries) {
  std::unordered_map<std::string, int> firstWithName;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // try_emplace keeps the value already there, so a third entry of the same name points to the
    // first, not to the second.
    auto [first, isNew] =
        firstWithName.try_emplace(entries[i].storedName(), static_cast<int>(i + 1));
    if (!isNew) entries[i].sameStoredNameAs = first->second;
  }
}

}  // namespace

std::string CheckedEntry::storedName() const {
  return name.substr(0, nameCapacity);
}
std::string CheckedEntry::storedTag() const {
  return tag.substr(0, tagCapacity);
}
bool CheckedEntry::nameCut() const {
  return name.size() > nameCapacity;
}
bool CheckedEntry::tagCut() const {
  return tag.size() > tagCapacity;
}

HubListReading readHubListForCheck(const std::string& bytes, bool passingOver) {
  return readHubListForCheck(StringListBytes(bytes), passingOver);
}

HubListReading readHubListForCheck(const ListBytes& bytes, bool passingOver) {
  HubListReading reading;
  reading.loneLfLine = firstLoneLfLine(bytes);
  HubListFile file(bytes.from(0), "the hub list");
  Step step;
  try {
    step.item = 1;
    reading.header.hostSystemName = file.readWholeLine();
    step.item = 2;
    reading.header.hostTag = file.readWholeLine();
    // The import's order: the choice is converted before the other items are read, the name
    // field is built after all four, the tag last.
    do {
      ++step.entry;
      step.entryStart = file.bytesUsed();
      // Left set by the entry before, the flag would make a failed read look like a record that
      // cannot be built.
      step.building = false;
      CheckedEntry entry;
      entry.asksSecurity = securityChoiceValue(readEntryItem(file, step, 1)) == 0;
      entry.name = readEntryItem(file, step, 2);
      entry.hubConferenceId = readEntryItem(file, step, 3);
      entry.tag = readEntryItem(file, step, 4);
      step.building = true;
      try {
        step.item = 2;
        step.text = entry.name;
        NameField field = buildNameField(entry.name);
        step.item = 4;
        step.text = entry.tag;
        buildRecord(field, acceptedLevel, entry.tag);
      } catch (const RunFailure& failure) {
        // Only a build failure can be put off; a failed read goes to the outer handler in either
        // mode, and the unfinished entry is not listed.
        if (!passingOver) throw;
        entry.buildFailure = describe(bytes, step, failure, file.bytesUsed());
      }
      reading.entries.push_back(std::move(entry));
    } while (!file.atEndOfData());
  } catch (const RunFailure& failure) {
    reading.failure = describe(bytes, step, failure, file.bytesUsed());
  }
  return reading;
}

bool ConferenceFileState::refusedByRun() const {
  if (kind == Kind::missing) return false;
  // A file of length 0 passes: it has no records and no part of one.
  return kind != Kind::records || length % recordSize != 0;
}

bool ConferenceFileState::countOverflows() const {
  return kind == Kind::records && wholeRecords() >= std::uint64_t{largestCount};
}

void matchConferences(HubListReading& reading, const ConferenceFileState& state,
                      ConferenceFile* file, bool newOnly) {
  auto& entries = reading.entries;
  // Counted in 64 bits, so that the sums below can pass the 32-bit limit and be compared with it.
  const std::int64_t records =
      state.kind == ConferenceFileState::Kind::records ? std::int64_t(state.wholeRecords()) : 0;
  if (state.countOverflows()) {
    reading.overflow =
        "SFMCONF.DAT holds " + withThousands(std::size_t(records)) + " records, " + pastTheCounter;
    entries.clear();
    return;
  }
  CarriedConferences carried;
  std::vector<std::pair<std::string, std::string>> namesAndTags;
  for (const CheckedEntry& entry : entries) namesAndTags.emplace_back(entry.name, entry.tag);
  carried.keepOnlyNear(namesAndTags);
  if (file != nullptr) findInRecords(entries, *file, carried);
  markSameStoredNames(entries);
  markSeveralConfLines(entries);

  // Before each offer the counter stands one past the number offered.
  std::int64_t next = records + 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    CheckedEntry& entry = entries[i];
    if (newOnly) {
      entry.carriedAs = carried.carrying(entry.name);
      entry.passedOver = !entry.carriedAs.empty();
      if (entry.passedOver) continue;
    }
    // After 2,147,483,644 records the offers 2,147,483,645 and 2,147,483,646 still pass; the next
    // would need the counter at 2,147,483,648. Standing before the build test, this decides for an
    // entry that fails both.
    if (next + 1 > largestCount) {
      reading.overflow = "entry " + std::to_string(i + 1) + " would be conference #" +
                         withThousands(std::size_t(next)) +
                         ", past the run's counter (2,147,483,646 at most)";
      entries.resize(i);
      break;
    }
    // The run builds the record once it is accepted: a record it cannot build ends it.
    if (entry.buildFailure) {
      // Replaces a failure noted further down the list, since the run does not get that far. It is
      // moved out before resize, which destroys this entry.
      reading.failure = std::move(entry.buildFailure);
      entries.resize(i);
      break;
    }
    entry.offeredAs = static_cast<std::int32_t>(next++);
    entry.taggedAlike = carried.taggedAlike(entry.name, entry.tag);
    if (newOnly) {
      entry.nearlyNamed = carried.nearlyNamed(entry.name);
      // Added last, or the entry would be compared with itself. From here on a later entry of the
      // same name counts as carried.
      carried.addAccepted(entry.name, entry.tag, entry.offeredAs);
    }
  }
}

// A missing SFMCONF.DAT does not count, as refusedByRun lets it pass; the lock is left to fails().
bool HubCheck::endsOnErrorScreen() const {
  return list.kind != HubListState::Kind::found || reading.failure.has_value() ||
         !reading.overflow.empty() || cnfNameTooLong(hubName) || conferences.refusedByRun() ||
         !blockedFiles.empty() || !fileObstacles.empty() || !directoryNotWritable.empty() ||
         !conferenceFileNotWritable.empty();
}

}  // namespace quillset
