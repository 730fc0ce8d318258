#pragma once

#include <string_view>

namespace quillset {

struct TerminalEvents {
  bool resumed = false;  // continued after a stop: modes and screen need setting again
  bool resized = false;
};

// The terminal's modes for the program's whole run, and their restoration on every way out:
// normal end, std::terminate, exit(), every signal whose default action ends the process
// (restore, then die of the signal; a terminal that does not read gets only what it takes
// within a fraction of a second, so the signal is never held up), the program's own
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; not in the sanitizer build), SIGTSTP
// (restore, stop; raw again on continue). A signal ignored when the program started stays
// ignored.
// Signal handlers do only async-signal-safe work: the bytes they write are prepared
// beforehand with setFarewell. There is one per process.
class Terminal {
 public:
  // `modes` is the descriptor whose modes change; `display` receives the farewell bytes (-1:
  // nothing is ever written to the terminal).
  Terminal(int modes, int display);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Raw mode, taking effect at once so keys typed ahead stay: no echo, no line editing, no
  // signal keys (unless kept), no flow control, no CR translation, no output processing.
  bool enterRawMode(bool keepSignalKeys = false);
  // What a signal path writes before it gives the terminal back.
  void setFarewell(std::string_view bytes);
  // What a signal that ends the program writes to standard error after the farewell (the
  // run's summary so far); empty for nothing.
  void setLastLines(std::string_view bytes);
  // Writes to the display as writeAll does; a signal path that cuts it short knows.
  bool write(std::string_view bytes);
  // Writes `farewell` and restores the saved modes; once only.
  void restore(std::string_view farewell);
  bool restored() const;

  // Becomes readable when a signal event is waiting.
  int wakeDescriptor() const;
  TerminalEvents takeEvents();
};

}  // namespace quillset
