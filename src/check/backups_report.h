#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "check/report_text.h"
#include "files/file_system.h"

namespace quillset {

// SFMCONF.DAT or one of its backups as --backups shows it.
struct StoredState {
  enum class Kind { missing, records, notAFile, unreadable };
  std::string name;
  Kind kind = Kind::missing;
  std::uint64_t length = 0;
  std::int64_t modified = 0;  // seconds since 1970, UTC
  std::string comparison;     // how it stands to SFMCONF.DAT; empty for SFMCONF.DAT itself
  std::string link;           // another name it is known by; empty when none
  std::string reason;         // why it cannot be read
};

// SFMCONF.DAT, SFMCONF.TLV and SFMCONF.T01 to SFMCONF.T03, in that order; reads only.
std::vector<StoredState> readStoredStates(const BbsDirectory& directory);

// How `other` stands to `current`: "the same", "2 records fewer, otherwise the same",
// "1 record more, otherwise the same" or "differs from record 4 on".
std::string comparedTo(const std::string& current, const std::string& other);

std::string formatStoredStates(const std::vector<StoredState>& states, ReportFormat format);

// The report: exit status 0, or 1 when a file cannot be read.
int runBackups(const BbsDirectory& directory, ReportFormat format, std::ostream& out,
               std::ostream& errors);

}  // namespace quillset
