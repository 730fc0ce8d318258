#pragma once

#include <string>
#include <string_view>

namespace quillset {

// Outside text (an argument, a typed name) as a message may show it: every control byte
// (0x00-0x1F, 0x7F) as an escape (`\e`, `\a`, `\t`, `\x01`), so no byte of it can move the
// cursor, set a title or ring a bell on the sysop's terminal. Other bytes stay as given.
std::string printable(std::string_view text);

}  // namespace quillset
