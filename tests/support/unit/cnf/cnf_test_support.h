#pragma once

// Test support for the configuration phase: a fresh directory per test and the bytes of the
// files it reads.

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// A 128-byte conference record laid out byte by byte as the BBS package stores it: security
// word at 0 and 64, the name field at 3 (length, name, `fill`), the tag field at 112.
inline std::string conferenceRecord(std::string_view name, std::string_view tag, char fill = '\x2E',
                                    std::uint8_t level = 200) {
  std::string record(128, '\0');
  record[0] = static_cast<char>(level);
  record[2] = '\x01';
  record[3] = static_cast<char>(name.size());
  for (std::size_t i = 0; i < 39; ++i) record[4 + i] = i < name.size() ? name[i] : fill;
  record[43] = '>';
  record[46] = '\x01';
  record[47] = '\x01';
  record[48] = '<';
  record[51] = 'c';
  record[64] = static_cast<char>(level);
  for (std::size_t i = 66; i < 110; ++i) record[i] = ' ';
  record[112] = static_cast<char>(tag.size());
  for (std::size_t i = 0; i < 15; ++i) record[113 + i] = i < tag.size() ? tag[i] : ' ';
  return record;
}

// The RIVULET hub list: host RIVULET, tag "Riverbank BBS, hub node", three entries in three
// different layouts.
inline const std::string& rivuletList() {
  static const std::string bytes = crlfLines({
      "RIVULET",
      "Riverbank BBS, hub node",
      "1,General Chat,101,GENERAL",
      "  0 , \"Sysops, Only\" , 102 , SYSOPS",
      "1",
      "Programmers Corner",
      "103",
      "CODING",
  });
  return bytes;
}

}  // namespace quillset::test
