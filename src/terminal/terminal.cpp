/*
 * Switches the terminal to raw mode and puts it back however the program ends, short of a signal
 * that cannot be caught. The constructor saves the settings and arms the handlers, enterRawMode
 * sets the `raw` flag, and whichever comes first of restore, the destructor, the exit hook, the
 * terminate handler or a signal clears it and restores. Resize and continue signals only set a
 * flag and write to a pipe, which the main flow polls and takeEvents empties. All this state is in
 * one static object, so only one Terminal may live at a time.
 */
#include "terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "console/cp437.h"
#include "console/text_screen.h"

namespace quillset {

namespace {

// Fixed, so that a handler needs no allocation; setFarewell cuts longer text to this.
constexpr std::size_t farewellCapacity = 256;
// Every signal sent from outside whose default action would end or stop the process with the
// terminal raw, and the two that ask for a repaint.
constexpr int asynchronousSignals[] = {SIGTERM, SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2,
                                       SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGHUP,
                                       SIGTSTP, SIGCONT,   SIGWINCH};
// The program's own faults. The sanitizers report these with handlers of their own.
#ifdef QUILLSET_SANITIZE
constexpr int faultSignals[] = {0};
#else
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif
constexpr int asynchronousCount = sizeof asynchronousSignals / sizeof asynchronousSignals[0];
// In a sanitizer build this is 1 for the lone 0, an entry the constructor skips.
constexpr int faultCount = sizeof faultSignals / sizeof faultSignals[0];
constexpr int signalCount = asynchronousCount + faultCount;

// One index runs over both lists: 0 to 12 are the asynchronous signals and 13 is the first fault.
// `previous` and `installed` use the same index.
int handledSignal(int index) {
  return index < asynchronousCount ? asynchronousSignals[index]
                                   : faultSignals[index - asynchronousCount];
}

// Everything the signal handlers touch. Plain data written before the handlers are armed,
// or flags of sig_atomic_t.
struct Shared {
  int modes = -1;
  int display = -1;
  termios saved{};
  // Set last in the constructor and cleared last in the destructor; while it is 0, enterRawMode
  // refuses and the exit hook does nothing.
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t raw = 0;  // the terminal is in our modes and needs restoring
  // Two farewell buffers: the main flow fills the one not in use, then switches.
  char farewell[2][farewellCapacity]{};
  volatile sig_atomic_t farewellLength[2] = {0, 0};
  volatile sig_atomic_t activeFarewell = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t resized = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  // What was in force before; an entry is put back only where `installed` is true.
  struct sigaction previous[signalCount] {};
  bool installed[signalCount] = {};
  std::terminate_handler previousTerminate = nullptr;
};

Shared shared;
// An atexit hook cannot be taken back, so it is registered once even if several Terminals live one
// after another.
bool exitHookInstalled = false;

void wake() {
  if (shared.wakeWrite < 0) return;
  char byte = 0;
  ssize_t ignored = ::write(shared.wakeWrite, &byte, 1);  // a full pipe is awake already
  (void)ignored;
}

// For use in handlers: unlike writeAll it gives up on a full non-blocking terminal and does not
// wait.
void writeRaw(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(descriptor, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: writes the prepared farewell and puts the saved modes back.
void restoreNow(bool writeFarewell) {
  if (!shared.raw) return;
  // Cleared at once so that restoring happens once for each enterRawMode, however many of the ways
  // out are taken.
  shared.raw = 0;
  if (writeFarewell && shared.display >= 0) {
    int active = shared.activeFarewell;
    writeRaw(shared.display, shared.farewell[active],
             static_cast<std::size_t>(shared.farewellLength[active]));
  }
  ::tcsetattr(shared.modes, TCSANOW, &shared.saved);
}

// The signal itself stays blocked while its handler runs, which dieOf and onStop reckon with.
// SA_RESTART resumes an interrupted read or write, but poll still fails with EINTR, so its callers
// check for that.
void setHandler(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, previous);
}

// Dying of the signal itself, not by an exit, lets the parent see the true cause.
void dieOf(int signal) {
  setHandler(signal, SIG_DFL);
  ::raise(signal);  // delivered as the handler returns, since it is blocked meanwhile
}

void onFatal(int signal) {
  int savedErrno = errno;
  restoreNow(true);
  dieOf(signal);
  errno = savedErrno;
}

void onHangup(int signal) {
  int savedErrno = errno;
  shared.display = -1;  // nobody is there to read it
  restoreNow(false);
  dieOf(signal);
  errno = savedErrno;
}

// Also after a stop that could not be caught (SIGSTOP): the screen may have been written over.
void onContinue(int) {
  int savedErrno = errno;
  shared.resumed = 1;
  // The flag is set before the byte is written, so a main flow woken by the byte finds it.
  wake();
  errno = savedErrno;
}

void onStop(int signal) {
  int savedErrno = errno;
  restoreNow(true);
  setHandler(signal, SIG_DFL);
  // The signal is blocked inside its own handler. Without unblocking it, the raise would stay
  // pending until onStop was installed again, and the process would not stop here.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);  // stops here; SIGCONT's handler asks for raw mode and a repaint
  // Runs after the process is continued, to catch the next stop. Raw mode is not entered here:
  // `raw` is still 0 until the main flow calls enterRawMode.
  setHandler(signal, onStop);
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  shared.resized = 1;
  wake();
  errno = savedErrno;
}

// Restores first, so that whatever the previous handler prints appears on a normal screen. The
// abort then reaches onFatal, which finds `raw` at 0.
void onTerminate() {
  restoreNow(true);
  if (shared.previousTerminate != nullptr) shared.previousTerminate();
  std::abort();
}

// Covers std::exit, which does not run the destructors of local objects.
void onExit() {
  if (shared.armed) restoreNow(true);
}

// Keeps the handlers off while the main flow changes what they rely on.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : asynchronousSignals) sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  // Puts the old mask back instead of unblocking, so holds can nest; a signal that came meanwhile
  // is delivered now.
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// "de_DE.IBM437@euro" gives "IBM437"; a name without a dot, such as "C", gives an empty string.
std::string codesetFromName(const char* name) {
  std::string_view locale = name;
  auto dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  locale.remove_prefix(dot + 1);
  return std::string(locale.substr(0, locale.find('@')));
}

// The monotonic clock keeps a timeout right when the system time is changed.
long long millisecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

std::optional<TerminalSize> terminalSize(int descriptor) {
  winsize size{};
  if (::ioctl(descriptor, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return TerminalSize{size.ws_row, size.ws_col};
}

// Rows count from 1. The window starts at the cursor's row, or higher if it would run past the
// bottom: were TextScreen::rows 25, a terminal of 40 rows with the cursor on 30 would give min(30,
// 16) = 16.
int windowTopFor(int terminalRows, int cursorRow) {
  if (terminalRows <= TextScreen::rows) return 1;
  cursorRow = std::clamp(cursorRow, 1, terminalRows);
  return std::min(cursorRow, terminalRows - TextScreen::rows + 1);
}

// The inner max keeps the upper bound at 1 or more on a terminal too small for the window, as
// std::clamp needs.
int windowTopAfterResize(int windowTop, int terminalRows) {
  return std::clamp(windowTop, 1, std::max(1, terminalRows - TextScreen::rows + 1));
}

bool localeUsesCp437() {
  // The locale is looked at without changing the process's own, which the core relies on.
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", nullptr)) {
    // Evaluated before freelocale, since the codeset's name may belong to the locale.
    bool cp437 = isCp437Codeset(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return cp437;
  }
  // Not installed: the name still says what the terminal was set up for.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is not empty decides, even if it names no codeset, in the order the
    // C library gives them.
    if (value != nullptr && *value != '\0') return isCp437Codeset(codesetFromName(value));
  }
  return false;
}

bool onLinuxConsole() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

// On false, part of the bytes may already have been written.
bool writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone sharing the terminal made it non-blocking: wait as a blocking write would.
      pollfd request{descriptor, POLLOUT, 0};
      if (::poll(&request, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Returns once the attributes answer has come, the time is up or reading fails; nullopt means no
// position was heard. Keys typed meanwhile stay in the decoder.
std::optional<CursorReport> askCursorPosition(int replies, int display, KeyDecoder& decoder,
                                              int timeoutMs, std::string_view questions) {
  decoder.expectReplies();
  if (!writeAll(display, std::string(questions) + "\x1b[6n\x1b[c")) return std::nullopt;
  std::optional<CursorReport> report;
  // One deadline for the whole exchange: each poll gets only the time left, so a trickle of bytes
  // cannot prolong it.
  long long deadline = millisecondsNow() + timeoutMs;
  while (!decoder.attributesAnswered()) {
    long long left = deadline - millisecondsNow();
    if (left <= 0) break;
    pollfd request{replies, POLLIN, 0};
    int ready = ::poll(&request, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    ssize_t n = ::read(replies, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (auto answer = decoder.takeCursorReport()) report = answer;
  }
  if (auto answer = decoder.takeCursorReport()) report = answer;
  return report;
}

Terminal::Terminal(int modes, int display) {
  SignalsHeld held;
  shared.modes = modes;
  shared.display = display;
  shared.raw = 0;
  shared.resumed = 0;
  shared.resized = 0;
  shared.farewellLength[0] = 0;
  shared.farewellLength[1] = 0;
  // Not a terminal: `armed` stays 0, so no handler is installed and enterRawMode returns false.
  if (::tcgetattr(modes, &shared.saved) != 0) return;
  int wake[2];
  // Non-blocking at both ends: a handler must not hang on a full pipe, nor takeEvents on an empty
  // one. If the pipe fails, the flags still work but wake nobody.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    shared.wakeRead = wake[0];
    shared.wakeWrite = wake[1];
  }
  for (int i = 0; i < signalCount; ++i) {
    int signal = handledSignal(i);
    if (signal == 0 || ::sigaction(signal, nullptr, &shared.previous[i]) != 0) continue;
    // Whoever started the program chose to have it ignore this one (nohup, a background job).
    bool ignored = shared.previous[i].sa_handler == SIG_IGN;
    // These two are taken even if ignored, since their handlers only ask for a repaint.
    if (ignored && signal != SIGCONT && signal != SIGWINCH) continue;
    void (*handler)(int) = signal == SIGHUP     ? onHangup
                           : signal == SIGTSTP  ? onStop
                           : signal == SIGCONT  ? onContinue
                           : signal == SIGWINCH ? onResize
                                                : onFatal;
    setHandler(signal, handler);
    shared.installed[i] = true;
  }
  shared.previousTerminate = std::set_terminate(onTerminate);
  if (!exitHookInstalled) exitHookInstalled = std::atexit(onExit) == 0;
  shared.armed = 1;
}

Terminal::~Terminal() {
  if (!shared.armed) return;
  restoreNow(true);
  SignalsHeld held;
  for (int i = 0; i < signalCount; ++i) {
    if (shared.installed[i]) ::sigaction(handledSignal(i), &shared.previous[i], nullptr);
    shared.installed[i] = false;
  }
  std::set_terminate(shared.previousTerminate);
  // Closed only after the old handlers are back, so wake cannot write to a descriptor that is
  // closed or used anew.
  if (shared.wakeRead >= 0) ::close(shared.wakeRead);
  if (shared.wakeWrite >= 0) ::close(shared.wakeWrite);
  shared.wakeRead = -1;
  shared.wakeWrite = -1;
  shared.armed = 0;
}

bool Terminal::enterRawMode(bool keepSignalKeys) {
  if (!shared.armed) return false;
  // Starts from the saved settings each time, so entering again after a stop gives the same
  // result.
  termios raw = shared.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // With ISIG left on, Ctrl+C and Ctrl+Z send signals; otherwise they arrive as bytes.
  if (!keepSignalKeys) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // A signal between the mode change and the flag would find `raw` at 0 and leave the terminal
  // raw.
  SignalsHeld held;
  if (::tcsetattr(shared.modes, TCSANOW, &raw) != 0) return false;
  shared.raw = 1;
  return true;
}

void Terminal::setFarewell(std::string_view bytes) {
  if (bytes.size() > farewellCapacity) bytes = bytes.substr(0, farewellCapacity);
  // The handlers read only the active buffer, so the spare is filled, its length set and the index
  // switched last.
  int spare = 1 - shared.activeFarewell;
  std::memcpy(shared.farewell[spare], bytes.data(), bytes.size());
  shared.farewellLength[spare] = static_cast<sig_atomic_t>(bytes.size());
  shared.activeFarewell = spare;
}

void Terminal::restore(std::string_view farewell) {
  // Keeps a handler from writing its own farewell in the middle of this one, which is not bound by
  // farewellCapacity.
  SignalsHeld held;
  if (!shared.raw) return;
  if (shared.display >= 0) writeAll(shared.display, farewell);
  shared.raw = 0;
  ::tcsetattr(shared.modes, TCSANOW, &shared.saved);
}

// Also true after a stop, when onStop has restored the terminal.
bool Terminal::restored() const {
  return shared.raw == 0;
}

int Terminal::wakeDescriptor() const {
  return shared.wakeRead;
}

TerminalEvents Terminal::takeEvents() {
  TerminalEvents events;
  // Emptied before the flags are read: done afterwards, it could swallow the byte of a signal
  // whose flag had not been seen.
  if (shared.wakeRead >= 0) {
    char drain[64];
    while (::read(shared.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  events.resumed = shared.resumed != 0;
  events.resized = shared.resized != 0;
  shared.resumed = 0;
  shared.resized = 0;
  return events;
}

}  // namespace quillset
