#pragma once

#include <ostream>

#include "console/key_source.h"
#include "console/text_screen.h"
#include "files/file_system.h"
#include "run/settings.h"

namespace quillset {

// The whole run, from the first hub-name question to the closing screen, the error screen or
// the break. `diagnostics`, when given, receives one line naming the cause of a failure.
// Returns the exit status, which is 0 for every end of the run.
int runProgram(TextScreen& screen, KeySource& keys, const BbsDirectory& directory,
               const Settings& settings, std::ostream* diagnostics);

}  // namespace quillset
