#pragma once

// Test support for the configuration phase: case names and CR LF lines.

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {

// A test case's description as a test name.
inline std::string caseName(std::string_view what) {
  std::string name;
  for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Lines joined, each ended by CR LF.
inline std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

}  // namespace quillset::test
