#pragma once

#include <string_view>

#include "console/key_source.h"
#include "console/text_screen.h"

namespace quillset {

// The program's front end: where the emulated screen is shown and keys come from, the
// terminal or redirected standard input and output.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Where the shell left the cursor, for the model's first print position.
  virtual int startRow() const = 0;
  virtual int startColumn() const = 0;

  virtual KeySource& keys() = 0;

  // From now on the front end shows this screen.
  virtual void attach(TextScreen& screen) = 0;

  // The run has ended: show the final screen and give the terminal back. False when the final
  // screen could not be written to a redirected standard output.
  virtual bool finish() = 0;

  // What a signal that ends the run writes to standard error: `lines` (empty for nothing),
  // below the last screen when standard error is the terminal the screen is drawn on.
  virtual void keepForSignal(std::string_view lines, bool belowTheScreen) = 0;
};

}  // namespace quillset
