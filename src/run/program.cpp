#include "run/program.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cnf/cnf_file.h"
#include "cnf/cnf_writer.h"
#include "cnf/kept_cnf.h"
#include "cnf/questionnaire.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"
#include "conferences/hub_list_bytes.h"
#include "conferences/review.h"
#include "console/input_ends.h"
#include "console/keyboard.h"
#include "failure/run_failure.h"
#include "files/backup_generations.h"
#include "files/bbs_file_names.h"
#include "files/letter_case_variants.h"
#include "run/failure_sentences.h"
#include "run/file_table.h"
#include "run/final_screens.h"
#include "run/option_answers.h"
#include "run/run_summary.h"

namespace quillset {

namespace {

constexpr std::string_view hubNamePrompt = "Please Enter Hub's Name (LANTERN, RIVULET, OAKSHADE) ";
constexpr std::string_view breakText = "*Break*";
constexpr std::string_view hitAnyKey = "Hit any key to return to system";

// Where the reading of a hub list stopped, as an editor shows it: line and byte offset.
void placeInHubList(const BbsDirectory& directory, const HubListFile& list,
                    FailureContext& context) {
  std::size_t used = list.bytesUsed();
  context.hubListOffset = used;
  try {
    FileListBytes bytes(directory, list.name());
    std::size_t line = lineAt(bytes, used);
    bool lfOnly = lfLineEndsOnly(bytes, used);
    context.hubListLine = line;
    context.hubListLinesEndInLfAlone = lfOnly;
    context.hubListLoneLfLine = firstLoneLfLine(bytes);
  } catch (const RunFailure&) {
    // The line then goes unsaid.
  }
}

// The state of one run, shared by its phases.
struct RunState {
  std::string importHubName;
  std::string cnfHubName;
  // SFMCONF.DAT as spelled on disk, found once: the search reads the file the import wrote.
  std::string conferenceEntry;
  ScanState scan;
  CnfAnswers answers;
  FileTable files;
  // For the summary: what the offers added and passed over, where the backup went, the .cnf.
  std::int32_t firstOffered = 0;
  std::int32_t added = 0;  // by the offers done with so far
  std::optional<NewOnlyOffers> newOnly;
  bool backupMade = false;
  // Something else than a file at a backup name, which the rotation left where it is.
  std::optional<std::string> backupLeftInPlace;
  bool conferenceFileCreated = false;
  std::optional<std::string> cnfName;
  std::int64_t confLines = 0;
  // The earlier .cnf and its kept copy while the new one is not yet whole.
  std::optional<RunSummary::UnfinishedCnf> unfinishedCnf;
  // What a run without a keyboard accepted though a conference has its tag.
  std::vector<TagWarning> tagWarnings;
  // The new .cnf took an earlier one's place, which is kept beside it.
  bool earlierCnfKept = false;
  // Why the hub list could not be copied, for telling the sysop why the work copy is missing.
  std::optional<RunFailure> hubListCopy;
};

class Run {
 public:
  Run(TextScreen& screen, KeySource& keys, const BbsDirectory& directory, const Settings& settings,
      const RunOptions& options, AfterScreenLines& afterScreen, const PreparedAnswers* answers)
      : screen_(screen),
        keyboard_(screen, keys),
        directory_(directory),
        settings_(settings),
        options_(options),
        afterScreen_(afterScreen),
        answers_(answers) {}

  int execute();

 private:
  void steps();
  void prepare();
  void importConferences();
  bool configure();
  void writeCnf();
  RunSummary summary(RunEnd end) const;
  void summarise(RunEnd end);
  void keepReadyForSignal();

  void trap(const RunFailure& failure);
  void breakSequence();
  void plainReport(const RunFailure& failure);
  void waitForAnyKey();
  void report(const RunFailure& failure);

  TextScreen& screen_;
  Keyboard keyboard_;
  const BbsDirectory& directory_;
  const Settings& settings_;
  const RunOptions& options_;
  AfterScreenLines& afterScreen_;
  // The answers of a run without a keyboard; null when the sysop types them.
  const PreparedAnswers* answers_;
  RunState state_;
};

int Run::execute() {
  keepReadyForSignal();
  RunEnd end = RunEnd::finished;
  try {
    try {
      steps();
    } catch (const RunFailure& failure) {
      end = RunEnd::error;
      trap(failure);
    } catch (const std::bad_alloc&) {
      end = RunEnd::error;
      trap(RunFailure(failure::outOfMemory, {Operation::running}));
    }
  } catch (const BreakKey&) {
    end = RunEnd::breakKey;
    breakSequence();
  } catch (const KeyPollInputEnded&) {
    end = RunEnd::keysRanOut;
    // Redirected input ran out at a key poll: a quiet end with every file closed.
    try {
      state_.files.closeAll();
    } catch (const RunFailure& failure) {
      plainReport(failure);
    }
  }
  // From here the run's own lines say what it did.
  afterScreen_.endOfSignalLines();
  summarise(end);
  return 0;
}

void Run::steps() {
  prepare();
  importConferences();
  if (!configure()) {
    endRun(state_.files);
    return;
  }
  writeCnf();
  screen_.setColour(colour::brightWhiteOnBlack);
  showClosingScreen(screen_, state_.files, settings_);
}

void Run::prepare() {
  // An old work copy must never be read again: if it cannot be removed and this run's copy does
  // not replace it, the run fails as for a missing work copy.
  bool oldCopyGone = directory_.removeFile(workCopyName);

  state_.importHubName = answers_ ? answers_->options.hubName : keyboard_.readLine(hubNamePrompt);
  keepReadyForSignal();
  // Nothing is copied, kept or moved while a name of the import stands for two entries.
  refuseLetterCaseVariants(directory_, importFileNames(state_.importHubName));

  bool workCopyMade = false;
  try {
    directory_.copyFile(state_.importHubName, workCopyName);
    workCopyMade = true;
  } catch (const RunFailure& failure) {
    // A hub list that cannot be copied shows when the work copy is opened.
    state_.hubListCopy = failure;
  }

  // The backup must be complete before SFMCONF.DAT may change. A file the import would refuse
  // is refused before it can replace the last good backup.
  std::optional<std::string> conferenceEntry = directory_.resolve(conferenceFileName);
  // A run that accepts nothing cannot change SFMCONF.DAT, so it spends no generation.
  const bool addsNothing = answers_ && answers_->options.accept == OptionAnswers::Accept::none;
  if (conferenceEntry) {
    refuseUnlessWholeRecords(directory_.openForReading(*conferenceEntry));
    if (!addsNothing) {
      state_.backupLeftInPlace =
          replaceBackupKeepingOlder(directory_, *conferenceEntry, backupName, olderBackupNames)
              .leftInPlace;
      state_.backupMade = true;
    }
  }

  state_.files.conferences = openConferenceFile(
      directory_, conferenceEntry.value_or(std::string(conferenceFileName)), true);
  state_.conferenceFileCreated = !conferenceEntry;
  state_.conferenceEntry = state_.files.conferences->name();
  keepReadyForSignal();
  if (!workCopyMade && !oldCopyGone) {
    throw RunFailure(failure::fileNotFound, {Operation::opening, std::string(workCopyName)},
                     "the old work copy could not be removed", Condition::oldWorkCopyKept);
  }
  state_.files.workCopy = openHubList(directory_, workCopyName);
  // Past the header to the first entry; the .cnf file takes its header from the hub list.
  readHubHeader(*state_.files.workCopy);
}

void Run::importConferences() {
  if (options_.newOnly) state_.newOnly.emplace();
  KeyedOffers keyed(screen_, keyboard_);
  std::optional<OptionOffers> fromOptions;
  if (answers_) fromOptions.emplace(answers_->options, answers_->found, state_.tagWarnings);
  OfferAnswers& offers = fromOptions ? static_cast<OfferAnswers&>(*fromOptions) : keyed;
  importHubConferences(state_.scan, *state_.files.conferences, *state_.files.workCopy, screen_,
                       offers, state_.newOnly ? &*state_.newOnly : nullptr, state_.firstOffered,
                       [this] {
                         state_.added = state_.scan.conferenceCounter - state_.firstOffered;
                         keepReadyForSignal();
                       });
  state_.files.closeImportFiles();
}

bool Run::configure() {
  if (answers_) {
    if (answers_->options.configure == OptionAnswers::Configure::no) return false;
    state_.cnfHubName = answers_->options.cnfHub();
  } else {
    if (!offerCnfFile(screen_, keyboard_)) return false;
    state_.cnfHubName = askCnfHubName(screen_, keyboard_);
  }
  refuseLetterCaseVariants(directory_, configurationFileNames(state_.cnfHubName));
  // What the lines say if the run ends before the new .cnf is whole: nothing of it changed.
  if (BbsDirectory::namesAFile(state_.cnfHubName)) {
    const std::string cnfName = cnfNameFor(state_.cnfHubName);
    state_.unfinishedCnf = {directory_.resolve(cnfName),
                            directory_.resolve(keptCnfNameFor(cnfName))};
  }
  openCnfFiles(directory_, state_.cnfHubName, state_.files.cnf, state_.files.hubList);
  keepReadyForSignal();
  drawQuestionBox(screen_);
  if (!answers_) {
    state_.answers = askCnfAnswers(screen_, keyboard_);
  } else if (answers_->cnfAnswers) {
    state_.answers = *answers_->cnfAnswers;
  }
  return true;
}

void Run::writeCnf() {
  FileTable& files = state_.files;
  const KeptCnf* kept = answers_ && answers_->keptCnf ? &*answers_->keptCnf : nullptr;
  HubHeader header;
  if (kept) {
    header = readHubHeader(*files.hubList);
    writeKeptLines(*files.cnf, kept->before, header);
  } else {
    writeCnfHeader(*files.cnf, *files.hubList, state_.answers);
  }
  state_.cnfName = files.cnf->name();
  state_.confLines = searchHubConferences(
      state_.scan, *files.hubList, *files.cnf, files.conferences,
      [this] { return openConferenceFile(directory_, state_.conferenceEntry, false); }, screen_);
  const bool keepsEarlier = files.cnf->keepsEarlier();
  if (kept) {
    writeKeptLines(*files.cnf, kept->after, header);
    closeCnfFiles(files.cnf, files.conferences, files.hubList);
  } else {
    writeCnfTrailer(files.cnf, files.conferences, files.hubList);
  }
  state_.unfinishedCnf.reset();
  state_.earlierCnfKept = keepsEarlier;
}

RunSummary Run::summary(RunEnd end) const {
  RunSummary summary;
  summary.end = end;
  summary.hubName = state_.importHubName;
  summary.firstAdded = state_.firstOffered;
  summary.added = state_.added;
  if (state_.newOnly) summary.passedOver = &state_.newOnly->passedOver;
  if (state_.backupMade) summary.backupName = std::string(backupName);
  summary.conferenceFileCreated = state_.conferenceFileCreated;
  summary.cnfName = state_.cnfName;
  summary.confLines = state_.confLines;
  summary.command = options_.command;
  summary.unfinishedCnf = state_.unfinishedCnf;
  summary.tagWarnings = &state_.tagWarnings;
  summary.backupLeftInPlace = state_.backupLeftInPlace;
  return summary;
}

void Run::summarise(RunEnd end) {
  RunSummary lines = summary(end);
  // The names as spelled on disk. A directory that cannot be listed now costs only that.
  try {
    if (state_.backupMade)
      lines.backupName = directory_.resolve(backupName).value_or(*lines.backupName);
    // Said only where this run kept it, never for a copy some earlier run left.
    if (state_.cnfName && state_.earlierCnfKept) {
      lines.keptCnfName = directory_.resolve(keptCnfNameFor(*state_.cnfName));
    }
  } catch (const RunFailure&) {
  }
  addSummary(lines, afterScreen_);
}

// A signal handler may only write what was made before it: the summary as it would stand,
// made again whenever what it says changes.
void Run::keepReadyForSignal() {
  if (!afterScreen_.wantsSignalLines()) return;
  afterScreen_.prepareForSignal(summaryLines(summary(RunEnd::signal), afterScreen_.terminalText()));
}

void Run::trap(const RunFailure& failure) {
  report(failure);
  try {
    showErrorScreen(screen_, state_.files);
  } catch (const RunFailure& second) {
    report(second);
    plainReport(second);
  }
}

void Run::report(const RunFailure& failure) {
  FailureContext context;
  context.hubName = state_.importHubName;
  context.cnfHubName = state_.cnfHubName;
  context.hubListCopy = state_.hubListCopy;
  context.command = options_.command;
  // The list the failure names; else the work copy, whose items are read without naming it.
  const std::optional<HubListFile>* named = &state_.files.workCopy;
  if (state_.files.hubList && failure.file() == state_.files.hubList->name()) {
    named = &state_.files.hubList;
  }
  if (*named) placeInHubList(directory_, **named, context);
  try {
    if (directory_.exists(conferenceFileName)) {
      context.conferenceFileLength = directory_.openForReading(conferenceFileName).size();
    }
  } catch (const RunFailure&) {
    // Its length then goes unsaid.
  }
  for (const std::string& sentence : sentencesFor(failure, context)) afterScreen_.add(sentence);
}

// A failure that cannot be trapped (one while the error screen is handled) stops the run with
// the failure's own message instead.
void Run::plainReport(const RunFailure& failure) {
  if (screen_.column() != 1) screen_.printLine();
  screen_.printText(failure.message() + " in " + failure.place());
  try {
    state_.files.closeAll();
  } catch (const RunFailure&) {
    // Closed what could be closed; nothing more to say.
  }
  waitForAnyKey();
}

void Run::breakSequence() {
  KeySource& keys = keyboard_.source();
  keys.discardKeys();
  screen_.printText(breakText);
  try {
    state_.files.closeAll();
  } catch (const RunFailure& failure) {
    report(failure);
    plainReport(failure);
    return;
  }
  waitForAnyKey();
}

void Run::waitForAnyKey() {
  KeySource& keys = keyboard_.source();
  if (keys.interactive()) {
    screen_.printLine();
    screen_.printText(hitAnyKey);
    keys.pause();
    keys.discardKeys();
    try {
      keyboard_.waitKey();
    } catch (const KeyPollInputEnded&) {
    } catch (const KeySourceExhausted&) {
    }
  }
  screen_.printLine();
}

}  // namespace

int runProgram(TextScreen& screen, KeySource& keys, const BbsDirectory& directory,
               const Settings& settings, const RunOptions& options, AfterScreenLines& afterScreen,
               const PreparedAnswers* answers) {
  Run run(screen, keys, directory, settings, options, afterScreen, answers);
  return run.execute();
}

}  // namespace quillset
