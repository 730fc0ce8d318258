#pragma once

#include <optional>

#include "console/key.h"

namespace quillset {

// Thrown by a KeySource whose redirected input has run out and holds no more keys.
struct KeySourceExhausted {};

// Where keys come from: the terminal's decoder or redirected standard input. A source only
// ever delivers keys of the PC keyboard (one byte, or 0 and an extended code); keys without
// a PC equivalent are dropped before they get here.
class KeySource {
 public:
  virtual ~KeySource() = default;

  // The next key if one is already waiting, without blocking; nullopt when none is.
  // Throws KeySourceExhausted when the input has ended and no key is left.
  virtual std::optional<Key> nextKey() = 0;

  // Blocks until a key arrives and returns it; the display is brought up to date first.
  // Throws KeySourceExhausted when the input ends first.
  virtual Key awaitKey() = 0;

  // Drops every key waiting (the break sequence discards typed-ahead keys).
  virtual void discardKeys() = 0;

  // Pauses briefly without taking keys (the break sequence's short pause).
  virtual void pause() = 0;

  // True when a person at a terminal types the keys and sees the screen (standard input
  // and output are both the terminal): only then does the break sequence wait for a key.
  virtual bool interactive() const = 0;
};

}  // namespace quillset
