#pragma once

// Test support: a fresh directory per test, removed afterwards.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "temporary_directory.h"

namespace quillset::test {

class TestDirectory {
 public:
  TestDirectory() : path_(makeDirectory().string()) {}
  ~TestDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + std::string(name));
  }
  std::string read(std::string_view name) const {
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + std::string(name));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // Memory-backed where there is one: closing after an append syncs to disk, which costs
  // milliseconds per test on a real disk.
  static std::filesystem::path makeDirectory() {
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored)) {
      try {
        return makeTemporaryDirectory("quillset-conferences", "/dev/shm");
      } catch (const std::runtime_error&) {
        // Not writable here: the ordinary place will do.
      }
    }
    return makeTemporaryDirectory("quillset-conferences");
  }

  std::string path_;
};

}  // namespace quillset::test
