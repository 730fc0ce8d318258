#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "run/command_to_type.h"

namespace quillset {

// What a run knows besides the failure itself, for saying what went wrong in the sysop's words.
struct FailureContext {
  std::string hubName;     // the hub list's name as typed; empty before it is asked
  std::string cnfHubName;  // the hub named for the configuration file; empty before it is asked
  // Why the hub list could not be copied to the run's work copy, when it could not.
  std::optional<RunFailure> hubListCopy;
  // Where the reading of the hub list stopped: its line (from 1) and byte offset.
  std::optional<std::uint64_t> hubListLine;
  std::optional<std::uint64_t> hubListOffset;
  bool hubListLinesEndInLfAlone = false;
  // The program as the sysop types it, for the commands the sentences give.
  CommandToType command{};
  // The first line that ends in LF alone in a list of CR LF lines.
  std::optional<std::uint64_t> hubListLoneLfLine;
  // SFMCONF.DAT's length when the run ended, when known.
  std::optional<std::uint64_t> conferenceFileLength;
  // The failure is a restore's, which moves SFMCONF.DAT and the backups and makes none.
  bool restoring = false;
};

// A few sentences for below the last screen: the failure as the sysop knows the files,
// by the names typed and seen in the directory (never a temporary's), and for any failure of
// a hub list the line that ends in LF alone among CR LF lines, if any, and the way to its
// details.
std::vector<std::string> sentencesFor(const RunFailure& failure, const FailureContext& context);

}  // namespace quillset
