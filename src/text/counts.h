#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillset {

// "1 record", "3 records": a count with its noun, one or many.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);

// How the bytes after the last whole record are joined to the records: in a sentence, or in a
// report's narrow column.
enum class RestJoin { inSentence, inColumn };

// A file's length in records of `recordSize` bytes and the bytes after the last whole one:
// "33 records", "2 records and 5 bytes" (in a sentence), "2 records + 5 bytes" (in a column).
std::string recordCount(std::uint64_t length, std::size_t recordSize,
                        RestJoin join = RestJoin::inSentence);

}  // namespace quillset
