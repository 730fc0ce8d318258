#include "cnf/name_finder.h"

namespace quillset {

NameFinder::NameFinder(std::string_view name) : name_(name) {
  // Set for every name, even one never found, so that nothing is ever compared with unset bytes.
#if defined(__SSE2__)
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

}  // namespace quillset
