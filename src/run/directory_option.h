#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillset {

// -C DIR: what is wrong with DIR ("-C 'DIR': not a directory"); nullopt when the run can work
// there.
std::optional<std::string> directoryProblem(const std::string& directory);

// The program as the sysop types it again, for the commands a run prints (--restore, --check,
// the refresh of a .cnf): with the same -C DIR it was given, quoted for a shell where DIR
// needs it, so the command acts on the same BBS wherever it is typed.
std::string commandToType(const std::optional<std::string>& directory);

// An option and its value as the sysop types them in such a command ("--check RIVULET",
// "--hub 'MY HUB'"): the value one word for a shell, and joined by "=" where it begins with a
// dash, which would otherwise be read as an option.
std::string optionToType(std::string_view option, std::string_view value);

}  // namespace quillset
