#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillset {

// A command the program prints for the sysop to type again (--restore, --check, --backups, the
// refresh of a .cnf): the program with the same -C DIR it was given, so the command acts on
// the same BBS wherever it is typed, and the options that say what to do.
class CommandToType {
 public:
  // The program for the directory it was started in.
  CommandToType() : CommandToType(std::nullopt) {}
  explicit CommandToType(const std::optional<std::string>& directory);

  // The same command and an option ("--restore"), or an option and its value ("--check",
  // hub); a value beginning with a dash is joined by "=", as it would otherwise be read as an
  // option.
  CommandToType with(std::string_view option) const;
  CommandToType with(std::string_view option, std::string_view value) const;

  // `sentence` with the command at its "{}", so that it reads and pastes right. Where the
  // sentence puts "{}" in single quotes, a word that needs quoting is given in double quotes;
  // a word those cannot hold as it stands (one of " $ ` \ ! or a control byte) makes it
  // `commandLast` instead, the same sentence with the command at its end, after a colon, each
  // word quoted as a shell reads it alone. Where "{}" stands bare, the command is given so.
  std::string in(std::string_view sentence, std::string_view commandLast = {}) const;

 private:
  // One word for the shell: `lead` as it stands ("quillset", "-C", "--check=") and then the
  // value, if any, as the program is to get it, quoted where it needs it.
  struct Word {
    std::string lead;
    std::optional<std::string> value;
  };
  std::vector<Word> words_;
};

}  // namespace quillset
