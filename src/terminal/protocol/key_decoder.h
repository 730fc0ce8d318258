#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"
#include "terminal/protocol/reply_parser.h"

namespace quillset {

// How the terminal encodes characters above 127.
enum class InputEncoding { utf8, cp437 };

// Turns the bytes a terminal sends into the keys of the PC keyboard (one byte, or 0 and an
// extended code). Keys without a PC equivalent are dropped. Pure: the caller reads the
// terminal and says when the Escape gap has passed, so the same bytes give the same keys
// however they are split into reads.
class KeyDecoder {
 public:
  explicit KeyDecoder(InputEncoding encoding = InputEncoding::utf8) : encoding_(encoding) {}

  void feed(std::string_view bytes);

  // The next `count` bytes were typed under the shell's line settings, which turned Enter's
  // CR into LF: their LFs are taken as Enter.
  void typedAheadUnderShell(std::size_t count) { translatedAhead_ = count; }

  // True while the bytes so far may still grow into a longer sequence (an Escape, or a
  // sequence without its final byte): the caller calls timeout() when nothing follows soon.
  bool pending() const { return state_ != State::ground; }
  // Nothing followed: a lone ESC is Escape; an unfinished sequence is resolved or dropped.
  void timeout();

  bool hasKey() const { return !keys_.empty(); }
  std::optional<Key> takeKey();
  void clearKeys() { keys_.clear(); }

  // The terminal's answers among the keys, and what they say.
  ReplyParser& replies() { return replies_; }
  const ReplyParser& replies() const { return replies_; }

 private:
  enum class State { ground, escape, csi, ss3, linuxFunction, osc, oscEscape };

  void feedByte(std::uint8_t byte);
  void escape(std::uint8_t byte);
  void sequence(std::uint8_t byte);
  void osc(std::uint8_t byte);
  void ground(std::uint8_t byte);
  void utf8Byte(std::uint8_t byte);
  void finishCsi(std::uint8_t final);
  void finishSs3(std::uint8_t final);
  void finishOsc();
  struct Press;
  void push(const Press& press);
  void pushEscapeBefore();
  void push(Key key) { keys_.push_back(std::move(key)); }

  InputEncoding encoding_;
  std::size_t translatedAhead_ = 0;
  State state_ = State::ground;
  // An Escape came right before this sequence: Alt for the keys that have an Alt code
  // (rxvt's way), else an Escape of its own.
  bool escapeBefore_ = false;
  std::string parameters_;       // parameter and intermediate bytes of the sequence so far
  char stringIntroducer_ = ']';  // of the string in state osc: ']' OSC, 'P' DCS
  bool overlong_ = false;        // more of them than any key has: dropped at the final byte
  char32_t utf8Value_ = 0;
  int utf8Left_ = 0;
  char32_t utf8Minimum_ = 0;
  std::deque<Key> keys_;
  ReplyParser replies_;
};

}  // namespace quillset
