#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillset {

// " and 12 more" after the first `shown` of `total`; empty when all are shown.
std::string andMore(std::size_t total, std::size_t shown);

// "a, b, c and 12 more": the first `mostShown` items, so a line stays a line however many
// there are.
std::string cappedList(const std::vector<std::string>& items, std::size_t mostShown);

// "2", "2 and 11", "2, 5 and 11": every item, as a sentence names them.
std::string spokenList(const std::vector<std::string>& items);

// "#2, #4, #7 and 12 more": conference numbers so.
std::string cappedNumberList(const std::vector<std::int32_t>& numbers, std::size_t mostShown);

}  // namespace quillset
