#pragma once

// Names for the rows of tables of cases, made of letters, digits and underscores as test names
// must be.

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace quillset::test {

// A row's description: letters and digits as they are, every other run of bytes one underscore.
inline std::string caseName(std::string_view what) {
  std::string name;
  for (char c : what) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// What a row types, told apart from every other typed text: a blank is an underscore, other
// signs are spelt out ("1E-1" is 1EMinus1) and a run of more than four equal bytes is counted
// ("_400x9_").
inline std::string typedName(std::string_view typed) {
  auto spelt = [](char c) -> std::string {
    if (std::isalnum(static_cast<unsigned char>(c))) return std::string(1, c);
    switch (c) {
      case ' ':
        return "_";
      case '\t':
        return "Tab";
      case '\n':
        return "Lf";
      case '-':
        return "Minus";
      case '+':
        return "Plus";
      case '.':
        return "Dot";
      case ',':
        return "Comma";
      case '&':
        return "Amp";
      case '%':
        return "Percent";
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "Byte%02X", static_cast<unsigned char>(c));
    return hex;
  };
  if (typed.empty()) return "empty";
  std::string name;
  for (std::size_t at = 0; at < typed.size();) {
    std::size_t run = 1;
    while (at + run < typed.size() && typed[at + run] == typed[at]) ++run;
    if (run > 4) {
      name += "_" + std::to_string(run) + "x" + spelt(typed[at]) + "_";
    } else {
      for (std::size_t i = 0; i < run; ++i) name += spelt(typed[at]);
    }
    at += run;
  }
  return name;
}

}  // namespace quillset::test
