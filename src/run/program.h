#pragma once

#include "console/key_source.h"
#include "console/text_screen.h"
#include "files/file_system.h"
#include "run/after_screen_lines.h"
#include "run/run_options.h"
#include "run/settings.h"

namespace quillset {

struct PreparedAnswers;

// The whole run, from the first hub-name question to the closing screen, the error screen or
// the break. `afterScreen` receives the lines for below the last screen: the cause of a
// failure, and the summary of what the run added however it ended; while the run goes, the
// summary a signal would leave is kept ready through its signal listener.
// Returns the exit status, which is 0 for every end of the run.
// With `answers`, the run takes every answer from them and never reads a key.
int runProgram(TextScreen& screen, KeySource& keys, const BbsDirectory& directory,
               const Settings& settings, const RunOptions& options, AfterScreenLines& afterScreen,
               const PreparedAnswers* answers = nullptr);

}  // namespace quillset
