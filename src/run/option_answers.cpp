/*
 * Judges the answers given as options against the BBS directory before the run, and later hands
 * them to the run as it makes its offers. prepareAnswers fingerprints the hub list and
 * SFMCONF.DAT, walks the listed entries as the offers would, checks the configuration answers and
 * finally looks for names that differ only in letter case; a usage error ends it before the next
 * stage. OptionOffers decides by the same acceptsTag, so judgement and run agree on each tag. It
 * keeps references only, so the answers, found conferences and warnings must outlive it.
 */
#include "run/option_answers.h"

#include <algorithm>
#include <vector>

#include "cnf/cnf_answers_file.h"
#include "conferences/carried_conferences.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "console/number_reader.h"
#include "failure/run_failure.h"
#include "files/bbs_file_names.h"
#include "files/letter_case_variants.h"
#include "run/failure_sentences.h"
#include "text/letter_case.h"

namespace quillset {

namespace {

// Cuts blanks only, not tabs. Text that is empty or all blanks finds no last character and gives
// an empty view.
std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// "general " and "GENERAL" match: both are 7 bytes once cut. The sizes are compared first because
// std::equal reads as many bytes from `listed` as `given` has.
bool sameTag(std::string_view given, std::string_view listed) {
  given = withoutTrailingBlanks(given);
  listed = withoutTrailingBlanks(listed);
  return given.size() == listed.size() &&
         std::equal(given.begin(), given.end(), listed.begin(),
                    [](char a, char b) { return upperCased(a) == upperCased(b); });
}

std::string quoted(std::string_view text, const TerminalText& shown) {
  return "'" + shown.outside(text) + "'";
}

// A name or tag read from the hub list, shown as its code page 437 glyphs.
std::string quotedName(std::string_view bytes, const TerminalText& shown) {
  return "'" + shown.name(bytes) + "'";
}

// An entry as the run's offers read it.
struct ListedEntry {
  std::string name;
  std::string tag;
  bool asks = false;
};

// The entries before the list's first fault; none when it cannot be opened.
std::vector<ListedEntry> listedEntries(const BbsDirectory& directory, std::string_view hub,
                                       bool& opened) {
  std::vector<ListedEntry> entries;
  opened = false;
  try {
    HubListFile list = openHubList(directory, hub);
    // Set before the header is read, so a list that opens but has a faulty header counts as opened
    // with no entries.
    opened = true;
    readHubHeader(list);
    // The end is tested after an entry, so a list with nothing after its header fails in the first
    // readItem and yields none.
    do {
      ListedEntry entry;
      // In the offers' order: the choice converted before the other items are read.
      entry.asks = securityChoiceValue(list.readItem()) == 0;
      // Items come in a fixed order: in "1,General Chat,101,GENERAL" the choice is read above,
      // then the name, the third item is read and dropped, and the tag is last.
      entry.name = list.readItem();
      list.readItem();
      entry.tag = list.readItem();
      // Added only once all four items are read, so an entry cut short is left out.
      entries.push_back(std::move(entry));
    } while (!list.atEndOfData());
  } catch (const RunFailure&) {
    // The run meets the same fault and ends on it; what came before is judged.
  }
  return entries;
}

// What SFMCONF.DAT carries for --new-only, as the review reads it; nothing when the file is
// missing or one the run refuses.
CarriedConferences carriedConferences(const BbsDirectory& directory) {
  CarriedConferences carried;
  try {
    std::optional<std::string> entry = directory.resolve(conferenceFileName);
    if (!entry) return carried;
    ConferenceFile file(directory.openForReading(*entry), false);
    RecordBuffer buffer;
    for (;;) {
      const ConferenceRecord& record = file.readRecord(buffer);
      // atEnd is known only after a read that finds no further record, so it is tested before the
      // record is used.
      if (file.atEnd()) break;
      carried.addRecord(record);
    }
  } catch (const RunFailure&) {
  }
  return carried;
}

// FNV-1a over a file's bytes, as far as they could be read; `unread` receives the first
// failure to read one.
std::uint64_t fingerprintOf(const BbsDirectory& directory, std::string_view name,
                            std::uint64_t hash, std::optional<UnreadFile>& unread) {
  try {
    // A missing file leaves the hash as it came, while an empty one still has its size mixed in
    // below, so the two differ.
    if (!directory.resolve(name)) return hash;
    FileHandle file = directory.openForReading(name);
    std::vector<unsigned char> block(1 << 16);
    for (;;) {
      std::size_t got = file.read(block.data(), block.size());
      if (got == 0) break;
      for (std::size_t i = 0; i < got; ++i) hash = (hash ^ block[i]) * 1099511628211ULL;
    }
    // The size marks where one file ends in the chained hash: without it, "AB" then "C" would give
    // the same value as "A" then "BC".
    hash = (hash ^ file.size()) * 1099511628211ULL;
  } catch (const RunFailure& failure) {
    // Keeps the first failure across both chained calls; the hash then covers only what was read
    // before it.
    if (!unread) {
      unread = UnreadFile{std::string(name), failure.place(),
                          failure.cause().empty() ? failure.message() : failure.cause()};
    }
  }
  return hash;
}

std::string readWhole(const BbsDirectory& directory, std::string_view name) {
  FileHandle file = directory.openForReading(name);
  std::string bytes(file.size(), '\0');
  // Cuts the string to the count read, so a short read leaves no zero bytes at the end.
  bytes.resize(file.read(bytes.data(), bytes.size()));
  return bytes;
}

// Three keys give "A, B and C", two give "A and B", and one stands alone.
std::string joinedKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) text += i + 1 == keys.size() ? " and " : ", ";
    text += keys[i];
  }
  return text;
}

// Why the earlier .cnf cannot be kept; empty when it can. `kept` receives its lines.
std::string keepProblem(const BbsDirectory& directory, const std::string& cnfHub,
                        std::optional<KeptCnf>& kept, const TerminalText& shown) {
  const std::string cnfName = cnfNameFor(cnfHub);
  // Declared outside the try so that the handler and the search for the kept copy can use the
  // spelling found in the directory.
  std::optional<std::string> entry;
  std::string problem;
  try {
    entry = directory.resolve(cnfName);
    if (!entry) {
      problem =
          "--configure keep needs the earlier " + quoted(cnfName, shown) + ", and there is none";
    } else if (directory.kindOf(*entry) != BbsDirectory::EntryKind::regularFile) {
      problem = "--configure keep needs the earlier " + quoted(*entry, shown) + " to be a file";
    } else {
      std::string bytes = readWhole(directory, *entry);
      KeptCnf lines = keptCnfLines(bytes);
      std::vector<std::string> missing = missingAnswerLines(lines);
      // Tested before the missing lines, so an empty file is called empty instead of having all
      // its missing lines listed.
      if (bytes.empty()) {
        problem = "--configure keep: " + quoted(*entry, shown) + " is empty";
      } else if (!missing.empty()) {
        problem = "--configure keep: " + quoted(*entry, shown) + " has no " + joinedKeys(missing) +
                  (missing.size() == 1 ? " line" : " lines");
      } else {
        // The one path that fills `kept`. The other outcomes of this chain go on to the kept copy,
        // while a read failure returns from its handler.
        kept = std::move(lines);
        return {};
      }
    }
  } catch (const RunFailure& failure) {
    return "--configure keep: " + quoted(entry.value_or(cnfName), shown) +
           " cannot be read: " + shown.outside(failure.cause());
  }
  // The copy the last run kept may still hold what the file lost.
  try {
    const std::string keptName = keptCnfNameFor(entry.value_or(cnfName));
    if (std::optional<std::string> bak = directory.resolve(keptName)) {
      KeptCnf lines = keptCnfLines(readWhole(directory, *bak));
      // The copy is suggested only when it lacks no answer line; a failure to read it leaves the
      // problem as worded so far.
      if (missingAnswerLines(lines).empty()) {
        problem += "; " + quoted(*bak, shown) + " has them: copy it to " +
                   quoted(entry.value_or(cnfName), shown) + " first";
      }
    }
  } catch (const RunFailure&) {
  }
  return problem;
}

}  // namespace

bool acceptsTag(const OptionAnswers& answers, std::string_view tag) {
  switch (answers.accept) {
    case OptionAnswers::Accept::all:
      return true;
    case OptionAnswers::Accept::none:
      return false;
    case OptionAnswers::Accept::tags:
      break;
  }
  // Two blank tags would match in sameTag, so this test has to come before the comparison.
  if (withoutTrailingBlanks(tag).empty() || tag.find(',') != std::string_view::npos) return false;
  return std::any_of(answers.tags.begin(), answers.tags.end(),
                     [tag](const std::string& given) { return sameTag(given, tag); });
}

bool OptionOffers::accepts(const std::string& name, const std::string& tag, std::int32_t number) {
  // Declined entries return before the lookup, so only accepted ones can warn. A warning does not
  // change the answer.
  if (!acceptsTag(answers_, tag)) return false;
  std::vector<StoredConference> alike = found_.taggedAlike(name, tag);
  if (!alike.empty()) warnings_.push_back({number, name, std::move(alike)});
  return true;
}

std::int32_t OptionOffers::askedLevel(const std::string& name) {
  // Judged before the run: an accepted entry that asks has a level. A list changed since
  // then ends the run here rather than store a guess.
  if (!answers_.level) {
    throw RunFailure(failure::illegalFunctionCall, {Operation::buildingRecord, name},
                     "the entry asks for a security level and no --level was given",
                     Condition::valueOutOfRange);
  }
  return *answers_.level;
}

PreparedAnswers prepareAnswers(const OptionAnswers& options, bool newOnly,
                               const BbsDirectory& directory,
                               const std::optional<std::string>& answersFile,
                               const std::string& answersFileError, const TerminalText& shown) {
  PreparedAnswers prepared;
  prepared.options = options;
  // The inner call runs first, so the hash covers the hub list and then SFMCONF.DAT, and a failure
  // on the hub list is the one kept. Both are hashed before they are judged, so a change in
  // between shows against a later fingerprint.
  prepared.fingerprint = fingerprintOf(
      directory, conferenceFileName,
      fingerprintOf(directory, options.hubName, 14695981039346656037ULL, prepared.unread),
      prepared.unread);

  bool listOpened = false;
  const std::vector<ListedEntry> entries = listedEntries(directory, options.hubName, listOpened);
  prepared.found = carriedConferences(directory);
  CarriedConferences carried;
  // A copy, because accepted entries are added to it below while `found` must stay as SFMCONF.DAT
  // was.
  if (newOnly) carried = prepared.found;

  // Only the offers the run makes are answered; an entry it passes over needs no answer.
  std::vector<bool> tagUsed(options.tags.size(), false);
  std::int32_t number = 0;
  for (const ListedEntry& entry : entries) {
    if (newOnly && !carried.carrying(entry.name).empty()) {
      for (std::size_t i = 0; i < options.tags.size(); ++i) {
        // A tag whose entry is passed over still counts as used; otherwise repeating a --new-only
        // command would fail on conferences stored the first time.
        if (sameTag(options.tags[i], entry.tag)) tagUsed[i] = true;
      }
      continue;
    }
    ++number;
    for (std::size_t i = 0; i < options.tags.size(); ++i) {
      if (sameTag(options.tags[i], entry.tag) && acceptsTag(options, entry.tag)) tagUsed[i] = true;
    }
    if (!acceptsTag(options, entry.tag)) continue;
    // Added at once, so a later entry with the same name counts as carried and is passed over.
    if (newOnly) carried.addAccepted(entry.name, entry.tag, number);
    // Only the first entry lacking a level is reported.
    if (entry.asks && !options.level && prepared.usageError.empty()) {
      prepared.usageError = "the entry " + quotedName(entry.name, shown) + " (tag " +
                            quotedName(entry.tag, shown) +
                            ") asks for a security level: give it with --level N";
    }
  }
  // A list that could not be opened has no entries, and every tag would look unknown; that failure
  // is left to the run.
  if (listOpened && prepared.usageError.empty()) {
    for (std::size_t i = 0; i < options.tags.size(); ++i) {
      if (!tagUsed[i]) {
        prepared.usageError = "--accept " + quoted(options.tags[i], shown) + ": " +
                              quoted(options.hubName, shown) + " has no entry with that tag";
        break;
      }
    }
  }
  if (!prepared.usageError.empty()) return prepared;

  switch (options.configure) {
    case OptionAnswers::Configure::no:
      break;
    case OptionAnswers::Configure::file: {
      if (!answersFile) {
        prepared.usageError = "--configure " + quoted(options.answersFile, shown) + ": " +
                              shown.outside(answersFileError);
        break;
      }
      CnfAnswersReading reading = readCnfAnswers(*answersFile);
      if (!reading.answers) {
        prepared.usageError = "--configure " + quoted(options.answersFile, shown) + ": " +
                              shown.outside(reading.problem);
      }
      prepared.cnfAnswers = std::move(reading.answers);
      break;
    }
    case OptionAnswers::Configure::keep:
      prepared.usageError = keepProblem(directory, options.cnfHub(), prepared.keptCnf, shown);
      break;
  }
  // The letter case check runs only for sound options, so `usageError` and `refusal` are not both
  // filled.
  if (!prepared.usageError.empty()) return prepared;

  // Refused as the keyed run refuses them, but before anything at all is touched.
  try {
    refuseLetterCaseVariants(directory, importFileNames(options.hubName));
    if (options.configure != OptionAnswers::Configure::no) {
      refuseLetterCaseVariants(directory, configurationFileNames(options.cnfHub()));
    }
  } catch (const RunFailure& failure) {
    FailureContext context;
    context.hubName = options.hubName;
    context.cnfHubName = options.cnfHub();
    // Only the first sentence is kept, since `refusal` is a single text and sentencesFor may add a
    // hint after it.
    prepared.refusal = shown.outside(sentencesFor(failure, context).front());
  }
  return prepared;
}

}  // namespace quillset
