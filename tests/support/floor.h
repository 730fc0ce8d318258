#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillset::test {

// The least work each whole run must do, written as plainly as possible: QuillSet is measured
// against it.

// The search: the hub list's names and ids, then for every entry one pass over SFMCONF.DAT in
// large reads, testing each record's 40-byte name field. Writes the CONF= lines, as the .cnf
// file holds them, to `output` and returns how many there are.
std::size_t floorSearch(const std::filesystem::path& directory, std::string_view hubListName,
                        const std::filesystem::path& output);

// The review: SFMCONF.DAT copied to `backup` and flushed to disk, then one buffered pass over
// it. Returns the number of whole records.
std::size_t floorReview(const std::filesystem::path& directory,
                        const std::filesystem::path& backup);

// The CONF= lines of a .cnf file, each with its CR LF.
std::string confLines(std::string_view cnfText);

}  // namespace quillset::test
