#include "read_gate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "temporary_directory.h"
#include "terminal_session.h"

namespace quillset::test {

ReadGate::ReadGate(std::string fileName, int opening)
    : directory_(makeTemporaryDirectory("quillset-gate")),
      fileName_(std::move(fileName)),
      opening_(opening) {
  const std::string fifo = (directory_ / "pass").string();
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // Read and write: the program's open never waits, and the words stay in the FIFO until the
  // program takes them.
  fifo_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fifo_ < 0) throw std::runtime_error("cannot open the gate's FIFO");
}

ReadGate::~ReadGate() {
  ::close(fifo_);
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

Environment ReadGate::environment(const TemporaryBbs& directory) const {
  return {
      {"LD_PRELOAD", interposerBinary()},
      {"QUILLSET_FAULT_DIR", std::filesystem::canonical(directory.path()).string()},
      {"QUILLSET_GATE_DIR", directory_.string()},
      {"QUILLSET_GATE_FILE", fileName_},
      {"QUILLSET_GATE_OPENING", std::to_string(opening_)},
      // The interposer comes before the sanitizer runtime in a sanitized build.
      {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
  };
}

int ReadGate::timesHeld() const {
  std::ifstream held(directory_ / "held");
  int count = 0;
  std::string line;
  while (std::getline(held, line)) ++count;
  return count;
}

void ReadGate::pass() {
  if (::write(fifo_, "p", 1) != 1) throw std::runtime_error("cannot pass the gate");
  ++passes_;
}

void ReadGate::openForGood() {
  if (::write(fifo_, "o", 1) != 1) throw std::runtime_error("cannot open the gate");
}

// The program sends a frame at most once in this interval, as its coarse clock tells; held
// at the gate for longer, it sends one the next time it looks at that clock, which it does
// every so many screen changes.
std::chrono::milliseconds holdForAFrame() {
  constexpr std::chrono::milliseconds frameInterval{33};
  timespec resolution{};
  ::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
  auto tick = std::chrono::ceil<std::chrono::milliseconds>(
      std::chrono::seconds(resolution.tv_sec) + std::chrono::nanoseconds(resolution.tv_nsec));
  return frameInterval + 2 * tick;
}

bool passUntil(TerminalSession& session, ReadGate& gate, const std::function<bool()>& condition,
               std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const auto hold = holdForAFrame();
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    bool atGate = session.waitFor([&] { return condition() || gate.timesHeld() > gate.passes(); },
                                  std::max(left, std::chrono::milliseconds(0)));
    if (condition()) return true;
    if (!atGate || !session.running()) return false;
    // Held past a frame interval, so the reads let through next show on the screen.
    if (session.waitFor(condition, hold)) return true;
    gate.pass();
  }
}

}  // namespace quillset::test
