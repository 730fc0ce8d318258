#pragma once

// The one maker of temporary directories for tests, fault tests and benchmark tools.

#include <filesystem>
#include <string_view>

namespace quillset::test {

// A new, empty directory `prefix-XXXXXX` under `parent` (the system's temporary directory by
// default); the caller removes it.
std::filesystem::path makeTemporaryDirectory(
    std::string_view prefix,
    const std::filesystem::path& parent = std::filesystem::temp_directory_path());

}  // namespace quillset::test
