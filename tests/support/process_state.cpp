#include "process_state.h"

#include <sys/syscall.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace quillset::test {

namespace {

std::string procFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool stopped(pid_t pid) {
  // "pid (command) state ...": the command may hold spaces and parentheses of its own.
  std::string stat = procFile(pid, "stat");
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool waitingWithoutTimeout(pid_t pid) {
  // "number arg1 arg2 arg3 ..." while blocked in a system call; "running" otherwise.
  std::istringstream call(procFile(pid, "syscall"));
  long number = -1;
  std::string fds, count, timeout;
  if (!(call >> number >> fds >> count >> timeout)) return false;
  // The key wait polls the terminal and the signal wake-up pipe; a wait to write polls one.
  if (count != "0x2") return false;
#ifdef SYS_poll
  // An int of -1, however the register's upper half reads.
  if (number == SYS_poll) return timeout == "0xffffffff" || timeout == "0xffffffffffffffff";
#endif
  // The emulator's form of a poll without a timeout, whatever call the program made.
  return number == SYS_ppoll && timeout == "0x0";
}

bool waitingForPipedKeys(pid_t pid) {
  std::istringstream call(procFile(pid, "syscall"));
  long number = -1;
  std::string fds, count, timeout;
  if (!(call >> number >> fds >> count >> timeout)) return false;
  if (count != "0x1") return false;
#ifdef SYS_poll
  if (number == SYS_poll) return timeout == "0xffffffff" || timeout == "0xffffffffffffffff";
#endif
  return number == SYS_ppoll && timeout == "0x0";
}

bool blockedInWrite(pid_t pid) {
  std::istringstream call(procFile(pid, "syscall"));
  long number = -1;
  return call >> number && number == SYS_write;
}

}  // namespace quillset::test
