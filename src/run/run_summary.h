#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conferences/review.h"
#include "run/after_screen_lines.h"

namespace quillset {

// What a run that ended without a failure changed, for the lines below its last screen.
struct RunSummary {
  std::string hubName;  // the hub list imported, as typed
  std::int32_t firstAdded = 0;
  std::int32_t added = 0;
  // The entries a --new-only run passed over; nullopt for a run that offered every entry.
  std::optional<std::vector<PassedOver>> passedOver;
  // Where SFMCONF.DAT as the run found it is kept; nullopt when there was no SFMCONF.DAT.
  std::optional<std::string> backupName;
  // The .cnf written, nullopt when the sysop declined it; its CONF= lines; the earlier .cnf
  // kept beside it, if any.
  std::optional<std::string> cnfName;
  std::int64_t confLines = 0;
  std::optional<std::string> keptCnfName;
};

void addSummary(const RunSummary& summary, AfterScreenLines& lines);

}  // namespace quillset
