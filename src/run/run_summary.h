#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conferences/review.h"
#include "run/after_screen_lines.h"
#include "run/command_to_type.h"

namespace quillset {

// How the run ended, for the words after what it added.
enum class RunEnd { finished, breakKey, keysRanOut, error, signal };

// An entry accepted without a keyboard whose tag a conference of SFMCONF.DAT, as the run found
// it, already has under another name: if the hub only renamed that one, the import doubled it.
struct TagWarning {
  std::int32_t number = 0;  // the accepted entry's
  std::string name;
  std::vector<StoredConference> taggedAlike;
};

// What a run changed, for the lines below its last screen, however it ended.
struct RunSummary {
  RunEnd end = RunEnd::finished;
  std::string hubName;  // the hub list imported, as typed; empty before it was asked
  std::int32_t firstAdded = 0;
  std::int32_t added = 0;
  // The entries a --new-only run passed over, the run's own list (the summary is made again
  // after every offer, so it is not copied); null for a run that offers every entry.
  const std::vector<PassedOver>* passedOver = nullptr;
  // Where SFMCONF.DAT as the run found it is kept; nullopt when no backup was made.
  std::optional<std::string> backupName;
  // An older backup name that holds something other than a file (a directory may hold the
  // sysop's own files): left where it is, the older backups stopping below it.
  std::optional<std::string> backupLeftInPlace;
  // The run made SFMCONF.DAT, as there was none before it.
  bool conferenceFileCreated = false;
  // The .cnf written, nullopt when the sysop declined it; its CONF= lines; the earlier .cnf
  // kept beside it, if any. Said only of a run that finished.
  std::optional<std::string> cnfName;
  std::int64_t confLines = 0;
  std::optional<std::string> keptCnfName;
  // A .cnf begun but not finished (the run ended before the new one was whole): the earlier
  // .cnf and its kept copy as found then, each nullopt where there was none. Both stay.
  struct UnfinishedCnf {
    std::optional<std::string> earlier;
    std::optional<std::string> kept;
  };
  std::optional<UnfinishedCnf> unfinishedCnf;
  // Said after what was added (only a run without a keyboard has them).
  const std::vector<TagWarning>* tagWarnings = nullptr;
  // How the sysop starts the program for this directory, for the commands the lines give
  // ("quillset -C /srv/bbs" where the run was told its directory).
  CommandToType command{};

  // SFMCONF.DAT is not as the run found it.
  bool changedConferenceFile() const { return added > 0 || conferenceFileCreated; }
};

// The summary's lines, each the text after "quillset: ", shown for the terminal: the names
// of conferences and tags as the reports show them, every other outside piece escaped.
std::vector<std::string> summaryLines(const RunSummary& summary, const TerminalText& shown);

// The same lines added to `lines` as the summary.
void addSummary(const RunSummary& summary, AfterScreenLines& lines);

}  // namespace quillset
