#pragma once

// What a running process is doing, read from /proc: so that a test waits for the state it
// needs instead of guessing how long the program takes to get there. A program under a
// user-mode emulator (a cross build under qemu) shows the emulator's calls, which are this
// machine's: qemu makes the program's writes and stops as they are, and its key wait a ppoll
// without a timeout, which waitingWithoutTimeout knows.

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace quillset::test {

// Whether the process is stopped by a signal (state T), so that a continue lands on a stop.
bool stopped(pid_t pid);

// For a state no output announces: checks `condition` every millisecond until it holds or
// `bound` passes.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound);

// Whether the process sits in its key wait (a poll of the terminal and of its signal pipe)
// without a timeout: no Escape pending, no pause running.
bool waitingWithoutTimeout(pid_t pid);
// Whether the process sits in a wait for its one input, a pipe, without a timeout: a run with
// piped keys that has taken every key sent so far.
bool waitingForPipedKeys(pid_t pid);
// Whether the process sits in a write that waits for its reader.
bool blockedInWrite(pid_t pid);

}  // namespace quillset::test
