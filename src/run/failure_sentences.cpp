#include "run/failure_sentences.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "conferences/record_layout.h"
#include "files/bbs_file_names.h"
#include "files/file_system.h"
#include "text/counts.h"
#include "text/letter_case.h"

namespace quillset {

namespace {

enum class Kind {
  hubListMissing,
  hubListNotCopied,
  hubListEndsEarly,
  hubListLinesEndInLf,
  hubListLineTooLong,
  hubListUnreadable,
  backupNotMade,
  conferenceFileNotWhole,
  conferenceFileChanged,
  conferenceFileNotWritten,
  conferenceFileUnreadable,
  recordNotStored,
  cnfNotAName,
  cnfNotKept,
  cnfNotWritten,
  keyboardEnded,
  hubListChoiceTooLarge,
  tooManyConferences,
  directoryNotListable,
  outOfMemory,
  other,
};

// Each failure of the program and what the sysop reads about it. In the texts {hub} is the
// hub list as named, {file} the file concerned, {cause} the reason, {records} SFMCONF.DAT's
// records at the end, {line} and {byte} where the reading of a hub list stopped.
struct Sentence {
  Kind kind;
  std::string_view text;
  bool hubList;  // followed by the way to the list's details
};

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
    {Kind::conferenceFileNotWhole,
     "SFMCONF.DAT is not whole 128-byte records ({records}), so the run changed nothing; "
     "'quillset --list' shows its records",
     false},
    {Kind::conferenceFileChanged,
     "SFMCONF.DAT was changed by another program during the run ({cause}); it holds {records}",
     false},
    {Kind::conferenceFileNotWritten, "SFMCONF.DAT cannot be written ({cause}); it holds {records}",
     false},
    {Kind::conferenceFileUnreadable, "SFMCONF.DAT cannot be read: {cause}", false},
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
    {Kind::outOfMemory, "the run ran out of memory", false},
    {Kind::other, "{file}: {cause}", false},
};

bool endsIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && sameIgnoringCase(text.substr(text.size() - end.size()), end);
}

bool isBackup(std::string_view name) {
  name = BbsDirectory::targetOfTemporary(name);
  if (name.starts_with("dropped-")) return true;
  return std::any_of(everyBackupName.begin(), everyBackupName.end(),
                     [name](std::string_view backup) { return sameIgnoringCase(name, backup); });
}

// A failure's place names what was being done and to which file.
struct Place {
  std::string_view verb;
  std::string_view file;
};

Place parsePlace(std::string_view place) {
  constexpr std::string_view verbs[] = {
      "opening ",        "reading ",  "writing ", "closing ", "examining ", "truncating ",
      "positioning in ", "flushing ", "copying ", "moving ",  "linking ",   "looking for "};
  for (std::string_view verb : verbs) {
    if (!place.starts_with(verb)) continue;
    std::string_view file = place.substr(verb.size());
    if (verb == "flushing " && file.ends_with(" to disk")) file.remove_suffix(8);
    return {verb, file};
  }
  return {{}, place};
}

std::string causeOf(const RunFailure& failure) {
  return failure.cause().empty() ? failure.message() : failure.cause();
}

Kind hubListKind(const RunFailure& failure, const FailureContext& context) {
  Place place = parsePlace(failure.place());
  if (place.verb == "opening ") {
    const RunFailure* why = context.hubListCopy ? &*context.hubListCopy : &failure;
    if (why->message() == failure::fileNotFound || why->message() == failure::badFileName) {
      return Kind::hubListMissing;
    }
    return Kind::hubListNotCopied;
  }
  if (failure.message() == failure::inputPastEnd) {
    return context.hubListLinesEndInLfAlone ? Kind::hubListLinesEndInLf : Kind::hubListEndsEarly;
  }
  if (failure.message() == failure::stringTooLong) return Kind::hubListLineTooLong;
  return Kind::hubListUnreadable;
}

Kind kindOf(const RunFailure& failure, const FailureContext& context) {
  const std::string& whole = failure.place();
  if (failure.message() == failure::outOfMemory) return Kind::outOfMemory;
  if (whole == "reading a line from the keyboard") return Kind::keyboardEnded;
  if (whole == "reading a security choice") return Kind::hubListChoiceTooLarge;
  if (whole == "building a conference record") return Kind::recordNotStored;
  if (whole == "numbering a hub conference" || failure.message() == failure::overflow) {
    return Kind::tooManyConferences;
  }
  Place place = parsePlace(whole);
  if (place.verb == "looking for ") return Kind::directoryNotListable;
  if (place.verb == "moving " || place.verb == "linking ") return Kind::backupNotMade;
  std::string_view file = BbsDirectory::targetOfTemporary(place.file);
  if (place.verb == "copying ") {
    std::size_t to = file.rfind(" to ");
    std::string_view target = to == std::string_view::npos ? file : file.substr(to + 4);
    if (isBackup(target)) return Kind::backupNotMade;
    return endsIgnoringCase(target, keptCnfEnding()) ? Kind::cnfNotKept : Kind::other;
  }
  if (isBackup(file)) return Kind::backupNotMade;
  if (endsIgnoringCase(file, keptCnfEnding())) return Kind::cnfNotKept;
  if (sameIgnoringCase(file, conferenceFileName)) {
    if (failure.cause().find("not a whole number of 128-byte records") != std::string::npos) {
      return Kind::conferenceFileNotWhole;
    }
    if (failure.cause().find("another program") != std::string::npos) {
      return Kind::conferenceFileChanged;
    }
    if (place.verb == "opening " || place.verb == "reading ") return Kind::conferenceFileUnreadable;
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

// The hub list a failure concerns, by the name the sysop gave it.
std::string hubNameOf(const RunFailure& failure, const FailureContext& context) {
  // The hub list read again for the configuration goes by the name given then.
  std::string_view file = parsePlace(failure.place()).file;
  if (!context.cnfHubName.empty() && sameIgnoringCase(file, context.cnfHubName)) {
    return std::string(file);
  }
  return context.hubName;
}

std::string fileOf(const RunFailure& failure) {
  Place place = parsePlace(failure.place());
  if (place.verb.empty()) return failure.place();
  std::string_view file = BbsDirectory::targetOfTemporary(place.file);
  if (place.verb == "copying ") file = file.substr(0, file.rfind(" to "));
  if (endsIgnoringCase(file, keptCnfEnding())) file.remove_suffix(cnfBackupExtension.size());
  return std::string(file);
}

std::string filled(std::string_view text, const RunFailure& failure,
                   const FailureContext& context) {
  auto number = [](const std::optional<std::uint64_t>& value) {
    return value ? std::to_string(*value) : std::string("?");
  };
  std::string cause = causeOf(failure);
  if (context.hubListCopy && parsePlace(failure.place()).verb == "opening ") {
    cause = causeOf(*context.hubListCopy);
  }
  const std::pair<std::string_view, std::string> values[] = {
      {"{hub}", hubNameOf(failure, context)},
      {"{file}", fileOf(failure)},
      {"{cause}", cause},
      {"{records}", context.conferenceFileLength
                        ? recordCount(*context.conferenceFileLength, recordSize)
                        : std::string("an unknown number of records")},
      {"{line}", number(context.hubListLine)},
      {"{byte}", number(context.hubListOffset)},
  };
  std::string out;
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

std::vector<std::string> sentencesFor(const RunFailure& failure, const FailureContext& context) {
  Kind kind = kindOf(failure, context);
  const Sentence& sentence = *std::find_if(std::begin(sentences), std::end(sentences),
                                           [kind](const Sentence& s) { return s.kind == kind; });
  std::vector<std::string> lines = {filled(sentence.text, failure, context)};
  if (sentence.hubList) {
    lines.push_back("run 'quillset --check " + hubNameOf(failure, context) + "' for the details");
  }
  return lines;
}

}  // namespace quillset
