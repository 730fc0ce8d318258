#include "shell_words.h"

#include <cstdio>
#include <stdexcept>

namespace quillset::test {

std::vector<std::string> shellWords(const std::string& typed) {
  // The shell's printf ends each word with a NUL byte, which no argument can hold.
  FILE* shell = ::popen(("printf '%s\\0' " + typed).c_str(), "r");
  if (shell == nullptr) throw std::runtime_error("no /bin/sh to split a command line");
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) out.append(buffer, n);
  if (::pclose(shell) != 0) throw std::runtime_error("/bin/sh refused: " + typed);
  std::vector<std::string> words;
  for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos;
       start = end + 1) {
    words.push_back(out.substr(start, end - start));
  }
  return words;
}

}  // namespace quillset::test
