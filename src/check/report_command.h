#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "files/file_system.h"

namespace quillset {

// True when the arguments ask for one of the reports (--check HUB, --list) instead of a run.
bool asksForReport(const std::vector<std::string>& arguments);

// Prints the report asked for; writes nothing to the directory and takes no lock. Returns the
// exit status: 0 and 1 as each report defines them, 2 for a usage error or a report that
// cannot be made.
int runReport(const std::vector<std::string>& arguments, const BbsDirectory& directory,
              GlyphMode mode, std::ostream& out, std::ostream& errors);

}  // namespace quillset
