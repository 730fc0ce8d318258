#pragma once

#include <array>
#include <string_view>

namespace quillset {

// The BBS's files this program reads and writes, spelled as the BBS spells them; the directory
// finds each under any letter case.
inline constexpr std::string_view conferenceFileName = "SFMCONF.DAT";
// The copy of SFMCONF.DAT made before the import changes it, and the older generations it
// pushes back, newest first.
inline constexpr std::string_view backupName = "SFMCONF.TLV";
inline constexpr std::array<std::string_view, 3> olderBackupNames = {"SFMCONF.T01", "SFMCONF.T02",
                                                                     "SFMCONF.T03"};
// The backup and its older generations together, newest first.
inline constexpr std::array<std::string_view, 4> everyBackupName = {
    backupName, olderBackupNames[0], olderBackupNames[1], olderBackupNames[2]};
// The import's copy of the hub list, which it reads instead of the list itself.
inline constexpr std::string_view workCopyName = "TOLVANE.ADD";
// The mail program's configuration file is the hub's name with this ending.
inline constexpr std::string_view cnfExtension = ".cnf";
// The earlier configuration file is kept under its own name with this ending added.
inline constexpr std::string_view cnfBackupExtension = ".bak";

}  // namespace quillset
