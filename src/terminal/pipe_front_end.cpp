/*
 * Serves a run whose input and output are redirected: input bytes become keys one at a time, and
 * the attached screen is written as text once, in finish. Keys wait in a buffer with a read
 * position, which fill tops up. End of input or a read error becomes KeySourceExhausted only when
 * the buffer is used up.
 */
#include "terminal/pipe_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace quillset {

bool PipeKeySource::fill(int timeoutMs) {
  if (ended_) return false;
  pollfd request{descriptor_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&request, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return true;  // nothing yet (or poll failed: let read tell)
  char block[65536];
  ssize_t n;
  do {
    n = ::read(descriptor_, block, sizeof block);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  // Drops the keys already taken, so the buffer does not grow with the whole input.
  buffer_.erase(0, next_);
  next_ = 0;
  buffer_.append(block, static_cast<std::size_t>(n));
  return true;
}

std::optional<Key> PipeKeySource::nextKey() {
  // Never waits: an open but silent pipe gives nullopt, an ended one throws.
  if (next_ >= buffer_.size() && !fill(0) && next_ >= buffer_.size()) throw KeySourceExhausted{};
  if (next_ >= buffer_.size()) return std::nullopt;
  return Key(1, buffer_[next_++]);
}

Key PipeKeySource::awaitKey() {
  while (next_ >= buffer_.size()) {
    if (!fill(-1)) throw KeySourceExhausted{};
  }
  return Key(1, buffer_[next_++]);
}

void PipeKeySource::discardKeys() {
  buffer_.clear();
  next_ = 0;
}

void PipeKeySource::pause() {
  timespec pause{0, 300'000'000};
  ::nanosleep(&pause, nullptr);
}

std::string screenAsText(const TextScreen& screen, GlyphMode mode) {
  std::string text;
  std::size_t lastNonEmpty = 0;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    std::string line = screen.rowText(row);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, erasing the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    for (char c : line) text += textBytes(static_cast<std::uint8_t>(c), mode);
    text += '\n';
    // Marks the end of the last row with text: with text in rows 1 and 3 only, empty row 2 stays
    // and rows 4 onward go.
    if (!line.empty()) lastNonEmpty = text.size();
  }
  text.resize(lastNonEmpty);
  return text;
}

void PipeFrontEnd::keepForSignal(std::string_view lines, bool) {
  if (!lastLines_ && lines.empty()) return;
  if (!lastLines_) lastLines_.emplace();
  lastLines_->set(lines);
}

bool PipeFrontEnd::finish() {
  lastLines_.reset();
  if (screen_ == nullptr) return true;
  std::string text = screenAsText(*screen_, glyphs_);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(output_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace quillset
