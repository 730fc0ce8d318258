#include "terminal/os/signal_last_lines.h"

#include "terminal/os/terminal_signals.h"

namespace quillset {

SignalLastLines::SignalLastLines() {
  SignalsHeld held;
  setLastLines({});
  installSignalHandlers();
}

SignalLastLines::~SignalLastLines() {
  SignalsHeld held;
  setLastLines({});
  removeSignalHandlers();
}

void SignalLastLines::set(std::string_view bytes) {
  setLastLines(bytes);
}

}  // namespace quillset
