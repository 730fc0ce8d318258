#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "console/text_screen.h"

namespace quillset {

// What a run has to tell the sysop below its last screen, once the terminal is given back:
// lines that each begin "quillset: ", so they stay in the shell's scrollback. The cause of a
// failure and the summary of a run go through this one writer, so they read alike and never
// mix with the screen.
class AfterScreenLines {
 public:
  // Why the lines are there: they go to different places (main decides).
  enum class Kind { cause, summary };

  // `text` is what follows "quillset: "; control bytes in it are shown as escapes. The lines of
  // one run are of one kind: a summary is added only when nothing failed.
  void add(const std::string& text, Kind kind = Kind::cause);
  bool empty() const { return lines_.empty(); }
  Kind kind() const { return kind_; }
  const std::vector<std::string>& lines() const { return lines_; }

  // Each line as "quillset: " + text + "\n", then a flush; false when the stream failed.
  bool writeTo(std::ostream& out) const;
  // The same on the terminal the screen was left on, with the cursor where the screen left
  // it: first down to a fresh row below every row the screen uses, so no line mixes with it.
  bool writeBelow(const TextScreen& screen, std::ostream& out) const;

 private:
  std::vector<std::string> lines_;
  Kind kind_ = Kind::cause;
};

}  // namespace quillset
