#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "check/report_command.h"
#include "command_line/command_line.h"
#include "files/file_system.h"
#include "files/run_lock.h"
#include "files/standard_streams.h"
#include "run/after_screen_lines.h"
#include "run/program.h"
#include "run/restore.h"
#include "terminal/front_end.h"
#include "terminal/terminal.h"

namespace {

// What only writes to standard output: the help text and the version.
int show(std::string_view text) {
  std::cout << text << std::flush;
  return std::cout ? 0 : 1;
}

// Whether standard error is the very terminal the screen was drawn on.
bool errorsGoBelowTheScreen() {
  struct stat output {};
  struct stat errors {};
  return ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1 &&
         ::fstat(STDOUT_FILENO, &output) == 0 && ::fstat(STDERR_FILENO, &errors) == 0 &&
         output.st_rdev == errors.st_rdev;
}

int run() {
  quillset::BbsDirectory directory(".");
  quillset::RunLock lock = quillset::RunLock::take(directory.path(), std::cerr);
  if (lock.state() == quillset::RunLock::State::takenByAnotherRun) return 1;
  // Only under the lock is a temporary known to be no live run's.
  if (lock.state() == quillset::RunLock::State::held) directory.removeStaleTemporaries();

  auto frontEnd = quillset::openFrontEnd(std::cerr);
  if (!frontEnd) return 1;
  quillset::TextScreen screen(frontEnd->startRow(), frontEnd->startColumn());
  frontEnd->attach(screen);

  quillset::AfterScreenLines afterScreen;
  int status = quillset::runProgram(screen, frontEnd->keys(), directory,
                                    quillset::Settings::fromEnvironment(), afterScreen);
  // A final screen that never reached a redirected standard output is a failed run.
  bool shown = frontEnd->finish();
  if (!afterScreen.empty()) {
    if (errorsGoBelowTheScreen()) {
      afterScreen.writeBelow(screen, std::cerr);
    } else {
      afterScreen.writeTo(std::cerr);
    }
  }
  if (!shown && status == 0) return 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (!quillset::openClosedStandardStreams()) return 1;
  quillset::makeWriteSignalsErrors();
  const quillset::ParsedCommandLine parsed =
      quillset::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "quillset: " << parsed.error << '\n' << quillset::usageLine << '\n';
    return 2;
  }
  using Action = quillset::CommandLine::Action;
  switch (parsed.commandLine.action) {
    case Action::help:
      return show(quillset::helpText);
    case Action::version:
      return show("quillset 1.0\n");
    case Action::report: {
      // The reports write nothing, so they take no lock.
      quillset::GlyphMode mode =
          quillset::localeUsesCp437() ? quillset::GlyphMode::cp437 : quillset::GlyphMode::utf8;
      return quillset::runReport(parsed.commandLine.report, quillset::BbsDirectory("."), mode,
                                 std::cout, std::cerr);
    }
    case Action::restore:
      return quillset::restoreConferenceFile(quillset::BbsDirectory("."),
                                             parsed.commandLine.restoreName, std::cout, std::cerr);
    case Action::run:
      break;
  }
  return run();
}
