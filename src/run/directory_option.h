#pragma once

#include <optional>
#include <string>

namespace quillset {

// -C DIR: what is wrong with DIR ("-C 'DIR': not a directory"); nullopt when the run can work
// there.
std::optional<std::string> directoryProblem(const std::string& directory);

}  // namespace quillset
