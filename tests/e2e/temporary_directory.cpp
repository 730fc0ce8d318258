/*
 * Builds a name pattern under the system's temporary directory and has mkdtemp fill it in and
 * create the directory.
 */
#include "temporary_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace e2e {

std::filesystem::path makeTemporaryDirectory(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace e2e
