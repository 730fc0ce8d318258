/*
 * Answers a request for a report instead of a run: a check of one hub list, a listing of the
 * conference file, or the backups. runReport picks the report and turns a failure that escapes it
 * into exit status 2, while a hub list that cannot be opened or a conference file that cannot be
 * read becomes a finding of the report itself. The check fills one HubCheck step by step, and
 * later steps read what earlier ones stored, so their order matters. The listing prints record by
 * record as it reads.
 */
#include "check/report_command.h"

#include <new>

#include "check/backups_report.h"
#include "check/check_report.h"
#include "check/conference_listing.h"
#include "check/file_obstacles.h"
#include "check/hub_check.h"
#include "failure/run_failure.h"
#include "files/bbs_file_names.h"
#include "files/run_lock.h"

namespace quillset {

namespace {

// Kept apart from 1, which a finished report returns for a problem it found, so a caller can tell
// a bad verdict from no verdict.
constexpr int statusNoReport = 2;

std::string reasonOf(const RunFailure& failure) {
  return failure.cause().empty() ? failure.message() : failure.cause();
}

// Goes from the name to the type to the opening, and the first test that fails decides the kind. A
// state that passes them all keeps its default kind, and runCheck reads the list only if that is
// found.
HubListState findHubList(const BbsDirectory& directory, const std::string& hubName) {
  using Kind = HubListState::Kind;
  HubListState state;
  if (!BbsDirectory::namesAFile(hubName)) {
    state.kind = Kind::notAName;
    return state;
  }
  switch (directory.kindOf(hubName)) {
    case BbsDirectory::EntryKind::none:
      state.kind = Kind::noSuchFile;
      return state;
    case BbsDirectory::EntryKind::directory:
      state.kind = Kind::directory;
      return state;
    case BbsDirectory::EntryKind::other:
      state.kind = Kind::notAFile;
      return state;
    case BbsDirectory::EntryKind::regularFile:
      break;
  }
  // Resolved names are compared, not spellings, so a request for tolvane.add is recognised when
  // the file on disk is TOLVANE.ADD.
  if (directory.resolve(hubName) == directory.resolve(workCopyName)) {
    state.kind = Kind::isTheWorkCopy;
    return state;
  }
  try {
    // Opened only to learn whether it can be; runCheck hands the name to a reader of its own.
    directory.openForReading(hubName);
  } catch (const RunFailure& failure) {
    state.kind = Kind::unreadable;
    state.reason = reasonOf(failure);
  }
  return state;
}

// Here records means no more than a regular file: matchConferenceFile may still change it to
// unreadable once it tries to open or read the file.
ConferenceFileState::Kind conferenceFileKind(BbsDirectory::EntryKind kind) {
  using Kind = ConferenceFileState::Kind;
  switch (kind) {
    case BbsDirectory::EntryKind::none:
      return Kind::missing;
    case BbsDirectory::EntryKind::directory:
      return Kind::directory;
    case BbsDirectory::EntryKind::other:
      return Kind::notAFile;
    case BbsDirectory::EntryKind::regularFile:
      break;
  }
  return Kind::records;
}

// Reads SFMCONF.DAT once, numbering the offers and finding what the BBS already carries.
ConferenceFileState matchConferenceFile(const BbsDirectory& directory, HubListReading& reading,
                                        bool newOnly) {
  ConferenceFileState state;
  state.kind = conferenceFileKind(directory.kindOf(conferenceFileName));
  // A name that leads nowhere (a dangling link) is no missing file: the run fails to open it.
  if (state.kind == ConferenceFileState::Kind::missing && directory.exists(conferenceFileName)) {
    state.kind = ConferenceFileState::Kind::records;
  }
  if (state.kind != ConferenceFileState::Kind::records) {
    matchConferences(reading, state, nullptr, newOnly);
    return state;
  }
  try {
    FileHandle handle = directory.openForReading(conferenceFileName);
    // Must be stored before countOverflows is asked, and taken before the handle is moved away.
    state.length = handle.size();
    ConferenceFile file(std::move(handle), false);
    // With too many records to count, the null pointer keeps the file from being read at all.
    matchConferences(reading, state, state.countOverflows() ? nullptr : &file, newOnly);
  } catch (const RunFailure& failure) {
    state.kind = ConferenceFileState::Kind::unreadable;
    state.reason = reasonOf(failure);
  }
  return state;
}

// Files the run removes or replaces: a directory in the place of one ends the run. Each is
// removed or replaced by its name, a link at it included, so only a directory itself stands in
// the way; the .cnf is written through a link at it, so a link to a directory does too.
std::vector<std::string> blockedFiles(const BbsDirectory& directory, const HubCheck& check) {
  std::vector<std::string> blocked;
  auto block = [&](const std::string& name, bool throughLinks) {
    bool directoryThere = throughLinks
                              ? directory.kindOf(name) == BbsDirectory::EntryKind::directory
                              : directory.isDirectoryEntry(name);
    // Reports the spelling found on disk, such as sfmconf.tlv, and falls back to the name asked
    // for.
    if (directoryThere) blocked.push_back(directory.resolve(name).value_or(name));
  };
  block(std::string(workCopyName), false);
  // Needs check.conferences filled in already: with no conference file, a directory at the
  // backup's name does not count as blocking.
  if (check.conferences.kind != ConferenceFileState::Kind::missing) {
    block(std::string(backupName), false);
  }
  if (BbsDirectory::namesAFile(check.hubName) && !cnfNameTooLong(check.hubName)) {
    block(cnfNameFor(check.hubName), true);
  }
  return blocked;
}

int runCheck(const ReportRequest& request, const BbsDirectory& directory, GlyphMode mode,
             std::ostream& out, std::ostream& errors) {
  HubCheck check;
  check.hubName = request.hubName;
  check.list = findHubList(directory, request.hubName);
  // Streamed as the run reads it, never held whole.
  if (check.list.kind == HubListState::Kind::found) {
    check.reading = readHubListForCheck(FileListBytes(directory, request.hubName), request.newOnly);
  }
  // Works on the offers in check.reading, so it must follow the reading of the list. If the list
  // was not found, it gets a default-constructed reading.
  check.conferences = matchConferenceFile(directory, check.reading, request.newOnly);
  check.blockedFiles = blockedFiles(directory, check);
  // Being a regular file is not enough: one that the run would refuse does not count as taken.
  const bool conferenceFileTaken = check.conferences.kind == ConferenceFileState::Kind::records &&
                                   !check.conferences.refusedByRun();
  check.fileObstacles = fileObstacles(directory, check.hubName, conferenceFileTaken);
  check.directoryNotWritable = directory.whyNotWritable().value_or("");
  check.lockRefusal = RunLock::whyARunWouldBeRefused(directory.path());
  // Asked only when nothing refuses the lock itself, so the two refusals are never reported
  // together.
  check.lockHeld = check.lockRefusal.empty() && RunLock::heldByAnotherRun(directory.path());
  if (check.conferences.kind == ConferenceFileState::Kind::records) {
    // Opened for reading and writing, which a file marked append-only refuses as well.
    check.conferenceFileNotWritable =
        directory.whyNotWritable(conferenceFileName)
            .value_or(directory.whyUnchangeable(conferenceFileName).value_or(""));
  }

  // In TSV the output stream carries the table alone, and notes, refusals and problems go to the
  // error stream, so that a program can parse the output.
  if (request.format == ReportFormat::tsv) {
    out << formatCheckTsv(check, mode);
    for (const std::string& note : checkNotes(check)) errors << "quillset: note: " << note << '\n';
    if (!check.lockRefusal.empty()) {
      errors << "quillset: a run is refused: cannot lock this directory: " << check.lockRefusal
             << '\n';
    }
    if (check.lockHeld) errors << "quillset: a run is refused: " << anotherRunText << '\n';
    for (const std::string& problem : checkProblems(check, mode)) {
      errors << "quillset: " << problem << '\n';
    }
  } else {
    out << formatCheck(check, mode);
  }
  return check.fails() ? 1 : 0;
}

int runList(const ReportRequest& request, const BbsDirectory& directory, GlyphMode mode,
            std::ostream& out, std::ostream& errors) {
  using Kind = BbsDirectory::EntryKind;
  Kind kind = directory.kindOf(conferenceFileName);
  // A dangling link is no missing file: the run fails to open it, and so does the listing.
  if (kind == Kind::none && directory.exists(conferenceFileName)) kind = Kind::regularFile;
  // A missing file counts as zero records and not as a failure, hence the heading and status 0.
  if (kind == Kind::none) {
    out << listingHeading(0, request.format);
    if (request.format == ReportFormat::text) {
      out << "There is no SFMCONF.DAT: a run creates it empty.\n";
    }
    return 0;
  }
  if (kind != Kind::regularFile) {
    errors << "quillset: SFMCONF.DAT is "
           << (kind == Kind::directory ? "a directory" : "not a regular file")
           << ", not a conference file\n";
    return 1;
  }
  try {
    FileHandle handle = directory.openForReading(conferenceFileName);
    std::uint64_t length = handle.size();
    ConferenceFile file(std::move(handle), false);
    // Decided from the length, as numbering 2^31 records one by one would only wrap.
    if (std::string overflow = listingOverflow(length); !overflow.empty()) {
      out << listingHeading(length, request.format);
      if (request.format == ReportFormat::text) {
        out << "\n" << overflow << "\n";
      } else {
        errors << "quillset: SFMCONF.DAT: " << overflow << '\n';
      }
      return 1;
    }
    // The widths first, in a read of their own, so the listing never holds the file.
    ListingColumns columns;
    RecordBuffer buffer;
    if (request.format == ReportFormat::text) {
      // Measures through a second handle, so that file still stands at the first record for the
      // printing pass. TSV has no columns to align and skips this read.
      ConferenceFile measured(directory.openForReading(conferenceFileName), false);
      for (std::int32_t number = 1;; ++number) {
        const ConferenceRecord& record = measured.readRecord(buffer);
        // The end shows only once a read has been tried, so the test stands between reading a
        // record and using it.
        if (measured.atEnd()) break;
        columns.fit(ListedConference::fromRecord(record, number));
      }
    }
    out << listingHeading(length, request.format, columns);
    for (std::int32_t number = 1;; ++number) {
      const ConferenceRecord& record = file.readRecord(buffer);
      if (file.atEnd()) break;
      out << listingRow(ListedConference::fromRecord(record, number), request.format, mode,
                        columns);
    }
    // The whole records are listed by now, and only the bytes left over decide the status. For 643
    // bytes, 5 * 128 = 640 are listed and the tail of 3 gives status 1.
    std::string tail = listingTail(length);
    if (tail.empty()) return 0;
    if (request.format == ReportFormat::text) {
      out << "\n" << tail << "\n";
    } else {
      errors << "quillset: SFMCONF.DAT: " << tail << '\n';
    }
    return 1;
  } catch (const RunFailure& failure) {
    // Rows printed before a failed read stay in the output; this message and status 1 tell that
    // the listing is incomplete.
    errors << "quillset: SFMCONF.DAT cannot be read: " << reasonOf(failure) << '\n';
    return 1;
  }
}

}  // namespace

int runReport(const ReportRequest& request, const BbsDirectory& directory, GlyphMode mode,
              std::ostream& out, std::ostream& errors, TextEncoding encoding) {
  int status = 0;
  try {
    switch (request.report) {
      case ReportRequest::Report::check:
        status = runCheck(request, directory, mode, out, errors);
        break;
      case ReportRequest::Report::list:
        status = runList(request, directory, mode, out, errors);
        break;
      case ReportRequest::Report::backups:
        status = runBackups(directory, request.format, out, errors, encoding);
        break;
    }
  } catch (const RunFailure& failure) {
    // A name that only the directory's listing could match, and it cannot be listed.
    errors << "quillset: no report: " << failure.place() << ": " << reasonOf(failure) << '\n';
    return statusNoReport;
  } catch (const std::bad_alloc&) {
    errors << "quillset: out of memory\n";
    return statusNoReport;
  }
  // Buffered output may fail only here, on a full disk for example, so the stream is tested after
  // the flush. A failure replaces the report's own status with 2.
  out.flush();
  if (!out) {
    errors << "quillset: the report could not be written\n";
    return statusNoReport;
  }
  return status;
}

}  // namespace quillset
