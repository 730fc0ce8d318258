#include "terminal/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "terminal/cursor_query.h"
#include "terminal/os/write_all.h"

namespace quillset {

namespace {

constexpr int escapeGapMs = 50;
constexpr int frameIntervalMs = 33;
// The model changes millions of times in a long search, a few nanoseconds apart, and even the
// coarse clock costs more than that: it is looked at only every so many changes, about 512
// records of a scan (two changes each).
constexpr int changesPerClockLook = 1024;
constexpr long breakPauseNs = 300'000'000;
constexpr std::string_view sizeNotice = "QuillSet needs at least 80 columns and 24 rows";

long long clockMs(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

long long coarseMs() {
  return clockMs(CLOCK_MONOTONIC_COARSE);
}
long long preciseMs() {
  return clockMs(CLOCK_MONOTONIC);
}

}  // namespace

class TerminalFrontEnd::DecodedKeys final : public Keys {
 public:
  using Keys::Keys;

  std::optional<Key> nextKey() override {
    frontEnd_.drainInput();
    if (auto key = frontEnd_.decoder_.takeKey()) return key;
    if (frontEnd_.inputEnded_) throw KeySourceExhausted{};
    return std::nullopt;
  }
  Key awaitKey() override { return frontEnd_.waitForKey(); }
  void discardKeys() override {
    frontEnd_.drainInput();
    frontEnd_.decoder_.clearKeys();
  }
};

class TerminalFrontEnd::PipedKeys final : public Keys {
 public:
  PipedKeys(TerminalFrontEnd& frontEnd, int input) : Keys(frontEnd), source_(input) {}

  std::optional<Key> nextKey() override { return source_.nextKey(); }
  Key awaitKey() override {
    frontEnd_.flush();
    return source_.awaitKey();
  }
  void discardKeys() override { source_.discardKeys(); }

 private:
  PipeKeySource source_;
};

TerminalFrontEnd::TerminalFrontEnd(const Setup& setup)
    : setup_(setup),
      terminal_(setup.modes, setup.displayOnTerminal ? setup.output : -1),
      decoder_(setup.glyphs == GlyphMode::cp437 ? InputEncoding::cp437 : InputEncoding::utf8) {
  if (setup_.keysFromTerminal) {
    keys_ = std::make_unique<DecodedKeys>(*this);
  } else {
    keys_ = std::make_unique<PipedKeys>(*this, setup_.input);
  }
  // A terminal that is only the display keeps its signal keys: Ctrl+C there is the one way
  // to stop a run whose keys come from elsewhere.
  // Keys typed before the program took over went through the shell's line settings, which
  // turn Enter's CR into LF; read under ours, they would never end a line.
  termios shellModes{};
  bool enterWasTranslated = ::tcgetattr(setup_.modes, &shellModes) == 0 &&
                            (shellModes.c_iflag & ICRNL) != 0 && (shellModes.c_iflag & IGNCR) == 0;
  terminal_.enterRawMode(!setup_.keysFromTerminal);
  if (setup_.keysFromTerminal && enterWasTranslated) noteKeysTypedAhead();
  if (!setup_.displayOnTerminal) return;

  renderer_.emplace(setup_.glyphs, setup_.cursorStyle);
  std::optional<CursorReport> cursor;
  ModeAnswers modes;
  if (setup_.replies >= 0) {
    // Keys typed ahead on the terminal are keys only when the keys come from it.
    KeyDecoder elsewhere;
    KeyDecoder& decoder = setup_.keysFromTerminal ? decoder_ : elsewhere;
    bool askStrings = setup_.cursorStyle != CursorStyle::linuxVt;
    cursor = askCursorPosition(setup_.replies, setup_.output, decoder, setup_.answerWaitMs,
                               modeQueries(askStrings));
    lastInputMs_ = preciseMs();
    askByClass(decoder);
    modes = decoder.replies().modeAnswers();
  }
  renderer_->setModes(modes);
  renderer_->setUsualCursorStyle(usualCursorStyle(setup_.term));
  if (setup_.ownsReplies) ::close(setup_.replies);
  // Without an answer the shell's cursor is taken to be on the bottom row.
  int rows = setup_.size.rows;
  int cursorRow = cursor ? std::clamp(cursor->row, 1, rows) : rows;
  int top = windowTopFor(rows, cursorRow);
  startRow_ = cursorRow - top + 1;
  startColumn_ = cursor ? std::clamp(cursor->column, 1, TextScreen::columns) : 1;
  renderer_->setGeometry(rows, setup_.size.columns, top);
}

// What only some terminals parse is asked once the device attributes tell which. Where the
// answers come in among the keys, the run goes on meanwhile (they are needed only at the end);
// elsewhere they are waited for now.
void TerminalFrontEnd::askByClass(KeyDecoder& decoder) {
  std::optional<int> deviceClass = decoder.replies().deviceClass();
  if (!deviceClass) return;
  std::string questions = laterQueries(*deviceClass);
  if (questions.empty()) return;
  if (!terminal_.write(questions)) {
    outputGone_ = true;
    return;
  }
  decoder.replies().expectMore();
  if (!setup_.keysFromTerminal || setup_.replies != setup_.input) {
    awaitAnswers(setup_.replies, decoder, setup_.answerWaitMs);
    lastInputMs_ = preciseMs();
    return;
  }
  if (asksModes(*deviceClass)) {
    renderer_->askModesAgain();
    decoder.replies().expectMore();
  }
  answersPending_ = true;
  answersDueMs_ = preciseMs() + setup_.answerWaitMs;
}

// Answers still on their way at the end would reach the shell as typed text.
void TerminalFrontEnd::takeLateAnswers(bool waitForThem) {
  if (!answersPending_) return;
  if (waitForThem && !inputEnded_) {
    int left = static_cast<int>(std::max(0LL, answersDueMs_ - preciseMs()));
    awaitAnswers(setup_.input, decoder_, left);
  }
  if (!waitForThem && !decoder_.replies().attributesAnswered()) return;
  answersPending_ = false;
  renderer_->updateAnswers(decoder_.replies().modeAnswers());
  terminal_.setFarewell(renderer_->abruptFarewell());
}

// The screen may be gone already (it is made after the front end); the terminal's own
// destructor restores it if finish() was never reached.
TerminalFrontEnd::~TerminalFrontEnd() = default;

void TerminalFrontEnd::attach(TextScreen& screen) {
  screen_ = &screen;
  screen.setObserver(this, changesPerClockLook);
  flush();
}

void TerminalFrontEnd::screenChanged() {
  if (coarseMs() - lastFlushMs_ >= frameIntervalMs) flush();
}

void TerminalFrontEnd::flush() {
  if (finished_) return;
  handleEvents();
  drainInput();
  takeLateAnswers(false);
  if (renderer_ && screen_ != nullptr && !outputGone_) {
    std::string frame = renderer_->frame(*screen_);
    // What a signal leaves is made for this frame before the frame is sent, so a signal that
    // comes once the frame shows finds it ready and does not put the cursor back where the
    // frame before left it.
    terminal_.setFarewell(renderer_->abruptFarewell());
    if (!frame.empty() && !terminal_.write(frame)) outputGone_ = true;
  }
  lastFlushMs_ = coarseMs();
}

// The abrupt farewell itself leaves the cursor at the start of the first row below the screen,
// so the lines follow it wherever standard error is.
void TerminalFrontEnd::keepForSignal(std::string_view lines, bool) {
  terminal_.setLastLines(lines);
}

bool TerminalFrontEnd::finish() {
  if (finished_) return true;
  handleEvents();
  takeLateAnswers(true);
  std::string last;
  if (renderer_ && !outputGone_) {
    if (screen_ != nullptr) {
      last = renderer_->frame(*screen_);
      last += renderer_->farewell(*screen_);
    } else {
      last = renderer_->abruptFarewell();
    }
  }
  finished_ = true;
  terminal_.restore(last);
  if (screen_ == nullptr) return true;
  screen_->setObserver(nullptr);
  bool written =
      setup_.displayOnTerminal || writeAll(setup_.output, screenAsText(*screen_, setup_.glyphs));
  screen_ = nullptr;
  return written;
}

void TerminalFrontEnd::handleEvents() {
  TerminalEvents events = terminal_.takeEvents();
  if (events.resumed) {
    terminal_.enterRawMode(!setup_.keysFromTerminal);
    if (renderer_) renderer_->invalidate();
  }
  if ((events.resumed || events.resized) && inlinePhase()) {
    // After a stop the shell has moved on: the line being edited goes where its cursor is
    // now. After a resize the terminal may have moved its text, the program's with it: the
    // cursor shows where to.
    std::optional<int> cursorRow = renderer_->cursorModelRow();
    reanchor(events.resumed || !cursorRow ? screen_->row() : *cursorRow);
  } else if ((events.resumed || events.resized) && renderer_) {
    TerminalSize size = terminalSize(setup_.output).value_or(setup_.size);
    setup_.size = size;
    int top = windowTopAfterResize(renderer_->windowTop(), size.rows);
    renderer_->setGeometry(size.rows, size.columns, top);
  }
}

// Until the screen is first cleared, the program's text stands among the shell's lines, and
// only the terminal knows where they are after it moved them.
bool TerminalFrontEnd::inlinePhase() const {
  return renderer_ && screen_ != nullptr && !screen_->known(TextScreen::rows, 1) &&
         setup_.keysFromTerminal && setup_.replies == setup_.input && !outputGone_ && !inputEnded_;
}

// Puts the window where the terminal's cursor stands, taking the cursor's row for the model's
// `modelRow`; too small a window gets a notice on that row and a wait for the size to come
// back, with the keys typed meanwhile kept.
void TerminalFrontEnd::reanchor(int modelRow) {
  bool noticeShown = false;
  for (;;) {
    TerminalSize size = terminalSize(setup_.output).value_or(setup_.size);
    setup_.size = size;
    std::optional<CursorReport> cursor =
        askCursorPosition(setup_.replies, setup_.output, decoder_, setup_.answerWaitMs);
    lastInputMs_ = preciseMs();
    if (size.columns >= TextScreen::columns && size.rows >= fewestTerminalRows) {
      if (noticeShown && cursor) terminal_.write(Renderer::noticeRemoved(cursor->row));
      int top = cursor ? windowAtCursor(cursor->row, modelRow, size.rows)
                       : windowTopAfterResize(renderer_->windowTop(), size.rows);
      renderer_->setGeometry(size.rows, size.columns, top);
      return;
    }
    showSizeNotice(cursor ? cursor->row : size.rows, size.columns);
    noticeShown = true;
    if (!awaitResizeOrContinue()) return;
  }
}

// The window's top for the model's `modelRow` on the terminal's `cursorRow`, kept inside the
// terminal. Too low, the terminal scrolls up to make room, the shell's lines above going to
// its scrollback; too high (the terminal moved the text up and did not bring it back), the
// window starts at the first row and the copy the terminal moved is cleared.
int TerminalFrontEnd::windowAtCursor(int cursorRow, int modelRow, int rows) {
  int top = cursorRow - modelRow + 1;
  int lowestTop = std::max(1, rows - TextScreen::rows + 1);
  std::string out;
  if (top > lowestTop) {
    out = Renderer::scrolledUp(rows, top - lowestTop);
    top = lowestTop;
  } else if (top < 1) {
    out = Renderer::rowCleared(cursorRow);
    top = 1;
  }
  if (!out.empty() && !terminal_.write(out)) outputGone_ = true;
  return top;
}

// On the row the cursor stands on, which stays the model's row.
void TerminalFrontEnd::showSizeNotice(int row, int columns) {
  if (!terminal_.write(renderer_->notice(sizeNotice, row, columns))) outputGone_ = true;
}

// False when there is nothing to wait on any more.
bool TerminalFrontEnd::awaitResizeOrContinue() {
  if (terminal_.wakeDescriptor() < 0) return false;
  for (;;) {
    pollfd requests[2] = {{setup_.input, POLLIN, 0}, {terminal_.wakeDescriptor(), POLLIN, 0}};
    int ready = ::poll(requests, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || outputGone_) return false;
    if (requests[1].revents != 0) {
      TerminalEvents events = terminal_.takeEvents();
      if (events.resumed) terminal_.enterRawMode(!setup_.keysFromTerminal);
      if (events.resumed || events.resized) return true;
    }
    if (requests[0].revents != 0 && !readInput()) return false;
  }
}

void TerminalFrontEnd::noteKeysTypedAhead() {
  int waiting = 0;
  if (::ioctl(setup_.input, FIONREAD, &waiting) == 0 && waiting > 0) {
    decoder_.typedAheadUnderShell(static_cast<std::size_t>(waiting));
  }
}

bool TerminalFrontEnd::readInput() {
  char buffer[4096];
  ssize_t n = ::read(setup_.input, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    lastInputMs_ = preciseMs();
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  inputEnded_ = true;  // end of file, or the terminal hung up
  decoder_.timeout();  // no byte can follow an Escape now
  return false;
}

void TerminalFrontEnd::drainInput() {
  if (!setup_.keysFromTerminal || inputEnded_) return;
  for (;;) {
    pollfd request{setup_.input, POLLIN, 0};
    int ready = ::poll(&request, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !readInput()) break;
  }
  resolveEscapeGap();
}

void TerminalFrontEnd::resolveEscapeGap() {
  if (decoder_.pending() && preciseMs() - lastInputMs_ >= escapeGapMs) decoder_.timeout();
}

Key TerminalFrontEnd::waitForKey() {
  flush();
  for (;;) {
    if (auto key = decoder_.takeKey()) return *key;
    if (inputEnded_) throw KeySourceExhausted{};
    int timeout = -1;
    if (decoder_.pending())
      timeout = static_cast<int>(std::max(0LL, escapeGapMs - (preciseMs() - lastInputMs_)));
    pollfd requests[2] = {{setup_.input, POLLIN, 0}, {terminal_.wakeDescriptor(), POLLIN, 0}};
    int count = requests[1].fd >= 0 ? 2 : 1;
    int ready = ::poll(requests, static_cast<nfds_t>(count), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw KeySourceExhausted{};  // the terminal cannot be waited on any more
    }
    if (ready == 0) {
      decoder_.timeout();
    } else if (count == 2 && requests[1].revents != 0) {
      flush();  // a resize or a continue: repaint, and take what was typed
    } else if (requests[0].revents != 0) {
      readInput();
      takeLateAnswers(false);
    }
  }
}

void TerminalFrontEnd::Keys::pause() {
  frontEnd_.flush();
  timespec left{0, breakPauseNs};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool TerminalFrontEnd::Keys::interactive() const {
  return frontEnd_.setup_.keysFromTerminal && frontEnd_.setup_.displayOnTerminal;
}

}  // namespace quillset
