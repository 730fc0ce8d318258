#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace quillset {

constexpr std::size_t farewellCapacity = 256;
// The run's last lines, hub names and all; longer lines are cut, never overrun.
constexpr std::size_t lastLinesCapacity = 4096;

// Everything the signal handlers touch. Plain data written before the handlers are armed,
// or flags of sig_atomic_t.
struct SignalShared {
  int modes = -1;
  int display = -1;
  termios saved{};
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t raw = 0;      // the terminal is in our modes and needs restoring
  volatile sig_atomic_t writing = 0;  // a write to the display is under way
  // Two farewell buffers: the main flow fills the one not in use, then switches.
  char farewell[2][farewellCapacity]{};
  volatile sig_atomic_t farewellLength[2] = {0, 0};
  volatile sig_atomic_t activeFarewell = 0;
  // What a signal that ends the run writes after the farewell, to `lastLinesDescriptor`
  // (standard error, or standard output for a run whose summary goes there): the run's
  // summary as it stands. Two buffers, as for the farewell.
  int lastLinesDescriptor = 2;
  char lastLines[2][lastLinesCapacity]{};
  volatile sig_atomic_t lastLinesLength[2] = {0, 0};
  volatile sig_atomic_t activeLastLines = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t resized = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
};

extern SignalShared signalShared;

// Async-signal-safe: puts the saved modes back and writes the prepared farewell, as much of
// it as the terminal takes at once or within a short wait. Also after a hangup: a hangup sent
// by kill, or by a shell that exits, leaves a terminal that still shows what it is sent.
void restoreNow();

// Async-signal-safe: writes the prepared last lines to their descriptor, once, as much as it
// takes at once or within a short wait.
void sayLastLines();
// Prepares them (the main flow; the handler sees the old bytes or the new, never a mix).
void setLastLines(std::string_view bytes);

// The handlers for every way out, and the std::terminate and exit() hooks; a signal ignored
// when the program started stays ignored.
void installSignalHandlers();
// Puts back the handlers that were there before.
void removeSignalHandlers();

// Keeps the handlers off while the main flow changes what they rely on.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace quillset
