#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillset::test {

// A fresh BBS home directory for one run, removed afterwards.
class BbsDirectory {
 public:
  BbsDirectory();
  ~BbsDirectory();
  BbsDirectory(const BbsDirectory&) = delete;
  BbsDirectory& operator=(const BbsDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, std::string_view bytes) const;
  // nullopt when there is no regular file of exactly that name.
  std::optional<std::string> read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Every entry of the directory, whatever its kind.
  std::set<std::string> names() const;

 private:
  std::filesystem::path path_;
};

}  // namespace quillset::test
