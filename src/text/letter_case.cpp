/*
 * Applies the header's single-letter folding to whole texts.
 */
#include "text/letter_case.h"

#include <algorithm>

namespace quillset {

std::string upperCased(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = upperCased(c);
  return capitals;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes go first: std::equal reads as many bytes from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperCased(x) == upperCased(y);
         });
}

}  // namespace quillset
