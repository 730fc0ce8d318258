#pragma once

#include "console/key_source.h"
#include "console/text_screen.h"
#include "files/file_system.h"
#include "run/after_screen_lines.h"
#include "run/run_options.h"
#include "run/settings.h"

namespace quillset {

// The whole run, from the first hub-name question to the closing screen, the error screen or
// the break. `afterScreen` receives the lines for below the last screen: the cause of a
// failure, or the summary of a run that ended on the closing screen or at a declined
// configuration.
// Returns the exit status, which is 0 for every end of the run.
int runProgram(TextScreen& screen, KeySource& keys, const BbsDirectory& directory,
               const Settings& settings, const RunOptions& options, AfterScreenLines& afterScreen);

}  // namespace quillset
