#include <unistd.h>

#include <cstring>
#include <iostream>

#include "platform/console.h"
#include "platform/file_system.h"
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
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::cout << helpText;
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::cout << "quillset 1.0\n";
      return 0;
    }
    std::cerr << "quillset: unexpected argument '" << argv[1] << "'\n" << usage << '\n';
    return 1;
  }

  auto console = quillset::openConsole(std::cerr);
  if (!console) return 1;
  quillset::TextScreen screen(console->startRow(), console->startColumn());
  console->attach(screen);

  // A log gets the cause of a failure; on the terminal the error screen alone speaks.
  std::ostream* diagnostics = isatty(STDERR_FILENO) ? nullptr : &std::cerr;
  int status = quillset::runProgram(screen, console->keys(), quillset::BbsDirectory("."),
                                    quillset::Settings::fromEnvironment(), diagnostics);
  console->finish();
  return status;
}
