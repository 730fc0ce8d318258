#pragma once

#include <ostream>
#include <string>

#include "console/key_source.h"
#include "console/text_screen.h"
#include "platform/file_system.h"

namespace quillset {

struct Settings {
  std::string supportDialUp1 = "(555) 010-4477";
  std::string supportDialUp2 = "(555) 010-4478";

  // QUILLSET_DIALUP1 and QUILLSET_DIALUP2 override the defaults.
  static Settings fromEnvironment();
};

// The whole run, from the first hub-name question to the closing screen, the error screen or
// the break. `diagnostics`, when given, receives one line naming the cause of a failure.
// Returns the exit status, which is 0 for every end of the run.
int runProgram(TextScreen& screen, KeySource& keys, const BbsDirectory& directory,
               const Settings& settings, std::ostream* diagnostics);

}  // namespace quillset
