#pragma once

// What a fuzz target does when an invariant breaks: say which one, then abort, so libFuzzer
// keeps the input and the replay test fails on it.

#include <cstdio>
#include <cstdlib>

namespace quillset::fuzz {

inline void require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace quillset::fuzz
