/*
 * Turns the shared screen data into the rows expected on standard output, and gives checks the
 * means to split captured text into lines and test it as UTF-8.
 */
#include "bbs_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cp437.h"
#include "temporary_directory.h"

namespace quillset::test {

std::vector<std::string> errorScreenRows() {
  return errorScreen();
}

std::vector<std::string> closingScreenRows() {
  // Standard output carries the code page 437 glyphs as UTF-8 under a UTF-8 locale; the
  // closing screen's last, empty row ends the output.
  std::vector<std::string> rows;
  for (const std::string& row : closingScreen(dialUp1, dialUp2)) {
    rows.push_back(utf8FromCp437(row));
  }
  rows.pop_back();
  return rows;
}

bool validUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow: 0xE2 >> 4 is 14, so 2 more. A stray
    // continuation byte such as 0x82 matches no case and gives -1.
    int more = byte < 0x80         ? 0
               : (byte >> 5) == 6  ? 1
               : (byte >> 4) == 14 ? 2
               : (byte >> 3) == 30 ? 3
                                   : -1;
    if (more < 0 || (more > 0 && i + more >= text.size())) return false;
    for (int k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += more + 1;
  }
  return true;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A final newline adds no empty line: "a\nb\n" gives two lines, and so does "a\nb".
    if (end == std::string_view::npos) end = text.size();
    result.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

}  // namespace quillset::test
