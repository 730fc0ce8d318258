#pragma once

#include <optional>

#include "cnf/cnf_file.h"
#include "conferences/conference_file.h"
#include "conferences/hub_list.h"

namespace quillset {

// The run's files by their fixed numbers: 1 SFMCONF.DAT, 2 the work copy TOLVANE.ADD,
// 3 the .cnf file, 4 the hub list under its own name.
struct FileTable {
  std::optional<ConferenceFile> conferences;
  std::optional<HubListFile> workCopy;
  std::optional<CnfFile> cnf;
  std::optional<HubListFile> hubList;

  // Closing a number that is not open does nothing.
  void close(int number);
  void closeAll();
};

}  // namespace quillset
