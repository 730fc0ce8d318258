// The line editor fed arbitrary key streams. Input layout: the first two bytes place the print
// position (so the echo wraps and scrolls), then keys: 0x00 and a code is an extended key,
// 0xFF ends a burst of keys typed ahead, any other byte is that character key. Whenever the
// editor waits for a key the text is at most 255 bytes, the cursor within it, and the model
// shows the text where the echo began, blanks where longer text stood, and the print position
// on the cursor.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/input_ends.h"
#include "console/key.h"
#include "console/key_source.h"
#include "console/line_editor.h"
#include "console/text_screen.h"
#include "fuzz_check.h"

namespace {

using quillset::Key;
using quillset::LineEditor;
using quillset::TextScreen;
using quillset::fuzz::require;

constexpr std::uint8_t burstEnd = 0xFF;

class CheckingKeySource : public quillset::KeySource {
 public:
  CheckingKeySource(const std::uint8_t* data, std::size_t size, const TextScreen& screen)
      : screen_(screen), startOffset_((screen.row() - 1) * 80 + screen.column() - 1) {
    std::deque<Key> burst;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == burstEnd) {
        bursts_.push_back(std::move(burst));
        burst.clear();
      } else if (data[i] == 0 && i + 1 < size) {
        burst.push_back(quillset::extendedKey(data[++i]));
      } else {
        burst.push_back(quillset::characterKey(data[i]));
      }
    }
    bursts_.push_back(std::move(burst));
  }

  void watch(const LineEditor& editor) { editor_ = &editor; }

  std::optional<Key> nextKey() override {
    checkState();
    if (!current_.empty()) return take();
    if (bursts_.empty()) throw quillset::KeySourceExhausted{};
    return std::nullopt;
  }
  Key awaitKey() override {
    checkState();
    checkEcho();
    while (current_.empty()) {
      if (bursts_.empty()) throw quillset::KeySourceExhausted{};
      current_ = std::move(bursts_.front());
      bursts_.pop_front();
    }
    return take();
  }
  void discardKeys() override { current_.clear(); }
  void pause() override {}
  bool interactive() const override { return false; }

 private:
  Key take() {
    Key key = current_.front();
    current_.pop_front();
    return key;
  }

  void checkState() {
    if (editor_ == nullptr) return;
    require(editor_->text().size() <= LineEditor::maxLength, "text at most 255 bytes");
    require(editor_->cursor() <= editor_->text().size(), "cursor within the text");
  }

  // Only when the editor waits has every group of keys reached the text and the screen.
  void checkEcho() {
    if (editor_ == nullptr) return;
    const std::string& text = editor_->text();
    longest_ = std::max(longest_, text.size());
    const long long echo = startOffset_ - 80LL * static_cast<long long>(screen_.scrollCount());
    for (std::size_t i = 0; i < longest_; ++i) {
      long long at = echo + static_cast<long long>(i);
      if (at < 0) continue;  // scrolled off the top
      require(at < 24 * 80, "the echo stays in the print area");
      const quillset::Cell& cell =
          screen_.cell(static_cast<int>(at / 80) + 1, static_cast<int>(at % 80) + 1);
      char expected = i < text.size() ? text[i] : ' ';
      require(cell.character == static_cast<std::uint8_t>(expected),
              "the echo on the screen is the text, then blanks");
    }
    require(screen_.cursorVisible(), "the cursor shows while the editor waits");
    // The cursor stands on its character, or just after the last one (column 81 when that
    // one is in column 80).
    std::size_t cursor = editor_->cursor();
    long long at = echo + static_cast<long long>(cursor);
    if (cursor == text.size() && cursor > 0) at = echo + static_cast<long long>(cursor) - 1;
    int row = static_cast<int>(at / 80) + 1;
    int column = static_cast<int>(at % 80) + 1 + (cursor == text.size() && cursor > 0 ? 1 : 0);
    if (at >= 0) {
      require(screen_.row() == row && screen_.column() == column,
              "the print position is on the cursor");
    }
  }

  const TextScreen& screen_;
  const LineEditor* editor_ = nullptr;
  long long startOffset_;
  std::size_t longest_ = 0;
  std::deque<std::deque<Key>> bursts_;
  std::deque<Key> current_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TextScreen screen(data[0] % 24 + 1, data[1] % 80 + 1);
  CheckingKeySource keys(data + 2, size - 2, screen);
  LineEditor editor(screen, keys);
  keys.watch(editor);
  try {
    std::string line = editor.run();
    require(line == editor.text(), "the line returned is the text edited");
    require(line.size() <= LineEditor::maxLength, "a line of at most 255 bytes");
    require(screen.column() == 1, "after Enter the print position starts a row");
    require(!screen.cursorVisible(), "no cursor once the line is done");
  } catch (const quillset::BreakKey&) {
    require(!screen.cursorVisible(), "no cursor after the break key");
  } catch (const quillset::KeySourceExhausted&) {
    require(!screen.cursorVisible(), "no cursor when the input ends");
  }
  return 0;
}
