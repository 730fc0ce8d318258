#pragma once

#include <cstdint>
#include <string>

namespace quillset {

// A number with its sign's place always taken: a blank before zero or a positive number, a
// minus sign before a negative one. The offers and the .cnf's CONF= lines print numbers so.
std::string signedNumber(std::int64_t value);

// "1,234,567": the long numbers of messages, grouped so a sysop reads them at a glance.
std::string withThousands(std::uint64_t value);

}  // namespace quillset
