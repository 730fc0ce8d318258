#include "run/restore.h"

#include <new>
#include <optional>
#include <string>

#include "cnf/cnf_writer.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "conferences/record_layout.h"
#include "failure/run_failure.h"
#include "files/backup_generations.h"
#include "files/bbs_file_names.h"
#include "files/letter_case_variants.h"
#include "files/run_lock.h"
#include "run/failure_sentences.h"
#include "text/counts.h"
#include "text/letter_case.h"
#include "text/printable.h"

namespace quillset {

namespace {

// Why nothing is restored, in a sentence.
struct Refusal {
  std::string reason;
};

std::uint64_t lengthOf(const BbsDirectory& directory, std::string_view name) {
  return directory.openForReading(name).size();
}

// SFMCONF.DAT is replaced by a rename: under any other name it would keep its current state.
void refuseAnUnsafeConferenceFile(const BbsDirectory& directory) {
  std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(conferenceFileName);
  if (!facts) return;
  if (!facts->linkTarget.empty()) {
    throw Refusal{facts->entry + " is a symbolic link to " + facts->linkTarget +
                  "; restore the file it points to instead"};
  }
  if (directory.kindOf(facts->entry) != BbsDirectory::EntryKind::regularFile) {
    throw Refusal{facts->entry + " is not a regular file"};
  }
  if (facts->hardLinks > 1) {
    throw Refusal{facts->entry + " has " + std::to_string(facts->hardLinks - 1) +
                  " other hard link(s), which a restore would leave with the current state"};
  }
}

// The backup a restore without a name takes: the newest that differs from SFMCONF.DAT. A
// symbolic link at a backup name holds no state of its own and is passed over.
std::string newestDifferent(const BbsDirectory& directory, bool conferenceFileExists) {
  bool anyBackup = false;
  for (std::string_view name : everyBackupName) {
    std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(name);
    if (!facts || !facts->linkTarget.empty()) continue;
    anyBackup = true;
    // Never compared past: a backup that cannot be compared is the one to look at.
    if (!facts->regularFile) return std::string(name);
    if (!conferenceFileExists || !sameContent(directory, conferenceFileName, name)) {
      return std::string(name);
    }
  }
  if (!anyBackup) throw Refusal{"there is no backup of SFMCONF.DAT to restore"};
  throw Refusal{"every backup holds what SFMCONF.DAT holds, so there is nothing to restore"};
}

// Every <hub>.cnf of the directory whose hub list is there and whose CONF= lines are not those
// the search gives on SFMCONF.DAT now, with the command that writes them afresh. Nothing is
// rewritten: the sysop's hand edits stay until the sysop asks. A .cnf or a list that cannot be
// read is passed over: there is nothing true to say of it.
void nameStaleCnfFiles(const BbsDirectory& directory, const CommandToType& command,
                       TextEncoding encoding, std::ostream& out) {
  for (const std::string& entry : directory.entryNames()) {
    if (entry.size() <= cnfExtension.size() || entry.starts_with(temporaryPrefix) ||
        !sameIgnoringCase(std::string_view(entry).substr(entry.size() - cnfExtension.size()),
                          cnfExtension)) {
      continue;
    }
    const std::string hub = entry.substr(0, entry.size() - cnfExtension.size());
    try {
      if (directory.kindOf(hub) != BbsDirectory::EntryKind::regularFile ||
          directory.kindOf(entry) != BbsDirectory::EntryKind::regularFile) {
        continue;
      }
      FileHandle cnf = directory.openForReading(entry);
      std::string bytes(cnf.size(), '\0');
      bytes.resize(cnf.read(bytes.data(), bytes.size()));
      HubListFile list = openHubList(directory, hub);
      std::vector<std::string> searched = searchedConfLines(
          list, [&] { return openConferenceFile(directory, conferenceFileName, false); });
      if (searched == confLinesOf(bytes)) continue;
      out << printable(entry, encoding)
          << ": its CONF= lines are not those of the restored SFMCONF.DAT; "
          << command.with("--hub", printable(hub, encoding))
                 .with("--accept", "none")
                 .with("--configure", "keep")
                 .in("'{}' writes them afresh", "to write them afresh, run: {}")
          << '\n';
    } catch (const RunFailure&) {
      // Unreadable, or a list the search would fail on: passed over.
    }
  }
}

int restore(const BbsDirectory& directory, std::string_view requested, const CommandToType& command,
            TextEncoding encoding, std::ostream& out) {
  refuseAnUnsafeConferenceFile(directory);
  std::optional<std::string> current = directory.resolve(conferenceFileName);
  // Which of two spellings the BBS takes for its file is not the restore's to guess, any more
  // than the run's: a restore through one would leave the other looking like the current state.
  if (std::optional<LetterCaseVariants> variants =
          findLetterCaseVariants(directory, conferenceStateNames())) {
    throw Refusal{spellingsText(*variants) +
                  " are one name in different letter case, so the restore cannot tell which is " +
                  variants->name + "; neither is touched: rename or remove the one that is not"};
  }
  const std::string source =
      requested.empty() ? newestDifferent(directory, current.has_value()) : std::string(requested);
  std::optional<BbsDirectory::EntryFacts> facts = directory.factsOf(source);
  if (!facts) throw Refusal{"there is no " + source};
  if (!facts->linkTarget.empty()) {
    throw Refusal{facts->entry + " is a symbolic link to " + facts->linkTarget +
                  ", not a backup of its own"};
  }
  if (!facts->regularFile) throw Refusal{source + " is not a regular file"};
  std::uint64_t sourceLength = lengthOf(directory, source);
  if (sourceLength % recordSize != 0) {
    throw Refusal{source + " is not whole 128-byte records (" +
                  recordCount(sourceLength, recordSize) +
                  "); name an older backup to restore that one"};
  }
  if (current && sameContent(directory, *current, source)) {
    out << "SFMCONF.DAT already holds what " << source << " holds; nothing changed\n";
    return 0;
  }
  if (std::optional<BbsDirectory::EntryFacts> backup = directory.factsOf(backupName);
      backup && backup->linkTarget.empty() && !backup->regularFile) {
    throw Refusal{backup->entry + " is not a regular file, so SFMCONF.DAT cannot be kept in it"};
  }

  PutBack putBack = putGenerationBack(directory, current.value_or(std::string(conferenceFileName)),
                                      facts->entry, everyBackupName);
  std::string was;
  if (putBack.hadCurrent) {
    was = "was " + recordCount(putBack.keptLength - putBack.appendedMeanwhile, recordSize) +
          ", now kept as SFMCONF.TLV";
    if (putBack.appendedMeanwhile > 0) {
      was += " with the " + recordCount(putBack.appendedMeanwhile, recordSize) +
             " another program appended to it meanwhile";
    }
    if (putBack.olderMovedUp) was += "; the older backups moved up one";
    if (putBack.leftInPlace) {
      was += "; " + printable(*putBack.leftInPlace, encoding) +
             " is not a file: left where it is, and the older backups stop below it";
    }
  } else {
    was = "there was no SFMCONF.DAT";
  }
  out << "SFMCONF.DAT: " << recordCount(sourceLength, recordSize) << " restored from " << source
      << " (" << was << ")\n";
  try {
    nameStaleCnfFiles(directory, command, encoding, out);
  } catch (const RunFailure&) {
    // A directory that cannot be listed now costs only these lines; the restore is done.
  }
  return 0;
}

}  // namespace

int restoreConferenceFile(const BbsDirectory& directory, std::string_view name, std::ostream& out,
                          std::ostream& errors, const CommandToType& command,
                          TextEncoding encoding) {
  RunLock lock = RunLock::take(directory.path(), errors);
  if (lock.state() == RunLock::State::takenByAnotherRun ||
      lock.state() == RunLock::State::refused) {
    errors << "quillset: nothing restored\n";
    return 1;
  }
  try {
    // Only under the lock is a temporary known to be no live run's.
    if (lock.state() == RunLock::State::held) directory.removeStaleTemporaries();
    int status = restore(directory, name, command, encoding, out);
    out.flush();
    if (!out) {
      // Whatever was restored stays restored; the sysop must not take the silence for it.
      errors << "quillset: the restore's report could not be written; "
             << command.with("--backups")
                    .in("'{}' shows what SFMCONF.DAT and its backups hold now",
                        "to see what SFMCONF.DAT and its backups hold now, run: {}")
             << '\n';
      return 1;
    }
    return status;
  } catch (const Refusal& refusal) {
    // Every refusal can hold outside text (a link's target, the name asked for): escaped once,
    // here, by the locale's rule.
    errors << "quillset: nothing restored: " << printable(refusal.reason, encoding) << '\n';
  } catch (const RunFailure& failure) {
    FailureContext context;
    context.command = command;
    context.restoring = true;
    for (const std::string& sentence : sentencesFor(failure, context)) {
      errors << "quillset: nothing restored: " << printable(sentence, encoding) << '\n';
    }
  } catch (const std::bad_alloc&) {
    errors << "quillset: nothing restored: out of memory\n";
  }
  return 1;
}

}  // namespace quillset
