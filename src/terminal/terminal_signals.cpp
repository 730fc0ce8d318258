#include "terminal/terminal_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

void writeRaw(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(descriptor, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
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
  wake();
  errno = savedErrno;
}

void onStop(int signal) {
  int savedErrno = errno;
  restoreNow(true);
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
  restoreNow(true);
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void onExit() {
  if (shared.armed) restoreNow(true);
}

}  // namespace

void restoreNow(bool writeFarewell) {
  if (!shared.raw) return;
  shared.raw = 0;
  if (writeFarewell && shared.display >= 0) {
    int active = shared.activeFarewell;
    writeRaw(shared.display, shared.farewell[active],
             static_cast<std::size_t>(shared.farewellLength[active]));
  }
  ::tcsetattr(shared.modes, TCSANOW, &shared.saved);
}

void installSignalHandlers() {
  for (int i = 0; i < signalCount; ++i) {
    int signal = handledSignal(i);
    if (signal == 0 || ::sigaction(signal, nullptr, &previous[i]) != 0) continue;
    // Whoever started the program chose to have it ignore this one (nohup, a background job).
    bool ignored = previous[i].sa_handler == SIG_IGN;
    if (ignored && signal != SIGCONT && signal != SIGWINCH) continue;
    void (*handler)(int) = signal == SIGHUP     ? onHangup
                           : signal == SIGTSTP  ? onStop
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
