/*
 * Turns a RunFailure and the run's context into the lines a sysop reads. sentencesFor() has
 * kindOf() reduce the failure to one Kind, with fileKind() and hubListKind() settling the cases
 * that depend on the file; the Kind picks a row of `sentences`, and filled() puts values in place
 * of its {keys}. Rows about a hub list are followed by the command that checks it. In the kind
 * functions the first test that matches decides, so their order is part of the result. No state is
 * kept between calls.
 */
#include "run/failure_sentences.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "conferences/hub_list_bytes.h"
#include "conferences/record_layout.h"
#include "files/bbs_file_names.h"
#include "text/counts.h"
#include "text/letter_case.h"

namespace quillset {

namespace {

// Each value needs a row in `sentences`, since sentencesFor() uses the row it finds without a test
// for none; a new kind is added in both places.
enum class Kind {
  hubListMissing,
  hubListNotCopied,
  hubListEndsEarly,
  hubListLinesEndInLf,
  hubListLineTooLong,
  hubListUnreadable,
  backupNotMade,
  backupUnreadable,
  restoreNotDone,
  conferenceFileNotWhole,
  conferenceFileChanged,
  conferenceFileNotWritten,
  conferenceFileUnreadable,
  conferenceFileNotOpenedForWriting,
  conferenceFileNotReplaced,
  workCopyNotReplaced,
  recordNotStored,
  cnfNotAName,
  cnfNotKept,
  cnfNotWritten,
  keyboardEnded,
  hubListChoiceTooLarge,
  tooManyConferences,
  directoryNotListable,
  letterCaseVariants,
  outOfMemory,
  other,
};

// Each failure of the program and what the sysop reads about it. In the texts {hub} is the
// hub list as named, {file} the file concerned, {cause} the reason, {records} SFMCONF.DAT's
// records at the end, {line} and {byte} where the reading of a hub list stopped, {target}
// where a move was to take the file, {list} the command that shows SFMCONF.DAT's records.
struct Sentence {
  Kind kind;
  std::string_view text;
  bool hubList;  // followed by the way to the list's details
};

// Rows are found by kind and not by position, so their order is free. A {key} that filled() does
// not know would be printed as it stands.
constexpr Sentence sentences[] = {
    {Kind::hubListMissing, "no hub list named {hub} in this directory (letter case aside)", true},
    {Kind::hubListNotCopied, "the hub list {hub} cannot be copied for the run: {cause}", true},
    {Kind::hubListEndsEarly, "the hub list {hub} is cut short at line {line}, byte {byte}", true},
    {Kind::hubListLinesEndInLf,
     "the hub list {hub} is cut short at line {line}, byte {byte} (LF-only lines)", true},
    {Kind::hubListLineTooLong,
     "the hub list {hub} has a line or item longer than 32,766 bytes at line {line}, byte {byte}",
     true},
    {Kind::hubListUnreadable,
     "the hub list {hub} cannot be read at line {line}, byte {byte}: {cause}", true},
    {Kind::backupNotMade,
     "the backup SFMCONF.TLV cannot be made ({cause}); SFMCONF.DAT and every backup are as they "
     "were",
     false},
    {Kind::backupUnreadable,
     "the backup {file} cannot be read ({cause}); SFMCONF.DAT and every backup are as they were",
     false},
    {Kind::restoreNotDone,
     "{file} cannot be moved to {target} ({cause}); SFMCONF.DAT and every backup are as they "
     "were",
     false},
    {Kind::conferenceFileNotWhole,
     "SFMCONF.DAT is not whole 128-byte records ({records}), so the run changed nothing; "
     "{list}",
     false},
    {Kind::conferenceFileChanged,
     "SFMCONF.DAT was changed by another program during the run ({cause}); it holds {records}",
     false},
    {Kind::conferenceFileNotWritten, "SFMCONF.DAT cannot be written ({cause}); it holds {records}",
     false},
    {Kind::conferenceFileUnreadable, "SFMCONF.DAT cannot be read: {cause}", false},
    {Kind::conferenceFileNotOpenedForWriting,
     "SFMCONF.DAT cannot be opened for writing ({cause}); it holds {records}", false},
    {Kind::conferenceFileNotReplaced, "SFMCONF.DAT cannot be replaced ({cause}); it is as it was",
     false},
    {Kind::workCopyNotReplaced,
     "the work copy TOLVANE.ADD cannot be removed or replaced ({cause}); SFMCONF.DAT is as it "
     "was",
     false},
    {Kind::recordNotStored, "a conference cannot be stored: {cause}; SFMCONF.DAT holds {records}",
     false},
    {Kind::cnfNotAName, "the hub name given for the configuration file names no file", false},
    {Kind::cnfNotKept,
     "the earlier configuration file {file} cannot be kept as {file}.bak ({cause}); both are as "
     "they were",
     false},
    {Kind::cnfNotWritten, "the configuration file {file} cannot be written: {cause}", false},
    {Kind::keyboardEnded, "the keyboard input ended before the run was done", false},
    {Kind::hubListChoiceTooLarge,
     "the hub list {hub} has a security choice too large to read, at line {line}, byte {byte}",
     true},
    {Kind::tooManyConferences, "too many conferences: {cause}", false},
    {Kind::directoryNotListable, "{file} cannot be found: {cause}", false},
    {Kind::letterCaseVariants,
     "{cause} are one name in different letter case, so the run cannot tell which is {file}; "
     "neither is touched: rename or remove the one that is not",
     false},
    {Kind::outOfMemory, "the run ran out of memory", false},
    {Kind::other, "{file}: {cause}", false},
};

// The size test must come first: for a text of 3 and an end of 4 the unsigned difference wraps to
// a huge start, and substr() would throw.
bool endsIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && sameIgnoringCase(text.substr(text.size() - end.size()), end);
}

bool isBackup(std::string_view name) {
  return std::any_of(everyBackupName.begin(), everyBackupName.end(),
                     [name](std::string_view backup) { return sameIgnoringCase(name, backup); });
}

std::string causeOf(const RunFailure& failure) {
  return failure.cause().empty() ? failure.message() : failure.cause();
}

// Whether a failure of the copy for the run was the hub list's own, not the work copy's.
bool failedOnTheList(const RunFailure& copy) {
  return (copy.operation() == Operation::opening || copy.operation() == Operation::reading) &&
         !sameIgnoringCase(copy.file(), workCopyName);
}

// A failed opening is told by why the copy for the run failed, if the context holds that; any
// other operation by how the reading stopped.
Kind hubListKind(const RunFailure& failure, const FailureContext& context) {
  if (failure.operation() == Operation::opening) {
    // An old work copy that stays where the new one goes is no fault of the list.
    if (failure.condition() == Condition::oldWorkCopyKept && context.hubListCopy &&
        !failedOnTheList(*context.hubListCopy)) {
      return Kind::workCopyNotReplaced;
    }
    // When the copy failed, its message and not the later opening's tells a list that is not there
    // from one that cannot be copied. Without a copy failure the opening speaks for itself.
    const RunFailure* why = context.hubListCopy ? &*context.hubListCopy : &failure;
    if (why->message() == failure::fileNotFound || why->message() == failure::badFileName) {
      return Kind::hubListMissing;
    }
    return Kind::hubListNotCopied;
  }
  switch (failure.condition()) {
    case Condition::cutShort:
      return context.hubListLinesEndInLfAlone ? Kind::hubListLinesEndInLf : Kind::hubListEndsEarly;
    case Condition::lineTooLong:
      return Kind::hubListLineTooLong;
    default:
      return Kind::hubListUnreadable;
  }
}

// A failure of a step on a file, by the file and what it is to the run.
Kind fileKind(const RunFailure& failure, const FailureContext& context) {
  const std::string& file = failure.file();
  const bool reading =
      failure.operation() == Operation::opening || failure.operation() == Operation::reading;
  // A copy is judged by its target alone: SFMCONF.DAT going to a backup name is a backup not made,
  // a backup going to SFMCONF.DAT a file not replaced.
  if (failure.operation() == Operation::copying) {
    if (isBackup(failure.target())) return Kind::backupNotMade;
    // A restore's copy of a backup goes over SFMCONF.DAT, which stays as it was until then.
    if (sameIgnoringCase(failure.target(), conferenceFileName)) {
      return Kind::conferenceFileNotReplaced;
    }
    return endsIgnoringCase(failure.target(), keptCnfEnding()) ? Kind::cnfNotKept : Kind::other;
  }
  // A backup is read only to be compared or restored, before anything moves.
  if (isBackup(file))
    return reading && failure.temporary().empty() ? Kind::backupUnreadable : Kind::backupNotMade;
  if (endsIgnoringCase(file, keptCnfEnding())) return Kind::cnfNotKept;
  if (sameIgnoringCase(file, conferenceFileName)) {
    // Tested ahead of the operation: with a temporary file in play even a failed write means the
    // replacement failed, and the sentence says SFMCONF.DAT is as it was.
    if (!failure.temporary().empty()) return Kind::conferenceFileNotReplaced;
    if (failure.operation() == Operation::openingForWriting) {
      return Kind::conferenceFileNotOpenedForWriting;
    }
    // The two conditions go before the plain reading test, or a read that found a partial record
    // would be told as an unreadable file. For example, 300 bytes are two 128-byte records and 44
    // bytes over.
    if (failure.condition() == Condition::notWholeRecords) return Kind::conferenceFileNotWhole;
    if (failure.condition() == Condition::changedByAnotherProgram) {
      return Kind::conferenceFileChanged;
    }
    if (failure.operation() == Operation::opening || failure.operation() == Operation::reading) {
      return Kind::conferenceFileUnreadable;
    }
    // What kindOf() still sends here is writing, closing, examining, truncating, positioning or
    // flushing.
    return Kind::conferenceFileNotWritten;
  }
  if (endsIgnoringCase(file, cnfExtension)) {
    if (failure.message() == failure::badFileName) return Kind::cnfNotAName;
    return Kind::cnfNotWritten;
  }
  // The work copy, or the hub list read again under its own name for the configuration.
  if (sameIgnoringCase(file, workCopyName) || sameIgnoringCase(file, context.cnfHubName)) {
    return hubListKind(failure, context);
  }
  return Kind::other;
}

// Goes from the general to the particular: lack of memory first, whatever the step; then steps
// with a sentence of their own; then two conditions that outrank the operation; last the file
// concerned.
Kind kindOf(const RunFailure& failure, const FailureContext& context) {
  if (failure.message() == failure::outOfMemory) return Kind::outOfMemory;
  switch (failure.operation()) {
    case Operation::readingKeyboardLine:
      return Kind::keyboardEnded;
    case Operation::readingSecurityChoice:
      return Kind::hubListChoiceTooLarge;
    case Operation::buildingRecord:
      return Kind::recordNotStored;
    default:
      break;
  }
  if (failure.condition() == Condition::tooManyConferences) return Kind::tooManyConferences;
  // Tested before the switch below: two spellings of SFMCONF.DAT met at an opening would otherwise
  // read as conferenceFileUnreadable.
  if (failure.condition() == Condition::letterCaseVariants) return Kind::letterCaseVariants;
  switch (failure.operation()) {
    case Operation::lookingFor:
      return Kind::directoryNotListable;
    case Operation::moving:
    case Operation::linking:
      // The same operations are told as a failed restore or a failed backup by context.restoring
      // alone, whatever file they were on.
      return context.restoring ? Kind::restoreNotDone : Kind::backupNotMade;
    case Operation::opening:
    case Operation::openingForWriting:
    case Operation::reading:
    case Operation::writing:
    case Operation::closing:
    case Operation::examining:
    case Operation::truncating:
    case Operation::positioning:
    case Operation::flushing:
    case Operation::copying:
      return fileKind(failure, context);
    default:
      return Kind::other;
  }
}

// The hub list a failure concerns, by the name the sysop gave it.
std::string hubNameOf(const RunFailure& failure, const FailureContext& context) {
  // The hub list read again for the configuration goes by the name given then.
  if (!context.cnfHubName.empty() && sameIgnoringCase(failure.file(), context.cnfHubName)) {
    // Matching ignores letter case, so the failure's own spelling is returned. The test for an
    // empty cnfHubName keeps a failure without a file from matching when no such name was given.
    return failure.file();
  }
  return context.hubName;
}

// What the sysop is told failed: the file (the earlier configuration file for its kept copy),
// or for a step of the run that has none, the step.
std::string fileOf(const RunFailure& failure) {
  switch (failure.operation()) {
    case Operation::writingCnfLastLines:
      return "the configuration file's last lines";
    case Operation::writingCnfLine:
      return "a configuration file";
    case Operation::removingSecondName:
    case Operation::readingKeyboardLine:
    case Operation::readingSecurityChoice:
    case Operation::buildingRecord:
    case Operation::numberingHubConference:
    case Operation::countingRecords:
    case Operation::running:
      return failure.place();
    default:
      break;
  }
  std::string_view file = failure.file();
  // The cnfNotKept sentence writes {file}.bak itself, so the backup extension is taken off here.
  // keptCnfEnding() must be at least as long as cnfBackupExtension, since remove_suffix() may not
  // take more than there is.
  if (endsIgnoringCase(file, keptCnfEnding())) file.remove_suffix(cnfBackupExtension.size());
  return std::string(file);
}

// Replaces keys in one pass from left to right. Inserted values are not scanned again, so a file
// whose name holds "{cause}" is shown with those letters.
std::string filled(std::string_view text, const RunFailure& failure,
                   const FailureContext& context) {
  auto number = [](const std::optional<std::uint64_t>& value) {
    return value ? std::to_string(*value) : std::string("?");
  };
  std::string cause = causeOf(failure);
  if (context.hubListCopy && failure.operation() == Operation::opening &&
      failure.file() == workCopyName) {
    cause = causeOf(*context.hubListCopy);
  }
  // Every value is built on each call, used or not. Each key ends in its brace, so none is the
  // start of another and their order does not matter.
  const std::pair<std::string_view, std::string> values[] = {
      {"{hub}", hubNameOf(failure, context)},
      {"{file}", fileOf(failure)},
      {"{target}", failure.target()},
      {"{cause}", cause},
      {"{records}", context.conferenceFileLength
                        ? recordCount(*context.conferenceFileLength, recordSize)
                        : std::string("an unknown number of records")},
      {"{list}",
       context.command.with("--list").in("'{}' shows its records", "to see its records, run: {}")},
      {"{line}", number(context.hubListLine)},
      {"{byte}", number(context.hubListOffset)},
  };
  std::string out;
  // With "{file}.bak" the key matches at 0, its value goes out and i moves to 6; the four bytes of
  // ".bak" match nothing and are copied one by one.
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [key, value] : values) {
      if (text.substr(i).starts_with(key)) {
        out += value;
        i += key.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace

// Gives one line, or for a hub list kind two or three: the sentence, a lone line feed if the
// context holds one, and last the command with the details.
std::vector<std::string> sentencesFor(const RunFailure& failure, const FailureContext& context) {
  Kind kind = kindOf(failure, context);
  const Sentence& sentence = *std::find_if(std::begin(sentences), std::end(sentences),
                                           [kind](const Sentence& s) { return s.kind == kind; });
  std::vector<std::string> lines = {filled(sentence.text, failure, context)};
  if (sentence.hubList && context.hubListLoneLfLine) {
    lines.push_back("in " + hubNameOf(failure, context) + ", " +
                    loneLfLineText(*context.hubListLoneLfLine));
  }
  if (sentence.hubList) {
    // The hub name may need quoting: a hub "NO HUB" stays inside the sentence in double quotes,
    // while "HUB!" moves the command to the second form, after the colon.
    lines.push_back(context.command.with("--check", hubNameOf(failure, context))
                        .in("run '{}' for the details", "for the details, run: {}"));
  }
  return lines;
}

}  // namespace quillset
