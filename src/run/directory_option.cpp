/*
 * Turns the reason a directory cannot be used into one -C line, its name made printable first.
 */
#include "run/directory_option.h"

#include "files/file_system.h"
#include "text/printable.h"

namespace quillset {

std::optional<std::string> directoryProblem(const std::string& directory) {
  std::optional<std::string> why = whyNoDirectory(directory);
  if (!why) return std::nullopt;
  return "-C '" + printable(directory) + "': " + *why;
}

}  // namespace quillset
