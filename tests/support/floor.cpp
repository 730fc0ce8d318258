/*
 * Performs the search and the review with plain system calls over 128-byte records, as a baseline
 * for timing. floorSearch parses the hub list, reads the whole conference file once per entry and
 * writes the gathered lines at the end. floorReview copies the file, flushes the copy and reads
 * the original again. confLines extracts the same kind of lines from a .cnf text, so the two
 * results can be compared.
 */
#include "floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "fixtures.h"

namespace quillset::test {

namespace {

constexpr std::size_t blockSize = 1 << 20;  // a whole number of 128-byte records

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Owns the descriptor and cannot be copied, since a second close could hit a number already
// reused. A failed open throws from the constructor, so the destructor never sees -1.
class Descriptor {
 public:
  Descriptor(const std::filesystem::path& path, int flags)
      : fd_(::open(path.c_str(), flags, 0644)) {
    if (fd_ < 0) fail("open " + path.string());
  }
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Returns 0 only at the end of the file (for a nonzero size); an interrupted read is repeated and
// other errors throw.
std::size_t readSome(int fd, char* into, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) fail("read");
  }
}

// Fills the block as far as the file allows, so every record lies whole in it.
std::size_t readBlock(int fd, char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    std::size_t n = readSome(fd, into + got, size - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

// A write may take only part of the data, so the loop goes on from where it stopped. A result of 0
// counts as failure, which keeps the loop from spinning.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write");
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

struct Wanted {
  std::string name;
  std::string id;
};

// Header, then "choice,name,id,tag" lines: the generated lists quote nothing.
std::vector<Wanted> hubEntries(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && !in) throw std::runtime_error("cannot read " + path.string());
  std::vector<Wanted> entries;
  std::size_t line = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string_view row(text.data() + at, end - at);
    at = end + 2;
    if (++line <= 2) continue;
    // In "1,Ham Radio Chat,104,HAMRCHA" the commas stand at 1, 16 and 20, which gives the name
    // "Ham Radio Chat" and the id "104".
    std::size_t first = row.find(',');
    std::size_t second = row.find(',', first + 1);
    std::size_t third = row.find(',', second + 1);
    if (third == std::string_view::npos) throw std::runtime_error("bad hub list line");
    entries.push_back({std::string(row.substr(first + 1, second - first - 1)),
                       std::string(row.substr(second + 1, third - second - 1))});
  }
  return entries;
}

}  // namespace

std::size_t floorSearch(const std::filesystem::path& directory, std::string_view hubListName,
                        const std::filesystem::path& output) {
  std::vector<Wanted> entries = hubEntries(directory / std::string(hubListName));
  std::vector<char> block(blockSize);
  std::string lines;
  std::size_t found = 0;
  const auto file = directory / std::string(conferenceFileName);
  for (const Wanted& entry : entries) {
    Descriptor in(file, O_RDONLY);
    std::size_t number = 0;
    for (;;) {
      std::size_t got = readBlock(in.get(), block.data(), block.size());
      // An incomplete record at the end of the file is left out.
      for (std::size_t offset = 0; offset + 128 <= got; offset += 128) {
        // Counts from 1 and runs on across blocks, starting again for each entry. A match in the
        // second record for id 104 gives "CONF= 2,104".
        ++number;
        std::string_view field(block.data() + offset + 3, 40);
        if (field.find(entry.name) != std::string_view::npos) {
          lines += "CONF= " + std::to_string(number) + "," + entry.id + "\r\n";
          ++found;
        }
      }
      // readBlock stops short only at the end of the file, so a partly filled block is the last
      // one.
      if (got < block.size()) break;
    }
  }
  Descriptor out(output, O_WRONLY | O_CREAT | O_TRUNC);
  writeAll(out.get(), lines.data(), lines.size());
  return found;
}

std::size_t floorReview(const std::filesystem::path& directory,
                        const std::filesystem::path& backup) {
  const auto file = directory / std::string(conferenceFileName);
  std::vector<char> block(blockSize);
  {
    Descriptor in(file, O_RDONLY);
    Descriptor out(backup, O_WRONLY | O_CREAT | O_TRUNC);
    for (;;) {
      // Short reads do no harm here, because copying and counting bytes need no record borders.
      std::size_t got = readSome(in.get(), block.data(), block.size());
      if (got == 0) break;
      writeAll(out.get(), block.data(), got);
    }
    if (::fsync(out.get()) != 0) fail("fsync " + backup.string());
  }
  Descriptor in(file, O_RDONLY);
  std::size_t bytes = 0;
  for (;;) {
    std::size_t got = readSome(in.get(), block.data(), block.size());
    if (got == 0) break;
    bytes += got;
  }
  // The division drops an incomplete record: 300 bytes count as 2.
  return bytes / 128;
}

std::string confLines(std::string_view cnfText) {
  std::string lines;
  std::size_t at = 0;
  while (at < cnfText.size()) {
    std::size_t end = cnfText.find("\r\n", at);
    // Steps past the CR LF so that it stays with its line; a last line without one is taken as it
    // stands.
    end = end == std::string_view::npos ? cnfText.size() : end + 2;
    std::string_view line = cnfText.substr(at, end - at);
    if (line.starts_with("CONF=")) lines += line;
    at = end;
  }
  return lines;
}

}  // namespace quillset::test
