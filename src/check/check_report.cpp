/*
 * Turns a finished check into text, either a report for a person or a tab-separated table. The
 * report is built from top to bottom: the header lines, the table of entries, the warnings on
 * them, the notes, and last the problems with a verdict. The table for programs holds one row for
 * each entry and leaves out notes, problems and verdict. Both forms take their warnings from the
 * same helper, which names every record for the table and only the first few for the report. The
 * verdict on how a run ends rests on the list of problems alone, unless the lock already refuses
 * the run.
 */
#include "check/check_report.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "conferences/hub_list_bytes.h"
#include "conferences/record_layout.h"
#include "files/bbs_file_names.h"
#include "files/run_lock.h"
#include "text/capped_list.h"
#include "text/columns.h"
#include "text/counts.h"
#include "text/numbers.h"

namespace quillset {

namespace {

// One column wide, and columnWidths counts exactly one for it; a longer mark would push the cells
// after it out of line.
constexpr char cutMark = '*';
constexpr std::size_t columnGap = 2;
// Fixed, unlike the other columns: the header "Security" is the widest value at 8 bytes, and the
// gap makes 10.
constexpr std::size_t securityColumn = 10;
// Where a long header line is cut, not the length at which cutting begins; headerValue allows 20
// bytes more.
constexpr std::size_t longestHeaderShown = 60;
// A list of records in the text form ends after the first few: "and N more".
constexpr std::size_t mostShown = 3;
// Joins several warnings inside one cell of the table, so it must hold neither a tab nor a line
// end.
constexpr std::string_view warningSeparator = " | ";

// Of 5 items, 3 are shown when capped and 5 when not; of 2 items, both are shown either way.
std::size_t shownCount(std::size_t count, bool capped) {
  return capped ? std::min(count, mostShown) : count;
}

// Only the report uses this, so the numbers are always capped here; the table for programs lists
// them all through tsvNumbers.
std::string alreadyText(const std::vector<std::int32_t>& numbers) {
  return (numbers.size() == 1 ? "already conference " : "already conferences ") +
         cappedNumberList(numbers, mostShown);
}

// The "In SFMCONF.DAT" cell; empty for an entry the BBS does not carry.
std::string carriedCell(const CheckedEntry& entry) {
  // Tested first because a passed-over entry has its records in carriedAs, and the cell must say
  // that the run does not offer it.
  if (entry.passedOver) return "passed over: " + alreadyText(entry.carriedAs);
  return entry.alreadyAs.empty() ? "" : alreadyText(entry.alreadyAs);
}

// The numbers 32 and 40 give "32,40", and no numbers give an empty cell. Nothing is capped, since
// a program reads this.
std::string tsvNumbers(const std::vector<std::int32_t>& numbers) {
  std::string text;
  for (std::int32_t number : numbers) {
    if (!text.empty()) text += ",";
    text += std::to_string(number);
  }
  return text;
}

// "#32 "Tolvane General", #40 "Chat" and 2 more": the first few when `capped`.
std::string conferencesNamed(const std::vector<StoredConference>& conferences, GlyphMode mode,
                             bool capped) {
  std::vector<std::string> named;
  for (const StoredConference& conference : conferences) {
    named.push_back("#" + std::to_string(conference.number) + " \"" +
                    shownText(conference.name, mode) + "\"");
  }
  // A limit equal to the list's own size leaves nothing out, so one call serves both forms.
  return cappedList(named, capped ? mostShown : named.size());
}

// What a sysop should know before answering for the entry; every record named, or the first
// few when `capped`.
std::vector<std::string> entryWarnings(const CheckedEntry& entry, GlyphMode mode, bool capped) {
  // The order of the tests below is the order in which the warnings appear in both forms.
  std::vector<std::string> warnings;
  const std::string stored = "stored as \"" + shownText(entry.storedName(), mode) + "\"";
  // A cut name is warned of only when no record is listed as already there; otherwise the carried
  // cell tells of the entry instead.
  if (entry.nameCut() && entry.alreadyAs.empty()) {
    warnings.push_back(stored + "; the .cnf search will not find it, so it gets no CONF= line");
  }
  if (!entry.caseOnly.empty()) {
    // With 5 matches and the cap on, three are named and andMore is given 5 and 3 to tell of the
    // rest. The list is built by hand because these matches are another type than the one
    // conferencesNamed takes.
    const std::size_t shown = shownCount(entry.caseOnly.size(), capped);
    std::string text = std::string(conferenceFileName) + " has ";
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) text += ", ";
      text += "#" + std::to_string(entry.caseOnly[i].number) + " \"" +
              shownText(entry.caseOnly[i].storedName, mode) + "\"";
    }
    warnings.push_back(text + andMore(entry.caseOnly.size(), shown) +
                       ", which the search will not match");
  }
  // Entries are counted from 1, so 0 stands for no earlier entry of the same stored name.
  if (entry.sameStoredNameAs != 0) {
    warnings.push_back(stored + ", the same as entry " + std::to_string(entry.sameStoredNameAs));
  }
  // A record already named for its letter case is not named again.
  std::vector<StoredConference> nearly;
  // Records are compared by number: with #7 in caseOnly and #7 and #9 in nearlyNamed, only #9
  // stays. When none stays, the warning is left out altogether.
  std::copy_if(entry.nearlyNamed.begin(), entry.nearlyNamed.end(), std::back_inserter(nearly),
               [&entry](const StoredConference& conference) {
                 return std::none_of(entry.caseOnly.begin(), entry.caseOnly.end(),
                                     [&conference](const CaseOnlyMatch& match) {
                                       return match.number == conference.number;
                                     });
               });
  if (!nearly.empty()) {
    warnings.push_back(std::string(conferenceFileName) + " has " +
                       conferencesNamed(nearly, mode, capped) +
                       ", the same name but for letter case or trailing blanks, which does not "
                       "carry it");
  }
  // Links by the search's own test: a record that holds the name, or holds it through its fill.
  if (entry.linkedByPart.size() == 1) {
    // A single record gets its whole CONF= line spelled out. Several records share the hub id but
    // each has its own number, so the other branch names the records and the id instead.
    const StoredConference& linked = entry.linkedByPart.front();
    warnings.push_back("#" + std::to_string(linked.number) + " \"" + shownText(linked.name, mode) +
                       "\" will get CONF=" + signedNumber(linked.number) + "," +
                       shownText(entry.hubConferenceId, mode) + " for \"" +
                       shownText(entry.name, mode) + "\"");
  } else if (!entry.linkedByPart.empty()) {
    warnings.push_back(
        conferencesNamed(entry.linkedByPart, mode, capped) + " will get CONF= lines with hub id " +
        shownText(entry.hubConferenceId, mode) + " for \"" + shownText(entry.name, mode) + "\"");
  }
  // The cap counts records, one warning each; the hub ids of a record that is shown are all
  // listed. With 5 records capped, there are three warnings and then a fourth that counts the
  // other two.
  const std::size_t severalShown = shownCount(entry.severalConfLines.size(), capped);
  for (std::size_t i = 0; i < severalShown; ++i) {
    const CheckedEntry::SeveralLines& several = entry.severalConfLines[i];
    std::vector<std::string> ids;
    for (const std::string& id : several.hubIds) ids.push_back(shownText(id, mode));
    warnings.push_back("#" + std::to_string(several.number) + " gets CONF= lines for hub ids " +
                       spokenList(ids));
  }
  if (severalShown < entry.severalConfLines.size()) {
    warnings.push_back(counted(entry.severalConfLines.size() - severalShown, "more record gets",
                               "more records get") +
                       " more than one CONF= line");
  }
  // The tag is shown as it is stored, so a tag that was cut reads here as it does in the table.
  if (!entry.taggedAlike.empty()) {
    warnings.push_back(conferencesNamed(entry.taggedAlike, mode, capped) +
                       (entry.taggedAlike.size() == 1 ? " has" : " have") + " this entry's tag " +
                       shownText(entry.storedTag(), mode) + ": if the hub renamed it, answer n");
  }
  return warnings;
}

// Entries are numbered by their place in the list, from 1, which need not be the conference number
// in the table. They are named by the hub's full name, not the stored one, so a cut entry can be
// found in the list. The heading appears only when there is a warning under it.
std::string warningsSection(const std::vector<CheckedEntry>& entries, GlyphMode mode) {
  std::string section;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (const std::string& warning : entryWarnings(entries[i], mode, true)) {
      section += "  entry " + std::to_string(i + 1) + ", \"" + shownText(entries[i].name, mode) +
                 "\": " + warning + "\n";
    }
  }
  return section.empty() ? "" : "\nWarnings:\n" + section;
}

// An empty string means the list was found, and checkProblems relies on that. The switch has no
// default, so a compiler that checks for it can point out a new kind without a case; the last
// return serves only a value outside the enumeration.
std::string listProblem(const HubCheck& check, GlyphMode mode) {
  const std::string name = shownText(check.hubName, mode);
  switch (check.list.kind) {
    case HubListState::Kind::found:
      return {};
    case HubListState::Kind::noSuchFile:
      return "there is no hub list named " + name +
             " in this directory (names match in any letter case)";
    case HubListState::Kind::notAName:
      return "\"" + name + "\" names no file: it is empty or holds a '/'";
    case HubListState::Kind::directory:
      return name + " is a directory, not a hub list";
    case HubListState::Kind::notAFile:
      return name + " is not a regular file";
    case HubListState::Kind::unreadable:
      return name + " cannot be read: " + check.list.reason;
    case HubListState::Kind::isTheWorkCopy:
      return name + " is the work copy, which a run removes before it copies the hub list";
  }
  return {};
}

// A missing file is no problem here, because a run creates it; checkNotes mentions it instead.
std::string conferenceFileProblem(const ConferenceFileState& state) {
  using Kind = ConferenceFileState::Kind;
  const std::string name(conferenceFileName);
  switch (state.kind) {
    case Kind::missing:
      return {};
    case Kind::directory:
      return name + " is a directory, not a conference file";
    case Kind::notAFile:
      return name + " is not a regular file";
    case Kind::unreadable:
      return name + " cannot be read: " + state.reason;
    case Kind::records:
      // A file of 300 bytes holds 2 records and 44 bytes more and is reported; one of 256 bytes
      // passes, and so does an empty one.
      if (state.length % recordSize == 0) return {};
      return name + " has " + std::to_string(state.length) +
             " bytes, not a whole number of 128-byte records (" +
             std::to_string(state.wholeRecords()) + " records and " +
             std::to_string(state.length % recordSize) + " bytes more)";
  }
  return {};
}

// Entry 0 marks a failure in the header, where item is the number of the header line. formatCheck
// reads the same convention to decide which header lines to print.
std::string failureProblem(const ListFailure& failure) {
  std::string where = failure.entry == 0 ? "header line " + std::to_string(failure.item)
                                         : "entry " + std::to_string(failure.entry) + ", item " +
                                               std::to_string(failure.item);
  return where + " (" + failure.itemName + "), line " + std::to_string(failure.line) +
         ", byte offset " + std::to_string(failure.offset) + ": \"" + failure.message +
         "\": " + failure.cause;
}

// A header line that took in much of the file (LF line ends) is shown by its start.
std::string headerValue(const std::string& line, GlyphMode mode) {
  // The 20 bytes of slack keep a line from being cut to save less than the note about its length
  // takes up. A line of 80 bytes is shown whole; one of 81 is shown by its first 60 and " ... (81
  // bytes)".
  if (line.size() <= longestHeaderShown + 20) return shownText(line, mode);
  return shownText(line.substr(0, longestHeaderShown), mode) + " ... (" +
         std::to_string(line.size()) + " bytes)";
}

// Counts whole records only: a file of 300 bytes reads "2 records" here, and the odd bytes are
// told among the problems.
std::string conferenceCount(const ConferenceFileState& state) {
  if (state.kind == ConferenceFileState::Kind::missing) return "none (no file)";
  if (state.kind != ConferenceFileState::Kind::records) return "unusable";
  return std::to_string(state.wholeRecords()) + " records";
}

// Every column is as wide as its widest value or its header, so that the usual list fits an
// 80-column terminal and a long one stays under its headers; a cut name or tag carries its
// mark. The number's width is without the gap after it.
struct ColumnWidths {
  std::size_t conf = std::string_view("Conf").size();
  std::size_t name = std::string_view("Name").size() + columnGap;
  std::size_t tag = std::string_view("Tag").size() + columnGap;
  std::size_t id = std::string_view("Hub id").size() + columnGap;
};

// Widths are counted in stored bytes, not in the bytes of the shown text, which can differ by
// glyph mode. entryRow has to count the same way.
ColumnWidths columnWidths(const std::vector<CheckedEntry>& entries) {
  ColumnWidths widths;
  for (const CheckedEntry& entry : entries) {
    widths.conf = std::max(widths.conf, std::to_string(entry.offeredAs).size());
    // The cut flag adds 1 for the mark: a cut name of 39 stored bytes needs 39 + 1 + 2 = 42
    // columns.
    widths.name = std::max(widths.name, entry.storedName().size() + entry.nameCut() + columnGap);
    widths.tag = std::max(widths.tag, entry.storedTag().size() + entry.tagCut() + columnGap);
    widths.id = std::max(widths.id, entry.hubConferenceId.size() + columnGap);
  }
  return widths;
}

// The widths must come from columnWidths over a list that holds this entry. The padding is an
// unsigned subtraction, so a name wider than its column would wrap to a huge count and make the
// string constructor throw.
std::string entryRow(const CheckedEntry& entry, const ColumnWidths& widths, GlyphMode mode) {
  std::string name = shownText(entry.storedName(), mode);
  std::size_t nameBytes = entry.storedName().size();
  if (entry.nameCut()) {
    name += cutMark;
    ++nameBytes;
  }
  std::string tag = shownText(entry.storedTag(), mode);
  std::size_t tagBytes = entry.storedTag().size();
  if (entry.tagCut()) {
    tag += cutMark;
    ++tagBytes;
  }
  std::string number = entry.passedOver ? "-" : std::to_string(entry.offeredAs);
  std::string row = rightAligned(number, widths.conf) + std::string(columnGap, ' ');
  row += name + std::string(widths.name - nameBytes, ' ');
  row += tag + std::string(widths.tag - tagBytes, ' ');
  row += paddedCell(entry.asksSecurity ? "asks" : "200", securityColumn, mode);
  const std::string carried = carriedCell(entry);
  // Without a carried cell the hub id ends the row and is not padded, so the row has no trailing
  // blanks.
  if (carried.empty()) {
    row += shownText(entry.hubConferenceId, mode);
  } else {
    row += paddedCell(entry.hubConferenceId, widths.id, mode) + carried;
  }
  return row;
}

}  // namespace

// Collects every reason for the error screen rather than stopping at the first, so that a sysop
// can mend them together. An empty result is what formatCheck turns into the closing screen
// verdict, so a new reason must be added here to count. The lock is not among them; formatCheck
// treats it apart.
std::vector<std::string> checkProblems(const HubCheck& check, GlyphMode mode) {
  std::vector<std::string> problems;
  // Every run writes its work copy, so a directory it cannot write ends each one.
  if (!check.directoryNotWritable.empty()) {
    problems.push_back("the directory cannot be written: " + check.directoryNotWritable);
  }
  if (!check.conferenceFileNotWritable.empty()) {
    problems.push_back(std::string(conferenceFileName) +
                       " cannot be written: " + check.conferenceFileNotWritable);
  }
  // The run refuses SFMCONF.DAT before it reads the list.
  if (std::string problem = conferenceFileProblem(check.conferences); !problem.empty()) {
    problems.push_back(problem);
  }
  for (const std::string& blocked : check.blockedFiles) {
    problems.push_back(shownText(blocked, mode) +
                       " is a directory, which the run cannot replace or remove");
  }
  for (const std::string& obstacle : check.fileObstacles) {
    problems.push_back(shownText(obstacle, mode));
  }
  // The ending .cnf adds 4 bytes: a hub name of 251 bytes makes 255 and fits, one of 252 makes 256
  // and does not.
  if (cnfNameTooLong(check.hubName)) {
    problems.push_back("the configuration file's name (the hub's name and .cnf) has " +
                       std::to_string(cnfNameFor(check.hubName).size()) + " bytes, more than the " +
                       std::to_string(longestFileName) + " a file name may have");
  }
  if (std::string problem = listProblem(check, mode); !problem.empty()) {
    problems.push_back(problem);
  }
  if (check.reading.failure) problems.push_back(failureProblem(*check.reading.failure));
  if (!check.reading.overflow.empty())
    problems.push_back(check.reading.overflow + ": \"Overflow\"");
  return problems;
}

// Notes are things worth knowing that do not by themselves end a run on the error screen, so they
// leave the verdict alone.
std::vector<std::string> checkNotes(const HubCheck& check) {
  std::vector<std::string> notes;
  // The run reads such a line and the next as one, so what follows it is not what the list says.
  if (check.reading.loneLfLine) notes.push_back(loneLfLineText(*check.reading.loneLfLine));
  if (check.conferences.kind == ConferenceFileState::Kind::missing) {
    notes.push_back("there is no SFMCONF.DAT: a run creates it empty and numbers from 1");
  }
  return notes;
}

std::string formatCheck(const HubCheck& check, GlyphMode mode) {
  std::string report = "Hub list:         " + shownText(check.hubName, mode) + "\n";
  if (check.list.kind == HubListState::Kind::found) {
    // The header lines as far as they were read; a failure in one is told below.
    const auto& failure = check.reading.failure;
    const int headerLinesRead = failure && failure->entry == 0 ? failure->item - 1 : 2;
    if (headerLinesRead >= 1) {
      report +=
          "Host system name: " + headerValue(check.reading.header.hostSystemName, mode) + "\n";
    }
    if (headerLinesRead >= 2) {
      report += "Host tag:         " + headerValue(check.reading.header.hostTag, mode) + "\n";
    }
  }
  report += "SFMCONF.DAT:      " + conferenceCount(check.conferences) + "\n";

  const auto& entries = check.reading.entries;
  // Entries are shown even when the reading also holds a failure; the failure then follows among
  // the problems.
  if (!entries.empty()) {
    const ColumnWidths widths = columnWidths(entries);
    report += "\n  " + rightAligned("Conf", widths.conf) + std::string(columnGap, ' ') +
              paddedCell("Name", widths.name, mode) + paddedCell("Tag", widths.tag, mode) +
              paddedCell("Security", securityColumn, mode) + paddedCell("Hub id", widths.id, mode) +
              "In SFMCONF.DAT\n";
    for (const CheckedEntry& entry : entries) report += "  " + entryRow(entry, widths, mode) + "\n";
    bool anyCut = std::any_of(entries.begin(), entries.end(), [](const CheckedEntry& entry) {
      return entry.nameCut() || entry.tagCut();
    });
    // The footnote explains the mark, so it is printed only when some row carries one.
    if (anyCut) {
      report += "  * stored cut short: a name to " + std::to_string(nameCapacity) +
                " bytes, a tag to " + std::to_string(tagCapacity) + "\n";
    }
    report += warningsSection(entries, mode);
  }

  for (const std::string& note : checkNotes(check)) report += "\nNote: " + note + "\n";
  std::vector<std::string> problems = checkProblems(check, mode);
  // The lock is decided before anything else, as a refused run never gets as far as the problems.
  // They are still listed, under their own heading, for the time when the lock can be had. The
  // return below keeps a second verdict from following.
  if (!check.lockRefusal.empty() || check.lockHeld) {
    report += "\nA run would be refused before it starts:\n  " +
              (check.lockHeld ? std::string(anotherRunText)
                              : "cannot lock this directory: " + check.lockRefusal) +
              "\n";
    if (!problems.empty()) report += "\nOnce it can lock, it would end on the error screen:\n";
    for (const std::string& problem : problems) report += "  " + problem + "\n";
    return report + "\nVerdict: a run is refused at the lock and touches nothing.\n";
  }
  // Warnings and notes may stand above and this verdict still be the closing screen; only problems
  // change it.
  if (problems.empty()) {
    report += "\nVerdict: a run that accepts every conference ends on the closing screen.\n";
  } else {
    report += "\nA run would end on the error screen:\n";
    for (const std::string& problem : problems) report += "  " + problem + "\n";
    report += "\nVerdict: a run that accepts every conference ends on the error screen.\n";
  }
  return report;
}

// Rows keep the order of the list, and a passed-over entry keeps its row with an empty first cell,
// so row n is always entry n. A check without entries gives the header row alone.
std::string formatCheckTsv(const HubCheck& check, GlyphMode mode) {
  std::string table =
      "conference\tname\tname_cut\ttag\ttag_cut\tsecurity\thub_id\talready\twarnings\n";
  for (const CheckedEntry& entry : check.reading.entries) {
    // A --new-only run passes over an entry without a conference number.
    table += (entry.passedOver ? "" : std::to_string(entry.offeredAs)) + "\t" +
             shownText(entry.storedName(), mode) + "\t" + (entry.nameCut() ? "yes" : "no") + "\t" +
             shownText(entry.storedTag(), mode) + "\t" + (entry.tagCut() ? "yes" : "no") + "\t" +
             (entry.asksSecurity ? "asks" : "200") + "\t" + shownText(entry.hubConferenceId, mode) +
             "\t" + tsvNumbers(entry.alreadyAs) + "\t";
    std::string warnings;
    // Not capped, unlike in the report: every record is named, however long the cell gets.
    for (const std::string& warning : entryWarnings(entry, mode, false)) {
      if (!warnings.empty()) warnings += warningSeparator;
      warnings += warning;
    }
    table += warnings + "\n";
  }
  return table;
}

}  // namespace quillset
