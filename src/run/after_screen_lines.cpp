/*
 * Gathers the lines a run leaves for the time after its screen and writes those of the kinds asked
 * for. Separately, prepareForSignal() hands finished text to a listener in advance, so that it is
 * ready should a signal end the run.
 */
#include "run/after_screen_lines.h"

#include <algorithm>
#include <utility>

#include "console/below_the_screen.h"

namespace quillset {

namespace {

constexpr std::string_view prefix = "quillset: ";

}  // namespace

// Converts the text first; addShown() takes it as already fit to show.
void AfterScreenLines::add(const std::string& text, Kind kind) {
  addShown(text_.outside(text), kind);
}

void AfterScreenLines::addShown(std::string text, Kind kind) {
  lines_.push_back({std::string(prefix) + text, kind});
}

bool AfterScreenLines::isOf(const Line& line, Which which) {
  switch (which) {
    case Which::causes:
      return line.kind == Kind::cause;
    case Which::summaries:
      return line.kind == Kind::summary;
    case Which::all:
      break;
  }
  return true;
}

bool AfterScreenLines::holds(Which which) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [which](const Line& line) { return isOf(line, which); });
}

std::vector<std::string> AfterScreenLines::lines(Which which) const {
  std::vector<std::string> texts;
  for (const Line& line : lines_) {
    if (isOf(line, which)) texts.push_back(line.text);
  }
  return texts;
}

bool AfterScreenLines::writeTo(std::ostream& out, Which which) const {
  for (const Line& line : lines_) {
    if (isOf(line, which)) out << line.text << '\n';
  }
  // Flushed before the state is tested, so a failure of buffered output counts too.
  out.flush();
  return static_cast<bool>(out);
}

bool AfterScreenLines::writeBelow(const TextScreen& screen, std::ostream& out, Which which) const {
  // With nothing to write, the cursor is not moved either.
  if (!holds(which)) return true;
  out << moveBelowTheScreen(screen);
  return writeTo(out, which);
}

void AfterScreenLines::setSignalListener(std::function<void(std::string_view)> listener) {
  signalListener_ = std::move(listener);
}

void AfterScreenLines::prepareForSignal(const std::vector<std::string>& texts) {
  if (!signalListener_) return;
  std::string bytes;
  for (const std::string& text : texts) {
    bytes += prefix;
    bytes += text;
    bytes += '\n';
  }
  // The listener is called only when the text differs from what it already has.
  if (bytes == preparedForSignal_) return;
  preparedForSignal_ = std::move(bytes);
  signalListener_(preparedForSignal_);
}

void AfterScreenLines::endOfSignalLines() {
  // Forgetting the text lets the same lines be handed over again later.
  preparedForSignal_.clear();
  if (signalListener_) signalListener_({});
}

}  // namespace quillset
