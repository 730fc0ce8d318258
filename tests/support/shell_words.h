#pragma once

#include <string>
#include <vector>

namespace quillset::test {

// The words /bin/sh makes of `typed`, a command line as a sysop pastes it at a prompt: what the
// program it starts would get as its arguments, the program's own name first.
std::vector<std::string> shellWords(const std::string& typed);

}  // namespace quillset::test
