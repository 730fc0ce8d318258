#pragma once

// The files of a fault run and what the program shows at its ends, laid out by hand so that
// the checks do not lean on the code under test.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scenario_data.h"

namespace quillset::test {

// The records and hub lists are built by the one builder all tests share.

// The program's final screens as standard output shows them in pipe mode.
std::vector<std::string> errorScreenRows();
std::vector<std::string> closingScreenRows();
// The dial-up numbers the closing screen is run with.
inline constexpr const char* dialUp1 = "(555) 201-0001";
inline constexpr const char* dialUp2 = "(555) 201-0002";

std::vector<std::string> lines(std::string_view text);

bool validUtf8(std::string_view text);

}  // namespace quillset::test
