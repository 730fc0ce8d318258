#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conferences/carried_conferences.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "conferences/hub_list_bytes.h"

namespace quillset {

// A record that holds an entry's name only in another letter case.
struct CaseOnlyMatch {
  std::int32_t number = 0;
  std::string storedName;  // the record's name, as its length byte gives it

  bool operator==(const CaseOnlyMatch&) const = default;
};

// Where and why reading the hub list, or building a record from it, ends the run.
struct ListFailure {
  int entry = 0;           // 0 for the header
  int item = 0;            // 1-4 in an entry; 1-2 for the header's lines
  std::string itemName;    // "host tag", "security choice", ...
  std::size_t line = 0;    // from 1, counting CR LF, a lone CR and a lone LF as one line end each
  std::size_t offset = 0;  // from 0
  std::string message;     // the standard message the run records
  std::string cause;       // what is wrong, in plain words
};

// One hub entry as a run that accepts it would store and search it.
struct CheckedEntry {
  std::string name;
  std::string tag;
  std::string hubConferenceId;
  bool asksSecurity = false;            // a zero security choice: the sysop is asked for the level
  std::int32_t offeredAs = 0;           // the conference number, every entry before it accepted
  std::vector<std::int32_t> alreadyAs;  // records of SFMCONF.DAT the .cnf search matches
  // A --new-only run passes the entry over, for what carries it (offeredAs is then 0).
  bool passedOver = false;
  std::vector<std::int32_t> carriedAs;
  // When the search matches no record: the records it would match in any letter case.
  std::vector<CaseOnlyMatch> caseOnly;
  int sameStoredNameAs = 0;  // the first earlier entry (from 1) stored under the same name
  // Records that do not carry an offered entry though they come close: its stored name but
  // for letter case or trailing blanks (only --new-only, which decides by the name), or its tag
  // under another name.
  std::vector<StoredConference> nearlyNamed;
  std::vector<StoredConference> taggedAlike;
  // Why its record cannot be built, when read for a --new-only run: that run ends there only
  // if it offers the entry, so the reading went on past it.
  std::optional<ListFailure> buildFailure;
  // Records the search links to the entry though their stored name is another (a longer name
  // that holds it, or a link through the fill).
  std::vector<StoredConference> linkedByPart;
  // Records the search gives more than one CONF= line, told on the last entry that links each:
  // the hub ids of every entry that links it, in the order of the lines.
  struct SeveralLines {
    std::int32_t number = 0;
    std::vector<std::string> hubIds;
    bool operator==(const SeveralLines&) const = default;
  };
  std::vector<SeveralLines> severalConfLines;

  std::string storedName() const;
  std::string storedTag() const;
  bool nameCut() const;
  bool tagCut() const;
};

// The hub list read exactly as the import reads it, entry by entry until the end test.
struct HubListReading {
  HubHeader header;
  std::vector<CheckedEntry> entries;
  std::optional<ListFailure> failure;
  // Where the run's counter overflows ("Overflow"), in plain words; empty when it does not.
  std::string overflow;
  // The first line that ends in LF alone in a list of CR LF lines.
  std::optional<std::size_t> loneLfLine;
};

// With `passingOver`, as a --new-only run reads it: an entry whose record cannot be built
// ends the reading only once matchConferences finds that the run offers it.
HubListReading readHubListForCheck(const ListBytes& bytes, bool passingOver = false);
HubListReading readHubListForCheck(const std::string& bytes, bool passingOver = false);

// What became of SFMCONF.DAT for the check.
struct ConferenceFileState {
  enum class Kind { records, missing, directory, notAFile, unreadable };
  Kind kind = Kind::missing;
  std::uint64_t length = 0;
  std::string reason;  // the system's words for an unreadable file

  std::uint64_t wholeRecords() const { return length / recordSize; }
  // The run refuses the file before it changes anything.
  bool refusedByRun() const;
  // The run's 32-bit counter ends one past the records it counts, so it cannot count this
  // many: "Overflow" before anything is offered.
  bool countOverflows() const;
};

// Numbers the offers after `state`'s records and marks every entry the records already carry,
// as a run with --new-only would when `newOnly`. `file` is read from its first record to its
// end (none when the file is missing, or too long to count). The entries from the first the
// run's counter cannot number are dropped, as the run stops there; `reading.overflow` then
// tells where.
void matchConferences(HubListReading& reading, const ConferenceFileState& state,
                      ConferenceFile* file, bool newOnly = false);

// The hub list itself, as the run finds it under the name typed.
struct HubListState {
  enum class Kind { found, noSuchFile, notAName, directory, notAFile, unreadable, isTheWorkCopy };
  Kind kind = Kind::found;
  std::string reason;
};

struct HubCheck {
  std::string hubName;
  HubListState list;
  HubListReading reading;
  ConferenceFileState conferences;
  // Files the run replaces or removes that have a directory in their place.
  std::vector<std::string> blockedFiles;
  // Why the run could not write the directory or SFMCONF.DAT; empty when it can.
  std::string directoryNotWritable;
  std::string conferenceFileNotWritable;
  // What else in the directory stops one of the run's file steps, one problem each.
  std::vector<std::string> fileObstacles;
  // Why a run would be refused at the lock before it starts; empty when it would not.
  std::string lockRefusal;
  // Another run holds the lock now, so a run started meanwhile is refused.
  bool lockHeld = false;

  // A run that accepts every entry at level 200, answers Y and names the same hub again.
  bool endsOnErrorScreen() const;
  // The check's exit status: 1 for a run refused or ending on the error screen.
  bool fails() const { return !lockRefusal.empty() || lockHeld || endsOnErrorScreen(); }
};

}  // namespace quillset
