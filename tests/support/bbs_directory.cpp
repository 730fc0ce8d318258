/*
 * Gives a test a temporary directory of its own and reads and writes whole files in it as raw
 * bytes. The constructor creates the directory and the destructor removes it with all its
 * contents, so paths into it are good only while the object lives.
 */
#include "bbs_directory.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "temporary_directory.h"

namespace quillset::test {

BbsDirectory::BbsDirectory() : path_(makeTemporaryDirectory("quillset-e2e")) {}

BbsDirectory::~BbsDirectory() {
  // The error_code overloads keep the destructor from throwing when the directory cannot be
  // changed or removed.
  std::error_code ignored;
  // A scenario may leave the directory read-only; make it removable again first.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void BbsDirectory::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::optional<std::string> BbsDirectory::read(const std::string& name) const {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path_ / name, error)) return std::nullopt;
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool BbsDirectory::exists(const std::string& name) const {
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, error));
}

std::set<std::string> BbsDirectory::names() const {
  std::set<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    result.insert(entry.path().filename().string());
  return result;
}

}  // namespace quillset::test
