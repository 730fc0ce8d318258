#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/report_command.h"
#include "run/run_options.h"
#include "text/printable.h"

namespace quillset {

// What the sysop asked for with the program's arguments.
struct CommandLine {
  enum class Action { run, help, version, report, restore };
  Action action = Action::run;
  ReportRequest report;  // what --check, --list or --backups asks for
  RunOptions run;        // how a run goes
  // The run's summary goes to standard error even when that is not the run's terminal.
  bool summary = false;
  // The backup --restore names, in capitals; empty: the newest that differs from SFMCONF.DAT.
  std::string restoreName;
  // -C DIR: every mode works in DIR as if started there.
  std::optional<std::string> directory;
};

// The arguments read as most command-line tools read them: `--name=value` or `--name value`, `--`
// alone ending the options, no abbreviations. `error` is empty when the arguments make sense; else
// it says what is wrong, with every argument shown printable.
struct ParsedCommandLine {
  CommandLine commandLine;
  std::string error;
};

// `encoding`: how the terminal the error goes to takes bytes, for escaping the arguments.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   TextEncoding encoding = TextEncoding::utf8);

// The usage that follows every usage error, and the whole --help text.
extern const std::string_view usageText;
extern const std::string_view helpText;

}  // namespace quillset
