#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/key_source.h"
#include "console/text_screen.h"
#include "terminal/front_end.h"
#include "terminal/os/signal_last_lines.h"

namespace quillset {

// Keys from redirected standard input: each byte is one key.
class PipeKeySource : public KeySource {
 public:
  explicit PipeKeySource(int descriptor) : descriptor_(descriptor) {}

  std::optional<Key> nextKey() override;
  Key awaitKey() override;
  void discardKeys() override;
  void pause() override;
  bool interactive() const override { return false; }

 private:
  // Reads what is there (waiting up to `timeoutMs`, -1 for ever); false at the end of input.
  bool fill(int timeoutMs);

  int descriptor_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

// The final screen as text: rows 1-25 without trailing blanks, each ended by "\n", trailing
// empty rows left out, every cell as its glyph. No control byte is ever written.
std::string screenAsText(const TextScreen& screen, GlyphMode mode);

// Standard input and output both redirected.
class PipeFrontEnd : public FrontEnd {
 public:
  PipeFrontEnd(int input, int output, GlyphMode glyphs = GlyphMode::utf8)
      : keys_(input), output_(output), glyphs_(glyphs) {}

  int startRow() const override { return 1; }
  int startColumn() const override { return 1; }
  KeySource& keys() override { return keys_; }
  void attach(TextScreen& screen) override { screen_ = &screen; }
  bool finish() override;
  // Arms the handlers only once there is something to say.
  void keepForSignal(std::string_view lines, bool belowTheScreen) override;

 private:
  PipeKeySource keys_;
  int output_;
  GlyphMode glyphs_;
  TextScreen* screen_ = nullptr;
  std::optional<SignalLastLines> lastLines_;
};

}  // namespace quillset
