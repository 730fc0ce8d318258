/*
 * Opens a pseudo-terminal of a given size, so that code under test can use the slave end while the
 * test types, collects output and inspects settings. The settings saved at construction are the
 * baseline for later comparison, and output accumulates across calls until it is cleared.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace quillset::test {

// A pseudo-terminal pair; the test plays the terminal on the master side.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(int rows = 25, int columns = 80) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A failure here leaves slave_ at -1, which a test can check through slave().
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
    ::tcgetattr(slave_, &original_);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  int slave() const { return slave_; }
  int master() const { return master_; }
  const termios& original() const { return original_; }

  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the program wrote, until `until` has arrived or a while has passed.
  std::string received(std::string_view until = {}, int waitMs = 1000) {
    for (;;) {
      // The search covers everything kept since the last forget(), so text from an earlier call
      // ends the wait at once.
      if (!until.empty() && received_.find(until) != std::string::npos) break;
      pollfd request{master_, POLLIN, 0};
      // The limit applies to each wait, not to the whole call: output that keeps trickling in
      // extends it. With no `until`, 20 ms of silence ends the collection.
      if (::poll(&request, 1, until.empty() ? 20 : waitMs) <= 0) break;
      char buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return received_;
  }

  termios now() const {
    termios current{};
    ::tcgetattr(slave_, &current);
    return current;
  }

  // Compares the four flag words and the control characters, but not the line speeds.
  bool restored() const {
    termios current = now();
    return current.c_iflag == original_.c_iflag && current.c_oflag == original_.c_oflag &&
           current.c_lflag == original_.c_lflag && current.c_cflag == original_.c_cflag &&
           std::equal(std::begin(current.c_cc), std::end(current.c_cc), std::begin(original_.c_cc));
  }

  // Typed, and waited for until the program side can read it: a pseudo-terminal passes
  // bytes on in the background.
  void typeAndWait(std::string_view bytes) {
    // In canonical mode the slave turns readable only once a line is complete, so bytes without a
    // line end use up the full second.
    type(bytes);
    pollfd request{slave_, POLLIN, 0};
    ::poll(&request, 1, 1000);
  }

  void forget() { received_.clear(); }

  void makeRaw() {
    termios raw = original_;
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    // Raw mode becomes the new baseline, so restored() then expects raw settings.
    original_ = raw;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  std::string received_;
};

}  // namespace quillset::test
