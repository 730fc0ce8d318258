#include "terminal/os/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace quillset {

SignalShared signalShared;

namespace {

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
constexpr int faultCount = sizeof faultSignals / sizeof faultSignals[0];
constexpr int signalCount = asynchronousCount + faultCount;

int handledSignal(int index) {
  return index < asynchronousCount ? asynchronousSignals[index]
                                   : faultSignals[index - asynchronousCount];
}

struct sigaction previous[signalCount] {};
bool installed[signalCount] = {};
std::terminate_handler previousTerminate = nullptr;
bool exitHookInstalled = false;

SignalShared& shared = signalShared;

void wake() {
  if (shared.wakeWrite < 0) return;
  char byte = 0;
  ssize_t ignored = ::write(shared.wakeWrite, &byte, 1);  // a full pipe is awake already
  (void)ignored;
}

// How long a way out waits for a terminal that does not take the farewell (flow control, a
// stalled connection): long enough for a slow line, short enough that the signal still ends
// the program at once as far as anyone can tell.
constexpr long long farewellWaitMs = 200;
// A write the signal cut may have left a sequence open. ESC aborts whatever sequence is open
// and with the backslash ends a string (OSC, DCS), and no terminal draws it; CAN, made for
// this, is drawn as a box by some.
constexpr char cutSequenceEnd[] = "\x1b\\";

long long millisecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Writes what the terminal takes within `deadline`; never blocks. The file description is
// shared with the shell, so it is non-blocking only meanwhile.
void writeBounded(int descriptor, const char* bytes, std::size_t length, long long deadline) {
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) return;
  if ((flags & O_NONBLOCK) == 0 && ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) return;
  while (length > 0) {
    ssize_t n = ::write(descriptor, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    long long left = deadline - millisecondsNow();
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) break;
    pollfd request{descriptor, POLLOUT, 0};
    if (::poll(&request, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(descriptor, F_SETFL, flags);
}

void setHandler(int signal, void (*handler)(int), struct sigaction* previous = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, previous);
}

void dieOf(int signal) {
  setHandler(signal, SIG_DFL);
  ::raise(signal);  // delivered as the handler returns, since it is blocked meanwhile
}

void onFatal(int signal) {
  int savedErrno = errno;
  restoreNow();
  sayLastLines();
  dieOf(signal);
  errno = savedErrno;
}

// Also after a stop that could not be caught (SIGSTOP): the screen may have been written over.
void onContinue(int) {
  int savedErrno = errno;
  shared.resumed = 1;
  wake();
  errno = savedErrno;
}

void onStop(int signal) {
  int savedErrno = errno;
  restoreNow();
  setHandler(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);  // stops here; SIGCONT's handler asks for raw mode and a repaint
  setHandler(signal, onStop);
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  shared.resized = 1;
  wake();
  errno = savedErrno;
}

void onTerminate() {
  restoreNow();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void onExit() {
  if (shared.armed) restoreNow();
}

}  // namespace

void restoreNow() {
  if (!shared.raw) return;
  shared.raw = 0;
  // The line settings first: they must not wait for a terminal that has stopped reading.
  ::tcsetattr(shared.modes, TCSANOW, &shared.saved);
  if (shared.display < 0) return;
  long long deadline = millisecondsNow() + farewellWaitMs;
  if (shared.writing) writeBounded(shared.display, cutSequenceEnd, 2, deadline);
  int active = shared.activeFarewell;
  writeBounded(shared.display, shared.farewell[active],
               static_cast<std::size_t>(shared.farewellLength[active]), deadline);
}

void sayLastLines() {
  int active = shared.activeLastLines;
  auto length = static_cast<std::size_t>(shared.lastLinesLength[active]);
  if (length == 0) return;
  shared.lastLinesLength[active] = 0;
  writeBounded(shared.lastLinesDescriptor, shared.lastLines[active], length,
               millisecondsNow() + farewellWaitMs);
}

void setLastLines(std::string_view bytes) {
  if (bytes.size() > lastLinesCapacity) bytes = bytes.substr(0, lastLinesCapacity);
  int spare = 1 - shared.activeLastLines;
  // An empty view may hold no pointer at all, which memcpy may not be given.
  if (!bytes.empty()) std::memcpy(shared.lastLines[spare], bytes.data(), bytes.size());
  shared.lastLinesLength[spare] = static_cast<sig_atomic_t>(bytes.size());
  shared.activeLastLines = spare;
}

void installSignalHandlers() {
  for (int i = 0; i < signalCount; ++i) {
    int signal = handledSignal(i);
    if (signal == 0 || ::sigaction(signal, nullptr, &previous[i]) != 0) continue;
    // Whoever started the program chose to have it ignore this one (nohup, a background job).
    bool ignored = previous[i].sa_handler == SIG_IGN;
    if (ignored && signal != SIGCONT && signal != SIGWINCH) continue;
    void (*handler)(int) = signal == SIGTSTP    ? onStop
                           : signal == SIGCONT  ? onContinue
                           : signal == SIGWINCH ? onResize
                                                : onFatal;
    setHandler(signal, handler);
    installed[i] = true;
  }
  previousTerminate = std::set_terminate(onTerminate);
  if (!exitHookInstalled) exitHookInstalled = std::atexit(onExit) == 0;
}

void removeSignalHandlers() {
  for (int i = 0; i < signalCount; ++i) {
    if (installed[i]) ::sigaction(handledSignal(i), &previous[i], nullptr);
    installed[i] = false;
  }
  std::set_terminate(previousTerminate);
}

SignalsHeld::SignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : asynchronousSignals) sigaddset(&set, signal);
  ::sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalsHeld::~SignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace quillset
