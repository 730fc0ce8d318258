#pragma once

#include <filesystem>
#include <string_view>

namespace e2e {

// A new, empty directory under the system's temporary directory, named `prefix-XXXXXX`.
std::filesystem::path makeTemporaryDirectory(std::string_view prefix);

}  // namespace e2e
