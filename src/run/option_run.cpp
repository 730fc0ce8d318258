#include "run/option_run.h"

#include "console/key_source.h"
#include "console/text_screen.h"
#include "failure/run_failure.h"
#include "files/run_lock.h"
#include "run/after_screen_lines.h"
#include "run/option_answers.h"
#include "run/program.h"

namespace quillset {

namespace {

// The keyboard of a run without one: no key is ever waiting, and a wait for one (which the
// prepared answers rule out) ends the run as input that ran out would.
class NoKeys : public KeySource {
 public:
  std::optional<Key> nextKey() override { return std::nullopt; }
  Key awaitKey() override { throw KeySourceExhausted{}; }
  void discardKeys() override {}
  void pause() override {}
  bool interactive() const override { return false; }
};

// Nine answers are a few hundred bytes; a longer file is refused by its lines all the same.
constexpr std::size_t answersFileLimit = 64 * 1024;

}  // namespace

int runWithOptions(const BbsDirectory& directory, const Settings& settings,
                   const RunOptions& options, std::ostream& out, std::ostream& errors,
                   const std::function<void(std::string_view)>& signalListener,
                   const TerminalText& shown) {
  const OptionAnswers& given = *options.answers;
  std::optional<std::string> answersFile;
  std::string answersFileError;
  if (given.configure == OptionAnswers::Configure::file) {
    const std::string& file = given.answersFile;
    try {
      answersFile = readFileAt(file.starts_with('/') ? file : directory.path() + "/" + file,
                               answersFileLimit);
    } catch (const RunFailure& failure) {
      answersFileError = failure.cause().empty() ? failure.message() : failure.cause();
    }
  }
  PreparedAnswers before =
      prepareAnswers(given, options.newOnly, directory, answersFile, answersFileError, shown);
  if (!before.usageError.empty()) {
    errors << "quillset: " << before.usageError << '\n';
    return 2;
  }
  if (!before.refusal.empty()) {
    errors << "quillset: " << before.refusal << '\n';
    return 1;
  }

  RunLock lock = RunLock::take(directory.path(), errors);
  if (lock.state() == RunLock::State::takenByAnotherRun ||
      lock.state() == RunLock::State::refused) {
    return 1;
  }
  // What was judged must still hold now that no other run can change it.
  PreparedAnswers answers =
      prepareAnswers(given, options.newOnly, directory, answersFile, answersFileError, shown);
  if (answers.unread && answers.unread != before.unread) {
    // Nothing is known to have changed: the second look itself failed, and says where.
    errors << "quillset: " << shown.outside(answers.unread->name)
           << " cannot be read again under the lock (" << shown.outside(answers.unread->step)
           << ": " << shown.outside(answers.unread->cause) << "); nothing was changed\n";
    return 1;
  }
  if (answers.fingerprint != before.fingerprint || !answers.usageError.empty() ||
      !answers.refusal.empty()) {
    errors << "quillset: " << shown.outside(given.hubName)
           << " or SFMCONF.DAT changed while the run was starting; nothing was changed\n";
    return 1;
  }
  if (lock.state() == RunLock::State::held) directory.removeStaleTemporaries();

  TextScreen screen(1, 1);
  NoKeys keys;
  AfterScreenLines lines;
  lines.setTerminalText(shown);
  if (signalListener) lines.setSignalListener(signalListener);
  runProgram(screen, keys, directory, settings, options, lines, &answers);
  // Every line of the summary, those after a failure included, and the causes apart.
  bool written = lines.writeTo(out, AfterScreenLines::Which::summaries);
  lines.writeTo(errors, AfterScreenLines::Which::causes);
  if (!written) {
    // What the run did stays done; a cron log must not show an exit status and nothing else.
    errors << "quillset: the summary could not be written; "
           << options.command.with("--backups")
                  .in("'{}' shows what SFMCONF.DAT and its backups hold now",
                      "to see what SFMCONF.DAT and its backups hold now, run: {}")
           << '\n';
  }
  // Only a failure leaves a cause: the run ended as the error screen would.
  if (lines.holds(AfterScreenLines::Which::causes) || !written) return 1;
  return 0;
}

}  // namespace quillset
