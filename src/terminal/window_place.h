#pragma once

namespace quillset {

// The smallest terminal the program runs in: 80 columns and this many rows, the emulated
// screen's status row then out of view.
inline constexpr int fewestTerminalRows = 24;

// The emulated screen's 25 rows as a window onto the terminal: its top row is the shell's
// cursor row, unless fewer than 25 rows remain from there down; then it is the bottom 25
// rows. On 24 rows or fewer it starts at the top and loses what does not fit.
int windowTopFor(int terminalRows, int cursorRow);
// After a resize the window stays where it was, moved up as far as a shorter terminal needs.
int windowTopAfterResize(int windowTop, int terminalRows);

}  // namespace quillset
