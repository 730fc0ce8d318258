/*
 * Keeps the signal handlers installed for the object's lifetime, with the descriptor and lines in
 * the process-wide signalShared, so only one object should exist at a time.
 */
#include "terminal/os/signal_last_lines.h"

#include "terminal/os/terminal_signals.h"

namespace quillset {

SignalLastLines::SignalLastLines(int descriptor) {
  SignalsHeld held;
  signalShared.lastLinesDescriptor = descriptor;
  setLastLines({});
  installSignalHandlers();
}

SignalLastLines::~SignalLastLines() {
  SignalsHeld held;
  setLastLines({});
  signalShared.lastLinesDescriptor = 2;
  removeSignalHandlers();
}

void SignalLastLines::set(std::string_view bytes) {
  setLastLines(bytes);
}

}  // namespace quillset
