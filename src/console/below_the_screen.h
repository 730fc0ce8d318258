#pragma once

#include <string>

#include "console/text_screen.h"

namespace quillset {

// The first fresh row below every row the screen uses and below its cursor: where lines
// written after the run stand apart from the screen.
int firstRowBelowTheScreen(const TextScreen& screen);

// The bytes that take a terminal's cursor, in its usual modes, from where the screen left it
// to that row.
std::string moveBelowTheScreen(const TextScreen& screen);

}  // namespace quillset
