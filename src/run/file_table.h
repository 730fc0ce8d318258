#pragma once

#include <optional>

#include "cnf/cnf_file.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"

namespace quillset {

// The run's open files, each empty while it is not open.
struct FileTable {
  std::optional<ConferenceFile> conferences;  // SFMCONF.DAT
  std::optional<HubListFile> workCopy;        // TOLVANE.ADD, the import's copy of the hub list
  std::optional<CnfFile> cnf;                 // <hub>.cnf
  std::optional<HubListFile> hubList;         // the hub list under its own name, for the search

  // SFMCONF.DAT, then the work copy; the first close that fails stops there.
  void closeImportFiles();
  // Every file, in the order above: all are closed, and the first failure is raised after.
  void closeAll();
};

}  // namespace quillset
