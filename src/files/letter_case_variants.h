#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_system.h"

namespace quillset {

// Two entries that differ only in letter case, such as RIVULET.cnf and rivulet.CNF, both answer
// to one name of the BBS. Whichever of them the program took, the other would go on looking
// like the file the sysop meant: it could be kept, replaced or appended to in the wrong place.
// So a run that meets one refuses before it touches anything, and names every spelling.
struct LetterCaseVariants {
  std::string name;                  // as the program spells it
  std::vector<std::string> entries;  // every entry that answers to it, in byte order
};

// The first of `names` that two or more entries of the directory answer to; nullopt when each
// names at most one entry. Names that name no file are passed over. Raises RunFailure when the
// directory cannot be listed.
std::optional<LetterCaseVariants> findLetterCaseVariants(const BbsDirectory& directory,
                                                         std::span<const std::string> names);

// The names that hold a state of the conferences: SFMCONF.DAT and its backups, which a restore
// works on.
std::vector<std::string> conferenceStateNames();
// The names an import works on: those and the hub list it copies.
std::vector<std::string> importFileNames(std::string_view hubName);
// The names the configuration works on: the hub list read again and its .cnf.
std::vector<std::string> configurationFileNames(std::string_view cnfHubName);

// "RIVULET.cnf and rivulet.CNF": the spellings as a cause line names them, control bytes
// escaped.
std::string spellingsText(const LetterCaseVariants& variants);

// Raises RunFailure (condition letterCaseVariants, the spellings as its cause) for the first of
// `names` that two entries answer to.
void refuseLetterCaseVariants(const BbsDirectory& directory, std::span<const std::string> names);

}  // namespace quillset
