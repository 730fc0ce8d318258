#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/command_to_type.h"

namespace quillset {

// The answers a run without a keyboard takes from its options, in place of the keys the
// dialogue would wait for.
struct OptionAnswers {
  // The hub list imported, as the first hub question would be answered.
  std::string hubName;
  // The y/n answer to each offer: every one, none, or those whose tag is one of `tags`.
  enum class Accept { all, none, tags };
  Accept accept = Accept::none;
  std::vector<std::string> tags;
  // Typed where an accepted entry's security choice asks for a level.
  std::optional<std::int32_t> level;
  // The configuration question: N; Y with the nine answers from a file; Y with the earlier
  // <hub>.cnf's lines kept.
  enum class Configure { no, file, keep };
  Configure configure = Configure::no;
  std::string answersFile;  // for Configure::file, as given
  // The list the .cnf is named after and read from, as the second hub question would be
  // answered; nullopt: `hubName`.
  std::optional<std::string> cnfHubName;

  const std::string& cnfHub() const { return cnfHubName ? *cnfHubName : hubName; }
};

// What the sysop's options change in a run.
struct RunOptions {
  // Offer only the entries the BBS does not carry yet.
  bool newOnly = false;
  // A run whose answers are options: no key is read and no screen drawn.
  std::optional<OptionAnswers> answers;
  // The program as the sysop types it again in the commands the run prints (with -C DIR).
  CommandToType command{};
};

}  // namespace quillset
