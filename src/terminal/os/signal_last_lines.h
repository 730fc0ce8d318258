#pragma once

#include <string_view>

namespace quillset {

// For a run without a terminal to give back: the handlers that write the run's last lines to
// standard error when a signal ends it, so a log says what the run had done. With a terminal,
// the Terminal's own handlers do the same after its farewell.
class SignalLastLines {
 public:
  // The lines go to `descriptor`: standard error, or standard output for a run whose summary
  // goes there.
  explicit SignalLastLines(int descriptor = 2);
  ~SignalLastLines();
  SignalLastLines(const SignalLastLines&) = delete;
  SignalLastLines& operator=(const SignalLastLines&) = delete;

  // Empty for nothing.
  void set(std::string_view bytes);
};

}  // namespace quillset
