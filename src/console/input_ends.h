#pragma once

namespace quillset {

// Ctrl+C at a line input: the run ends through the break sequence, outside the error trap.
struct BreakKey {};

// Redirected input ran out at a key poll: the run ends silently with files closed.
struct KeyPollInputEnded {};

}  // namespace quillset
