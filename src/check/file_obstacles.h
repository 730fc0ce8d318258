#pragma once

#include <string>
#include <vector>

#include "files/file_system.h"

namespace quillset {

// What in the directory stops a file step the run takes, each worded as one of the check's
// problems: a file it must read that this user may not, a file it replaces, removes or
// rewrites that the file system keeps as it is, a name it makes beside the .cnf that is too
// long. `conferenceFileTaken` says the run gets as far as backing up SFMCONF.DAT.
std::vector<std::string> fileObstacles(const BbsDirectory& directory, const std::string& hubName,
                                       bool conferenceFileTaken);

}  // namespace quillset
