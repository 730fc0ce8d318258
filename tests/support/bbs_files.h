#pragma once

// The BBS directory of one fault run and the bytes of the files in it, laid out by hand so
// that the checks do not lean on the code under test.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scenario_data.h"

namespace quillset::test {

class WorkDirectory {
 public:
  WorkDirectory();
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  // nullopt when there is no regular file of exactly that name.
  std::optional<std::string> read(std::string_view name) const;
  std::set<std::string> names() const;
  // Empties the directory and fills it with the given files.
  void reset(const std::vector<std::pair<std::string, std::string>>& files) const;

 private:
  std::string path_;
};

// The records and hub lists are built by the one builder all tests share.

// The program's final screens as standard output shows them in pipe mode.
std::vector<std::string> errorScreenRows();
std::vector<std::string> closingScreenRows();
// The dial-up numbers the closing screen is run with.
inline constexpr const char* dialUp1 = "(555) 201-0001";
inline constexpr const char* dialUp2 = "(555) 201-0002";

std::vector<std::string> lines(std::string_view text);

bool validUtf8(std::string_view text);

}  // namespace quillset::test
