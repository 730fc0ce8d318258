#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "check/report_command.h"
#include "files/file_system.h"
#include "files/run_lock.h"
#include "files/standard_streams.h"
#include "run/program.h"
#include "terminal/front_end.h"
#include "terminal/locale_code_page.h"

namespace {

constexpr const char* usage =
    "usage: quillset [--help | --version | --check HUB | --list] [--format=tsv]";

constexpr const char* helpText =
    "usage: quillset [--help | --version | --check HUB | --list] [--format=tsv]\n"
    "\n"
    "Run QuillSet without arguments in the BBS's home directory. It imports a hub's\n"
    "conferences into SFMCONF.DAT (backed up first as SFMCONF.TLV) and writes the mail\n"
    "program's <hub>.cnf configuration file.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --check HUB\n"
    "             report what a run would offer from the hub list HUB, which of its\n"
    "             conferences SFMCONF.DAT already carries and where the list is\n"
    "             broken; changes nothing. Exit status 0: a run would end on the\n"
    "             closing screen, 1: on the error screen, 2: no check possible\n"
    "  --list     show SFMCONF.DAT's conferences as a table; exit status 1 for a\n"
    "             tail that is not a whole record or a file that cannot be read\n"
    "  --format=tsv\n"
    "             either report as tab-separated columns, for scripts\n"
    "\n"
    "See quillset(1) for the whole dialogue, the files and the settings.\n";

}  // namespace

int main(int argc, char** argv) {
  if (!quillset::openClosedStandardStreams()) return 1;
  quillset::makeWriteSignalsErrors();
  // The reports write nothing, so they take no lock.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (quillset::asksForReport(arguments)) {
    quillset::GlyphMode mode =
        quillset::localeUsesCp437() ? quillset::GlyphMode::cp437 : quillset::GlyphMode::utf8;
    return quillset::runReport(arguments, quillset::BbsDirectory("."), mode, std::cout, std::cerr);
  }
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::cout << helpText << std::flush;
      return std::cout ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::cout << "quillset 1.0\n" << std::flush;
      return std::cout ? 0 : 1;
    }
    std::cerr << "quillset: unexpected argument '" << argv[1] << "'\n" << usage << '\n';
    return 2;
  }

  quillset::BbsDirectory directory(".");
  quillset::RunLock lock = quillset::RunLock::take(directory.path(), std::cerr);
  if (lock.state() == quillset::RunLock::State::takenByAnotherRun) return 1;
  // Only under the lock is a temporary known to be no live run's.
  if (lock.state() == quillset::RunLock::State::held) directory.removeStaleTemporaries();

  auto frontEnd = quillset::openFrontEnd(std::cerr);
  if (!frontEnd) return 1;
  quillset::TextScreen screen(frontEnd->startRow(), frontEnd->startColumn());
  frontEnd->attach(screen);

  // A log gets the cause of a failure; on the terminal the error screen alone speaks.
  std::ostream* diagnostics = isatty(STDERR_FILENO) ? nullptr : &std::cerr;
  int status = quillset::runProgram(screen, frontEnd->keys(), directory,
                                    quillset::Settings::fromEnvironment(), diagnostics);
  // A final screen that never reached a redirected standard output is a failed run.
  if (!frontEnd->finish() && status == 0) return 1;
  return status;
}
