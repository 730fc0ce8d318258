#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillset::test {

// A fresh, empty BBS home directory for one test, removed with everything in it afterwards,
// even when the test left it read-only or marked its files immutable.
class TemporaryBbs {
 public:
  TemporaryBbs();
  // Made under `parent` instead, on whatever file system that is.
  explicit TemporaryBbs(const std::filesystem::path& parent);
  ~TemporaryBbs();
  TemporaryBbs(const TemporaryBbs&) = delete;
  TemporaryBbs& operator=(const TemporaryBbs&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string pathOf(std::string_view name) const { return (path_ / name).string(); }

  void write(std::string_view name, std::string_view bytes) const;
  // nullopt when there is no regular file of exactly that name.
  std::optional<std::string> read(std::string_view name) const;
  // Whatever its kind, a dangling link included.
  bool exists(std::string_view name) const;
  // Every entry of the directory, whatever its kind.
  std::set<std::string> names() const;
  // Every entry with its bytes, so that any change to the directory shows.
  std::map<std::string, std::string> contents() const;
  // Every file of `directory` (the sample BBS, say) copied in.
  void copyFrom(const std::filesystem::path& directory) const;
  // Empties the directory and fills it with the given files.
  void reset(const std::vector<std::pair<std::string, std::string>>& files) const;

 private:
  std::filesystem::path path_;
};

}  // namespace quillset::test
