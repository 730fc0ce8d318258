/*
 * Gives a test its own directory and the means to fill, read, list and empty it. The constructors
 * make the directory and keep its path in path_, which the other methods join with the names they
 * are given. None of them caches anything, so each call reports what is on disk at that moment,
 * including what a program under test has changed.
 */
#include "temporary_bbs.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "file_flags.h"
#include "temporary_directory.h"

namespace quillset::test {

namespace {

// Memory-backed where there is one: closing after an append syncs to disk, which costs
// milliseconds per file on a real disk.
std::filesystem::path makeBbsDirectory() {
  // The error code only keeps the question from throwing: a system without /dev/shm goes straight
  // to the ordinary temporary directory.
  std::error_code ignored;
  if (std::filesystem::is_directory("/dev/shm", ignored)) {
    try {
      return makeTemporaryDirectory("quillset-bbs", "/dev/shm");
    } catch (const std::runtime_error&) {
      // Not writable here: the ordinary place will do.
    }
  }
  return makeTemporaryDirectory("quillset-bbs");
}

}  // namespace

TemporaryBbs::TemporaryBbs() : path_(makeBbsDirectory()) {}

TemporaryBbs::TemporaryBbs(const std::filesystem::path& parent)
    : path_(makeTemporaryDirectory("quillset-bbs", parent)) {}

TemporaryBbs::~TemporaryBbs() {
  std::error_code ignored;
  // The order matters: entries can only be deleted from a directory its owner may write to, and
  // marked files must be unmarked before remove_all. The overloads taking an error code keep a
  // failure there from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  unmarkFiles(path_);
  std::filesystem::remove_all(path_, ignored);
}

void TemporaryBbs::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open needs no check of its own: the stream keeps its error state through the write
  // and ends up here too.
  if (!out) throw std::runtime_error("cannot write " + std::string(name));
}

std::optional<std::string> TemporaryBbs::read(std::string_view name) const {
  std::error_code error;
  // This follows links, so a link to a regular file is read through. An empty file gives an empty
  // string, not nullopt.
  if (!std::filesystem::is_regular_file(path_ / name, error)) return std::nullopt;
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TemporaryBbs::exists(std::string_view name) const {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, error));
}

std::set<std::string> TemporaryBbs::names() const {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    found.insert(entry.path().filename().string());
  return found;
}

void TemporaryBbs::reset(const std::vector<std::pair<std::string, std::string>>& files) const {
  // Only the entries go, not the directory itself, so path_ stays valid. If a name is given twice,
  // the later bytes win, because write truncates.
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    std::filesystem::remove_all(entry.path());
  for (const auto& [name, bytes] : files) write(name, bytes);
}

std::map<std::string, std::string> TemporaryBbs::contents() const {
  std::map<std::string, std::string> all;
  for (const std::string& name : names()) all[name] = read(name).value_or("<not a regular file>");
  return all;
}

void TemporaryBbs::copyFrom(const std::filesystem::path& directory) const {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    write(entry.path().filename().string(),
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
}

}  // namespace quillset::test
