#include "run/directory_option.h"

#include <string_view>

#include "files/file_system.h"
#include "text/printable.h"

namespace quillset {

namespace {

bool needsNoQuotes(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

// In single quotes, each single quote closed, escaped and reopened: no byte is special.
std::string shellQuoted(std::string_view text) {
  if (needsNoQuotes(text)) return std::string(text);
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::optional<std::string> directoryProblem(const std::string& directory) {
  std::optional<std::string> why = whyNoDirectory(directory);
  if (!why) return std::nullopt;
  return "-C '" + printable(directory) + "': " + *why;
}

std::string commandToType(const std::optional<std::string>& directory) {
  if (!directory) return "quillset";
  // A value beginning with a dash would be read as an option; the same directory by ./ is not.
  std::string given = directory->starts_with('-') ? "./" + *directory : *directory;
  return "quillset -C " + shellQuoted(given);
}

std::string optionToType(std::string_view option, std::string_view value) {
  if (value.starts_with('-')) return std::string(option) + "=" + shellQuoted(value);
  return std::string(option) + " " + shellQuoted(value);
}

}  // namespace quillset
