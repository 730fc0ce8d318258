#pragma once

#include <array>
#include <cstddef>
#include <string>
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

// The longest name a file of the directory may have, in bytes.
inline constexpr std::size_t longestFileName = 255;

// Temporaries carry this prefix, then the process id and a dash, then the name they stand in
// for, so that a later run can recognise and remove what a killed run left behind.
inline constexpr std::string_view temporaryPrefix = ".quillset-tmp-";
// The most digits a process id has: the kernel's ceiling for pid_max is 4194304.
inline constexpr std::size_t longestProcessIdDigits = 7;

// "<hub>.cnf".
std::string cnfNameFor(std::string_view hubName);
// The name the earlier "<hub>.cnf" is kept under, from its name as spelled on disk.
std::string keptCnfNameFor(std::string_view cnfName);
// How a kept configuration file's name ends: ".cnf.bak".
std::string keptCnfEnding();

// "<hub>.cnf" has more bytes than a file name may have, so the run cannot create it.
bool cnfNameTooLong(std::string_view hubName);
// Some name the run makes beside "<hub>.cnf" (the kept ".bak", and a temporary for either
// under any process id) has more bytes than a file name may have.
bool cnfCompanionNameTooLong(std::string_view hubName);

}  // namespace quillset
