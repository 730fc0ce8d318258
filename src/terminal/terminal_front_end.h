#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/key_source.h"
#include "console/text_screen.h"
#include "terminal/front_end.h"
#include "terminal/os/terminal.h"
#include "terminal/os/terminal_size.h"
#include "terminal/pipe_front_end.h"
#include "terminal/protocol/key_decoder.h"
#include "terminal/protocol/renderer.h"
#include "terminal/window_place.h"

namespace quillset {

// The front end when standard input, standard output or both are a terminal: the screen is
// painted through the renderer when the output is the terminal (else the final screen is
// written as text), keys are decoded from the terminal when the input is one (else each
// byte of the input is a key).
class TerminalFrontEnd final : public FrontEnd, private ScreenObserver {
 public:
  struct Setup {
    int input = 0;
    int output = 1;
    bool keysFromTerminal = true;
    bool displayOnTerminal = true;
    int modes = 0;     // the terminal whose modes change
    int replies = -1;  // where the terminal answers the start-up query; -1: not asked
    bool ownsReplies = false;
    int answerWaitMs = 500;
    TerminalSize size{TextScreen::rows, TextScreen::columns};
    GlyphMode glyphs = GlyphMode::utf8;
    CursorStyle cursorStyle = CursorStyle::decscusr;
    std::string term;  // TERM, for what the terminal ships with
  };

  // Raw mode at once, then the start-up query (when the display is the terminal).
  explicit TerminalFrontEnd(const Setup& setup);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  int startRow() const override { return startRow_; }
  int startColumn() const override { return startColumn_; }
  KeySource& keys() override { return *keys_; }
  // The screen must stay unchanged once the front end is gone, unless finish() came first.
  void attach(TextScreen& screen) override;
  bool finish() override;
  void keepForSignal(std::string_view lines, bool belowTheScreen) override;

  // Brings the terminal up to date and takes in the keys typed meanwhile.
  void flush();

 private:
  // The keys as the run takes them, from the one source picked at start: decoded from the
  // terminal, or each byte of redirected input one key.
  class Keys : public KeySource {
   public:
    explicit Keys(TerminalFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    void pause() override;
    bool interactive() const override;

   protected:
    TerminalFrontEnd& frontEnd_;
  };
  class DecodedKeys;
  class PipedKeys;

  void screenChanged() override;
  void handleEvents();
  bool inlinePhase() const;
  void askByClass(KeyDecoder& decoder);
  void takeLateAnswers(bool waitForThem);
  void reanchor(int modelRow);
  int windowAtCursor(int cursorRow, int modelRow, int rows);
  void showSizeNotice(int row, int columns);
  bool awaitResizeOrContinue();
  void drainInput();
  void noteKeysTypedAhead();
  bool readInput();
  void resolveEscapeGap();
  Key waitForKey();

  Setup setup_;
  Terminal terminal_;
  std::optional<Renderer> renderer_;
  KeyDecoder decoder_;
  std::unique_ptr<Keys> keys_;
  TextScreen* screen_ = nullptr;
  int startRow_ = 1;
  int startColumn_ = 1;
  long long lastFlushMs_ = 0;
  long long lastInputMs_ = 0;
  bool inputEnded_ = false;
  bool outputGone_ = false;
  bool finished_ = false;
  // Questions asked after the device attributes whose answers come in among the keys.
  bool answersPending_ = false;
  long long answersDueMs_ = 0;
};

}  // namespace quillset
