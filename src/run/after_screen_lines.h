#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_text.h"
#include "console/text_screen.h"

namespace quillset {

// What a run has to tell the sysop below its last screen, once the terminal is given back:
// lines that each begin "quillset: ", so they stay in the shell's scrollback. The cause of a
// failure and the summary of a run go through this one writer, so they read alike and never
// mix with the screen.
//
// Each line is of a kind, and the kinds go to different places: a keyed run writes its causes
// to standard error always and its summary there only below the screen or with --summary; a
// run whose answers are options writes its summary to standard output and its causes to
// standard error. A room that has lines to add (the .cnf's, a restore's) adds them here with
// their kind; main alone decides where each kind goes.
class AfterScreenLines {
 public:
  enum class Kind { cause, summary };
  // The lines a place receives.
  enum class Which { causes, summaries, all };

  // How the terminal the lines go to shows text (UTF-8 unless set).
  void setTerminalText(TerminalText text) { text_ = text; }
  const TerminalText& terminalText() const { return text_; }
  // `text` is what follows "quillset: "; control bytes in it are shown as escapes.
  void add(const std::string& text, Kind kind = Kind::cause);
  // The same for a line whose maker has shown each piece of it through terminalText(), as a
  // line that holds names from the BBS's files must be.
  void addShown(std::string text, Kind kind);
  bool empty() const { return lines_.empty(); }
  bool holds(Which which) const;
  // Every line as written, "quillset: " + text, in the order added.
  std::vector<std::string> lines(Which which = Which::all) const;

  // Each line as "quillset: " + text + "\n", then a flush; false when the stream failed.
  bool writeTo(std::ostream& out, Which which = Which::all) const;
  // The same on the terminal the screen was left on, with the cursor where the screen left
  // it: first down to a fresh row below every row the screen uses, so no line mixes with it.
  // Nothing at all, not even the move, when no line is of `which`.
  bool writeBelow(const TextScreen& screen, std::ostream& out, Which which = Which::all) const;

  // What a signal that ends the run should leave: the summary as it stands, kept ready as the
  // run goes, since a signal handler may only write bytes prepared before it. The listener
  // (main's, for the front end) receives the lines, each "quillset: " + text + "\n", every
  // time they change; empty bytes once the run has ended and its own lines are to be written.
  void setSignalListener(std::function<void(std::string_view)> listener);
  bool wantsSignalLines() const { return static_cast<bool>(signalListener_); }
  // Each text shown through terminalText().
  void prepareForSignal(const std::vector<std::string>& texts);
  void endOfSignalLines();

 private:
  struct Line {
    std::string text;
    Kind kind;
  };
  static bool isOf(const Line& line, Which which);

  std::vector<Line> lines_;
  std::function<void(std::string_view)> signalListener_;
  std::string preparedForSignal_;
  TerminalText text_;
};

}  // namespace quillset
