#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/key_source.h"

namespace quillset::test {

// Keys for tests, in bursts: the keys of one burst are all waiting at once (typed ahead or
// pasted); between bursts none is waiting until the editor blocks for the next one. When the
// script is used up, the input has run out.
class ScriptedKeySource : public KeySource {
 public:
  ScriptedKeySource() = default;

  // One burst of one-byte keys.
  ScriptedKeySource& type(const std::string& bytes) {
    std::deque<Key> burst;
    for (char c : bytes) burst.push_back(Key(1, c));
    bursts_.push_back(std::move(burst));
    return *this;
  }
  // One key (ordinary or extended) as a burst of its own.
  ScriptedKeySource& press(const Key& key) {
    bursts_.push_back(std::deque<Key>{key});
    return *this;
  }
  // Several keys in one burst.
  ScriptedKeySource& burst(const std::vector<Key>& keys) {
    bursts_.emplace_back(keys.begin(), keys.end());
    return *this;
  }

  std::optional<Key> nextKey() override {
    if (!current_.empty()) return take();
    if (bursts_.empty()) throw KeySourceExhausted{};
    return std::nullopt;
  }
  Key awaitKey() override {
    while (current_.empty()) {
      if (bursts_.empty()) throw KeySourceExhausted{};
      current_ = std::move(bursts_.front());
      bursts_.pop_front();
    }
    return take();
  }
  void discardKeys() override {
    current_.clear();
    ++discards;
  }
  void pause() override { ++pauses; }
  bool interactive() const override { return interactiveSource; }

  bool exhausted() const { return current_.empty() && bursts_.empty(); }

  bool interactiveSource = false;
  int discards = 0;
  int pauses = 0;

 private:
  Key take() {
    Key key = current_.front();
    current_.pop_front();
    return key;
  }

  std::deque<std::deque<Key>> bursts_;
  std::deque<Key> current_;
};

}  // namespace quillset::test
