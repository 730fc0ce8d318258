#include "run/command_to_type.h"

#include <algorithm>

namespace quillset {

namespace {

constexpr std::string_view place = "{}";

bool needsNoQuotes(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
  });
}

// In double quotes a shell still expands $ and `, takes \ and " as its own and, typed at an
// interactive prompt, ! too; a control byte is shown escaped, which no one can type as such.
bool fitsInDoubleQuotes(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return std::string_view("\"$`\\!").find(c) != std::string_view::npos || byte < 0x20 ||
           byte == 0x7F;
  });
}

// In single quotes, each single quote closed, escaped and reopened: no byte is special.
std::string singleQuoted(std::string_view text) {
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

std::string filled(std::string_view sentence, const std::string& command) {
  std::string out(sentence);
  std::size_t at = out.find(place);
  if (at != std::string::npos) out.replace(at, place.size(), command);
  return out;
}

}  // namespace

CommandToType::CommandToType(const std::optional<std::string>& directory) {
  words_.push_back({"quillset", std::nullopt});
  if (!directory) return;
  words_.push_back({"-C", std::nullopt});
  // A value beginning with a dash would be read as an option; the same directory by ./ is not.
  words_.push_back({"", directory->starts_with('-') ? "./" + *directory : *directory});
}

CommandToType CommandToType::with(std::string_view option) const {
  CommandToType more = *this;
  more.words_.push_back({std::string(option), std::nullopt});
  return more;
}

CommandToType CommandToType::with(std::string_view option, std::string_view value) const {
  CommandToType more = *this;
  if (value.starts_with('-')) {
    more.words_.push_back({std::string(option) + "=", std::string(value)});
  } else {
    more.words_.push_back({std::string(option), std::nullopt});
    more.words_.push_back({"", std::string(value)});
  }
  return more;
}

std::string CommandToType::in(std::string_view sentence, std::string_view commandLast) const {
  const std::size_t at = sentence.find(place);
  const bool inQuotes = at != std::string_view::npos && at > 0 && sentence[at - 1] == '\'' &&
                        sentence.substr(at + place.size()).starts_with('\'');
  const bool doubleQuotes =
      inQuotes && std::all_of(words_.begin(), words_.end(), [](const Word& word) {
        return !word.value || needsNoQuotes(*word.value) || fitsInDoubleQuotes(*word.value);
      });
  std::string command;
  for (const Word& word : words_) {
    if (!command.empty()) command += ' ';
    command += word.lead;
    if (!word.value) continue;
    if (needsNoQuotes(*word.value)) {
      command += *word.value;
    } else if (doubleQuotes) {
      command += '"' + *word.value + '"';
    } else {
      command += singleQuoted(*word.value);
    }
  }
  if (inQuotes && !doubleQuotes) return filled(commandLast, command);
  return filled(sentence, command);
}

}  // namespace quillset
