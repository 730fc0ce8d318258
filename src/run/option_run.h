#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/terminal_text.h"
#include "files/file_system.h"
#include "run/run_options.h"
#include "run/settings.h"

namespace quillset {

// A whole run whose answers are options: it reads no key and draws no screen. Usage errors are
// found before anything is touched (exit status 2); then, under the lock, the same checks again
// and the run. The summary goes to `out`, the cause of a failure to `errors`. Exit status 0
// when the run ended as the closing screen or N would end it, 1 as the error screen would.
// A relative --configure FILE is taken in the BBS's directory.
// `signalListener`, when given, is kept told of the summary as it stands (AfterScreenLines'
// signal listener), for what a signal that ends the run leaves on `out`. `shown` is how the
// locale's terminal takes the lines' text.
int runWithOptions(const BbsDirectory& directory, const Settings& settings,
                   const RunOptions& options, std::ostream& out, std::ostream& errors,
                   const std::function<void(std::string_view)>& signalListener = {},
                   const TerminalText& shown = {});

}  // namespace quillset
