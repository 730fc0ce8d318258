#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "check/report_text.h"
#include "files/file_system.h"
#include "text/printable.h"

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
  std::string sameBytesAs;    // a newer backup, another file, that holds the same bytes
  std::string reason;         // why it cannot be read
};

// SFMCONF.DAT, SFMCONF.TLV and SFMCONF.T01 to SFMCONF.T03, in that order; reads only.
std::vector<StoredState> readStoredStates(const BbsDirectory& directory);

// Hands out the next bytes of a file: up to `size` of them, fewer only at its end.
using BlockSource = std::function<std::size_t(char* into, std::size_t size)>;

inline constexpr std::size_t comparisonBlock = 64 * 1024;

// How the bytes of `other` stand to those of `current`: "the same", "2 records fewer, otherwise
// the same", "1 record more, otherwise the same" or "differs from record 4 on". Reads the two
// side by side a block at a time, so that no file is ever held whole, and stops at the first
// difference (when one ends first, it reads on to the longer one's end to count the rest).
std::string comparedTo(const BlockSource& current, const BlockSource& other,
                       std::size_t blockSize = comparisonBlock);

// `encoding` is the terminal's, for escaping what came from outside.
std::string formatStoredStates(const std::vector<StoredState>& states, ReportFormat format,
                               TextEncoding encoding = TextEncoding::utf8);

// The report: exit status 0, or 1 when a file cannot be read.
int runBackups(const BbsDirectory& directory, ReportFormat format, std::ostream& out,
               std::ostream& errors, TextEncoding encoding = TextEncoding::utf8);

}  // namespace quillset
