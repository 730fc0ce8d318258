#pragma once

// SSE2 wherever the machine has it. QUILLSET_PORTABLE_NAME_SEARCH turns it off, so that the
// portable path, which ARM and 32-bit PCs take, is tested on a PC too.
#if defined(__SSE2__) && !defined(QUILLSET_PORTABLE_NAME_SEARCH)
#define QUILLSET_NAME_SEARCH_SSE2
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "conferences/conference_file.h"

namespace quillset {

// Looks for one name in the name field of record after record, as a pass of the search does:
// whatever depends on the name alone is worked out once, when the pass starts.
class NameFinder {
 public:
  explicit NameFinder(std::string_view name);

  // True when the name (not empty) stands anywhere in the 40 bytes, byte for byte.
  bool foundIn(std::span<const std::uint8_t, nameFieldSize> field) const {
    const auto* bytes = reinterpret_cast<const char*>(field.data());
    // Only where the name's first two bytes stand is the rest compared.
    std::uint64_t candidates = startsOfPrefix(bytes) & possibleStarts_;
    while (candidates != 0) {
      auto at = static_cast<std::size_t>(std::countr_zero(candidates));
      if (std::memcmp(bytes + at + 1, name_.data() + 1, rest_) == 0) return true;
      candidates &= candidates - 1;
    }
    return false;
  }

 private:
  // Bit i is set where the field holds the first byte at i and the second at i + 1.
  std::uint64_t startsOfPrefix(const char* field) const {
#if defined(QUILLSET_NAME_SEARCH_SSE2)
    // Bytes 0-15, 16-31 and 24-39; the last two overlap, which an OR does not mind.
    static_assert(nameFieldSize == 40, "three 16-byte loads cover the name field");
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 24));
    auto bits = [](__m128i chunk, __m128i wanted) {
      return static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted))));
    };
    std::uint64_t first = bits(low, first_) | bits(middle, first_) << 16 | bits(high, first_) << 24;
    std::uint64_t second =
        bits(low, second_) | bits(middle, second_) << 16 | bits(high, second_) << 24;
    return first & (second >> 1 | anySecond_);
#else
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < nameFieldSize; ++i) {
      bool second = anySecond_ != 0 || (i + 1 < nameFieldSize && field[i + 1] == name_[1]);
      if (field[i] == name_[0] && second) bits |= std::uint64_t{1} << i;
    }
    return bits;
#endif
  }

  std::string name_;
  std::size_t rest_ = 0;              // bytes after the first
  std::uint64_t possibleStarts_ = 0;  // where the whole name fits the field (none: never found)
  std::uint64_t anySecond_ = 0;       // all ones for a one-byte name, which has no second byte
#if defined(QUILLSET_NAME_SEARCH_SSE2)
  __m128i first_;
  __m128i second_;
#endif
};

// True when `name` (not empty) stands anywhere in the 40 bytes of the field, byte for byte: the
// rule of the .cnf search, of --check's "In SFMCONF.DAT" and of what a --new-only run passes over.
bool nameFound(std::string_view name, std::span<const std::uint8_t, nameFieldSize> field);

// The name as a record stores it: names longer than 39 bytes keep their first 39.
std::string_view storedName(std::string_view name);

// The name field with the letters A-Z as a-z: a name found in it, itself lowered, matches the
// field in any letter case.
NameField lowerCased(std::span<const std::uint8_t, nameFieldSize> field);
std::string lowerCased(std::string_view name);

}  // namespace quillset
