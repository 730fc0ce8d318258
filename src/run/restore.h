#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "run/command_to_type.h"
#include "text/printable.h"

namespace quillset {

// Puts an earlier state back as SFMCONF.DAT: the backup `name` (SFMCONF.TLV or SFMCONF.T01 to
// SFMCONF.T03), or with an empty name the newest of them that differs from SFMCONF.DAT. The
// current SFMCONF.DAT becomes the newest backup, the others following in order without the
// one restored, so a restore can itself be restored and no state is kept twice. Takes the
// directory's run lock and asks nothing.
// Then names every <hub>.cnf whose CONF= lines no longer fit, with the command that refreshes
// it. Says what it did on `out`, why it did nothing on `errors`; returns the exit status (0
// done, 1 nothing restored). `command` is the program as the sysop types it for this directory
// (with its -C DIR), for the commands the lines give; `encoding` the terminal's, for escaping
// the outside text in them.
int restoreConferenceFile(const BbsDirectory& directory, std::string_view name, std::ostream& out,
                          std::ostream& errors, const CommandToType& command = CommandToType(),
                          TextEncoding encoding = TextEncoding::utf8);

}  // namespace quillset
