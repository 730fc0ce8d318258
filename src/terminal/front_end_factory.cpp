#include "terminal/front_end_factory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal/os/linux_vt.h"
#include "terminal/os/locale_code_page.h"
#include "terminal/os/terminal_size.h"
#include "terminal/pipe_front_end.h"
#include "terminal/terminal_front_end.h"
#include "terminal/window_place.h"

namespace quillset {

namespace {

bool readable(int descriptor) {
  int flags = ::fcntl(descriptor, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
}

bool sameDevice(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

// With keys from a pipe, the terminal's answers to the start-up query still arrive on the
// terminal: on standard output when it is open for reading too, else on /dev/tty if that is
// the same terminal. -1: there is nowhere to read them.
int answerChannel(int output, bool& owned) {
  owned = false;
  if (readable(output)) return output;
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return -1;
  if (sameDevice(tty, output)) {
    owned = true;
    return tty;
  }
  ::close(tty);
  return -1;
}

}  // namespace

std::unique_ptr<FrontEnd> openFrontEnd(std::ostream& errors) {
  bool keysFromTerminal = ::isatty(STDIN_FILENO) == 1;
  bool displayOnTerminal = ::isatty(STDOUT_FILENO) == 1;
  GlyphMode glyphs = localeUsesCp437() ? GlyphMode::cp437 : GlyphMode::utf8;
  if (!keysFromTerminal && !displayOnTerminal)
    return std::make_unique<PipeFrontEnd>(STDIN_FILENO, STDOUT_FILENO, glyphs);

  TerminalFrontEnd::Setup setup;
  setup.input = STDIN_FILENO;
  setup.output = STDOUT_FILENO;
  setup.keysFromTerminal = keysFromTerminal;
  setup.displayOnTerminal = displayOnTerminal;
  setup.glyphs = glyphs;
  setup.cursorStyle = onLinuxVt() ? CursorStyle::linuxVt : CursorStyle::decscusr;
  if (const char* term = std::getenv("TERM")) setup.term = term;
  if (displayOnTerminal) {
    // A terminal that does not know its size is taken for the classic 80 x 24.
    setup.size =
        terminalSize(STDOUT_FILENO).value_or(TerminalSize{fewestTerminalRows, TextScreen::columns});
    if (setup.size.columns < TextScreen::columns || setup.size.rows < fewestTerminalRows) {
      // Two lines, each within the 80 columns a terminal this small lacks.
      errors << "quillset: the terminal has " << setup.size.columns << " columns and "
             << setup.size.rows << " rows;\nQuillSet needs at least " << TextScreen::columns
             << " columns and " << fewestTerminalRows << " rows\n";
      return nullptr;
    }
  }
  if (keysFromTerminal) {
    setup.modes = STDIN_FILENO;
    setup.replies = displayOnTerminal ? STDIN_FILENO : -1;
  } else {
    setup.modes = STDOUT_FILENO;
    setup.replies = answerChannel(STDOUT_FILENO, setup.ownsReplies);
  }
  return std::make_unique<TerminalFrontEnd>(setup);
}

}  // namespace quillset
