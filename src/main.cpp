#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "check/report_command.h"
#include "command_line/command_line.h"
#include "files/file_system.h"
#include "files/run_lock.h"
#include "files/standard_streams.h"
#include "run/after_screen_lines.h"
#include "run/command_to_type.h"
#include "run/directory_option.h"
#include "run/option_run.h"
#include "run/program.h"
#include "run/restore.h"
#include "terminal/front_end_factory.h"
#include "terminal/os/locale_code_page.h"
#include "terminal/os/signal_last_lines.h"

namespace {

// What only writes to standard output: the help text and the version.
int show(std::string_view text) {
  std::cout << text << std::flush;
  return std::cout ? 0 : 1;
}

int run(const quillset::CommandLine& commandLine, const quillset::RunOptions& options,
        const quillset::BbsDirectory& directory, const quillset::TerminalText& terminalText) {
  quillset::RunLock lock = quillset::RunLock::take(directory.path(), std::cerr);
  if (lock.state() == quillset::RunLock::State::takenByAnotherRun ||
      lock.state() == quillset::RunLock::State::refused) {
    return 1;
  }
  // Only under the lock is a temporary known to be no live run's.
  if (lock.state() == quillset::RunLock::State::held) directory.removeStaleTemporaries();

  auto frontEnd = quillset::openFrontEnd(std::cerr);
  if (!frontEnd) return 1;
  quillset::TextScreen screen(frontEnd->startRow(), frontEnd->startColumn());
  frontEnd->attach(screen);

  // Below the last screen when standard error is the terminal it was drawn on; a cause goes
  // to a log too, a summary elsewhere only when asked for, so a pipe run's output stays as it
  // was.
  const bool belowTheScreen = quillset::standardErrorIsTheDisplay();
  const bool summaryWanted = belowTheScreen || commandLine.summary;
  using Which = quillset::AfterScreenLines::Which;
  const Which which = summaryWanted ? Which::all : Which::causes;

  quillset::AfterScreenLines afterScreen;
  afterScreen.setTerminalText(terminalText);
  if (summaryWanted) {
    afterScreen.setSignalListener([&frontEnd, belowTheScreen](std::string_view lines) {
      frontEnd->keepForSignal(lines, belowTheScreen);
    });
  }
  int status = quillset::runProgram(screen, frontEnd->keys(), directory,
                                    quillset::Settings::fromEnvironment(), options, afterScreen);
  // A final screen that never reached a redirected standard output is a failed run.
  bool shown = frontEnd->finish();
  if (belowTheScreen) {
    afterScreen.writeBelow(screen, std::cerr, which);
  } else {
    afterScreen.writeTo(std::cerr, which);
  }
  if (!shown && status == 0) return 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (!quillset::openClosedStandardStreams()) return 1;
  quillset::makeWriteSignalsErrors();
  const quillset::TextEncoding encoding = quillset::localeTextEncoding();
  const quillset::GlyphMode glyphs =
      quillset::localeUsesCp437() ? quillset::GlyphMode::cp437 : quillset::GlyphMode::utf8;
  const quillset::TerminalText terminalText{encoding, glyphs};
  const quillset::ParsedCommandLine parsed =
      quillset::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), encoding);
  if (!parsed.error.empty()) {
    std::cerr << "quillset: " << parsed.error << '\n' << quillset::usageText << '\n';
    return 2;
  }
  const quillset::CommandLine& commandLine = parsed.commandLine;
  if (commandLine.directory) {
    if (std::optional<std::string> problem = quillset::directoryProblem(*commandLine.directory)) {
      std::cerr << "quillset: " << *problem << '\n';
      return 2;
    }
  }
  const quillset::BbsDirectory directory(commandLine.directory.value_or("."));
  using Action = quillset::CommandLine::Action;
  switch (commandLine.action) {
    case Action::help:
      return show(quillset::helpText);
    case Action::version:
      return show("quillset 1.0\n");
    case Action::report: {
      // The reports write nothing, so they take no lock.
      return quillset::runReport(commandLine.report, directory, glyphs, std::cout, std::cerr,
                                 encoding);
    }
    case Action::restore:
      return quillset::restoreConferenceFile(
          directory, commandLine.restoreName, std::cout, std::cerr,
          quillset::CommandToType(commandLine.directory), encoding);
    case Action::run:
      break;
  }
  quillset::RunOptions options = commandLine.run;
  options.command = quillset::CommandToType(commandLine.directory);
  if (options.answers) {
    // No terminal to give back; a signal that ends the run leaves its summary where the
    // summary goes.
    quillset::SignalLastLines lastLines(STDOUT_FILENO);
    return quillset::runWithOptions(
        directory, quillset::Settings::fromEnvironment(), options, std::cout, std::cerr,
        [&lastLines](std::string_view lines) { lastLines.set(lines); }, terminalText);
  }
  return run(commandLine, options, directory, terminalText);
}
