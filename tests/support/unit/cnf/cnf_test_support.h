#pragma once

// Test support for the configuration phase: CR LF lines; with them the case names, which
// every table of the phase uses.

#include <initializer_list>
#include <string>
#include <string_view>

#include "case_name.h"
#include "scenario_data.h"
#include "temporary_bbs.h"

namespace quillset::test {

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
