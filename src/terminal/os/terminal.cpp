/*
 * Switches a terminal to raw mode and back, keeping its state in signalShared, where the signal
 * handlers can reach it too. The constructor saves the settings and installs the handlers,
 * enterRawMode changes a copy of those settings, and restore or the destructor puts the saved ones
 * back. Since that state is process-wide, two Terminal objects cannot be used side by side.
 */
#include "terminal/os/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "terminal/os/terminal_signals.h"
#include "terminal/os/write_all.h"

namespace quillset {

namespace {

SignalShared& shared = signalShared;

}  // namespace

Terminal::Terminal(int modes, int display) {
  SignalsHeld held;
  shared.modes = modes;
  shared.display = display;
  shared.raw = 0;
  shared.resumed = 0;
  shared.resized = 0;
  shared.farewellLength[0] = 0;
  shared.farewellLength[1] = 0;
  shared.lastLinesLength[0] = 0;
  shared.lastLinesLength[1] = 0;
  // Without saved settings there is nothing to return to, so armed is not set here, and
  // enterRawMode and the destructor do nothing unless it is.
  if (::tcgetattr(modes, &shared.saved) != 0) return;
  int wake[2];
  // Non-blocking, so that the loop in takeEvents that empties the pipe ends instead of waiting for
  // more.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    shared.wakeRead = wake[0];
    shared.wakeWrite = wake[1];
  }
  installSignalHandlers();
  shared.armed = 1;
}

Terminal::~Terminal() {
  if (!shared.armed) return;
  restoreNow();
  SignalsHeld held;
  removeSignalHandlers();
  if (shared.wakeRead >= 0) ::close(shared.wakeRead);
  if (shared.wakeWrite >= 0) ::close(shared.wakeWrite);
  shared.wakeRead = -1;
  shared.wakeWrite = -1;
  shared.armed = 0;
}

bool Terminal::enterRawMode(bool keepSignalKeys) {
  if (!shared.armed) return false;
  termios raw = shared.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // With ISIG left on, Ctrl-C still raises SIGINT; with it off, it arrives as byte 3.
  if (!keepSignalKeys) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  // A read waits for at least one byte, with no timeout, then returns what is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  SignalsHeld held;
  if (::tcsetattr(shared.modes, TCSANOW, &raw) != 0) return false;
  shared.raw = 1;
  return true;
}

void Terminal::setFarewell(std::string_view bytes) {
  if (bytes.size() > farewellCapacity) bytes = bytes.substr(0, farewellCapacity);
  // The copy goes to the buffer not in use, and the index flips only once it is complete: with 0
  // active, buffer 1 is filled and then becomes active. A signal in between still finds the old
  // farewell whole.
  int spare = 1 - shared.activeFarewell;
  std::memcpy(shared.farewell[spare], bytes.data(), bytes.size());
  shared.farewellLength[spare] = static_cast<sig_atomic_t>(bytes.size());
  shared.activeFarewell = spare;
}

void Terminal::setLastLines(std::string_view bytes) {
  quillset::setLastLines(bytes);
}

void Terminal::restore(std::string_view farewell) {
  SignalsHeld held;
  // Clearing raw below makes a second call do nothing, so the farewell is written once.
  if (!shared.raw) return;
  if (shared.display >= 0) writeAll(shared.display, farewell);
  shared.raw = 0;
  ::tcsetattr(shared.modes, TCSANOW, &shared.saved);
}

bool Terminal::write(std::string_view bytes) {
  shared.writing = 1;
  bool written = writeAll(shared.display, bytes);
  shared.writing = 0;
  return written;
}

bool Terminal::restored() const {
  return shared.raw == 0;
}

int Terminal::wakeDescriptor() const {
  return shared.wakeRead;
}

TerminalEvents Terminal::takeEvents() {
  TerminalEvents events;
  if (shared.wakeRead >= 0) {
    char drain[64];
    while (::read(shared.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  events.resumed = shared.resumed != 0;
  events.resized = shared.resized != 0;
  shared.resumed = 0;
  shared.resized = 0;
  return events;
}

}  // namespace quillset
