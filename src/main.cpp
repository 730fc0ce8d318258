#include <unistd.h>

#include <cstring>
#include <iostream>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "platform/standard_streams.h"
#include "run/program.h"

namespace {

constexpr const char* usage = "usage: quillset [--help | --version]";

constexpr const char* helpText =
    "usage: quillset [--help | --version]\n"
    "\n"
    "Run QuillSet without arguments in the BBS's home directory. It imports a hub's\n"
    "conferences into SFMCONF.DAT (backed up first as SFMCONF.TLV) and writes the mail\n"
    "program's <hub>.cnf configuration file.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See quillset(1) for the whole dialogue, the files and the settings.\n";

}  // namespace

int main(int argc, char** argv) {
  if (!quillset::openClosedStandardStreams()) return 1;
  quillset::makeWriteSignalsErrors();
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
    return 1;
  }

  quillset::BbsDirectory directory(".");
  quillset::RunLock lock = quillset::RunLock::take(directory.path(), std::cerr);
  if (lock.state() == quillset::RunLock::State::takenByAnotherRun) return 1;
  // Only under the lock is a temporary known to be no live run's.
  if (lock.state() == quillset::RunLock::State::held) directory.removeStaleTemporaries();

  auto console = quillset::openConsole(std::cerr);
  if (!console) return 1;
  quillset::TextScreen screen(console->startRow(), console->startColumn());
  console->attach(screen);

  // A log gets the cause of a failure; on the terminal the error screen alone speaks.
  std::ostream* diagnostics = isatty(STDERR_FILENO) ? nullptr : &std::cerr;
  int status = quillset::runProgram(screen, console->keys(), directory,
                                    quillset::Settings::fromEnvironment(), diagnostics);
  // A final screen that never reached a redirected standard output is a failed run.
  if (!console->finish() && status == 0) return 1;
  return status;
}
