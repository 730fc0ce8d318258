/*
 * Sends the caller's questions, the cursor query and the device attributes query in a single
 * write, then feeds whatever comes back to the decoder, which parts answers from typed keys. The
 * attributes answer ends the wait. A timeout is not an error by itself: a cursor report that
 * arrived before it is still returned.
 */
#include "terminal/cursor_query.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "terminal/os/write_all.h"

namespace quillset {

namespace {

long long millisecondsNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

std::optional<CursorReport> askCursorPosition(int replies, int display, KeyDecoder& decoder,
                                              int timeoutMs, std::string_view questions) {
  decoder.replies().expect();
  if (!writeAll(display, std::string(questions) + "\x1b[6n\x1b[c")) return std::nullopt;
  awaitAnswers(replies, decoder, timeoutMs);
  return decoder.replies().takeCursorReport();
}

bool awaitAnswers(int replies, KeyDecoder& decoder, int timeoutMs) {
  // The end is fixed once, so keys trickling in or interrupted polls cannot stretch the wait:
  // after 300 of 1000 ms, poll gets 700.
  long long deadline = millisecondsNow() + timeoutMs;
  while (!decoder.replies().attributesAnswered()) {
    long long left = deadline - millisecondsNow();
    if (left <= 0) return false;
    pollfd request{replies, POLLIN, 0};
    int ready = ::poll(&request, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[256];
    ssize_t n = ::read(replies, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of input, where poll would keep reporting ready and the loop would spin.
    if (n <= 0) return false;
    decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  return true;
}

}  // namespace quillset
