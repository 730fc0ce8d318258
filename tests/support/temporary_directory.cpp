/*
 * Makes uniquely named directories with mkdtemp, throwing when it cannot.
 */
#include "temporary_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace quillset::test {

std::filesystem::path makeTemporaryDirectory(std::string_view prefix,
                                             const std::filesystem::path& parent) {
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so the pattern afterwards holds the
  // directory's real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory under " + parent.string());
  }
  return pattern;
}

}  // namespace quillset::test
