#pragma once

#include <filesystem>

namespace quillset::test {

// The marks a file system keeps on a file whatever its permissions say.
enum class FileMark { immutable, appendOnly };

// Puts the mark on the file at `path` (a root's right); false when it cannot, so that a test
// can skip instead of proving nothing.
bool markFile(const std::filesystem::path& path, FileMark mark);

// Takes both marks off every file of `directory`, so that it can be removed.
void unmarkFiles(const std::filesystem::path& directory);

}  // namespace quillset::test
