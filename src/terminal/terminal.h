#pragma once

#include <optional>
#include <string_view>

#include "terminal/key_decoder.h"

namespace quillset {

struct TerminalSize {
  int rows;
  int columns;
};

// The terminal's size, or nullopt when the terminal does not know it.
std::optional<TerminalSize> terminalSize(int descriptor);

// The emulated screen's 25 rows as a window onto the terminal: its top row is the shell's
// cursor row, unless fewer than 25 rows remain from there down; then it is the bottom 25
// rows. On 24 rows or fewer it starts at the top and loses what does not fit.
int windowTopFor(int terminalRows, int cursorRow);
// After a resize the window stays where it was, moved up as far as a shorter terminal needs.
int windowTopAfterResize(int windowTop, int terminalRows);

// Whether the locale of this process (LC_ALL, LC_CTYPE, LANG) uses code page 437.
bool localeUsesCp437();
// Whether TERM names the Linux console, which sets its cursor shape its own way.
bool onLinuxConsole();

// Writes all of `bytes`, retrying short and interrupted writes; false when the terminal is
// gone.
bool writeAll(int descriptor, std::string_view bytes);

// Asks the terminal `questions` (whose answers `decoder` keeps), then where its cursor is,
// together with its device attributes (which every terminal answers, and after all else, so
// their arrival ends the wait early). Keys typed meanwhile go into `decoder`. nullopt when
// no position came within `timeoutMs`.
std::optional<CursorReport> askCursorPosition(int replies, int display, KeyDecoder& decoder,
                                              int timeoutMs, std::string_view questions = {});

struct TerminalEvents {
  bool resumed = false;  // continued after a stop: modes and screen need setting again
  bool resized = false;
};

// The terminal's modes for the program's whole run, and their restoration on every way out:
// normal end, std::terminate, exit(), every signal whose default action ends the process
// (restore, then die of the signal; after SIGHUP nothing more is written), the program's own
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
  // Writes `farewell` and restores the saved modes; once only.
  void restore(std::string_view farewell);
  bool restored() const;

  // Becomes readable when a signal event is waiting.
  int wakeDescriptor() const;
  TerminalEvents takeEvents();
};

}  // namespace quillset
