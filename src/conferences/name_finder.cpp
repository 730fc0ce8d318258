#include "conferences/name_finder.h"

#include <algorithm>

#include "text/letter_case.h"

namespace quillset {

NameFinder::NameFinder(std::string_view name) : name_(name) {
  // Set for every name, even one never found, so that nothing is ever compared with unset bytes.
#if defined(QUILLSET_NAME_SEARCH_SSE2)
  first_ = _mm_set1_epi8(name_[0]);
  second_ = _mm_set1_epi8(name_.size() > 1 ? name_[1] : '\0');
#endif
  // An empty name would match every record and the empty read past the last one.
  if (name.empty() || name.size() > nameFieldSize) return;
  const std::size_t lastStart = nameFieldSize - name.size();
  possibleStarts_ = (std::uint64_t{1} << (lastStart + 1)) - 1;
  rest_ = name.size() - 1;
  anySecond_ = name.size() == 1 ? ~std::uint64_t{0} : 0;
}

bool nameFound(std::string_view name, std::span<const std::uint8_t, nameFieldSize> field) {
  return NameFinder(name).foundIn(field);
}

std::string_view storedName(std::string_view name) {
  return name.substr(0, std::min(name.size(), nameFieldSize - 1));
}

NameField lowerCased(std::span<const std::uint8_t, nameFieldSize> field) {
  NameField result{};
  for (std::size_t i = 0; i < nameFieldSize; ++i) {
    result[i] = static_cast<std::uint8_t>(lowerCased(static_cast<char>(field[i])));
  }
  return result;
}

std::string lowerCased(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = lowerCased(c);
  return text;
}

}  // namespace quillset
