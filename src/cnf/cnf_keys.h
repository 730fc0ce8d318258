#pragma once

#include <array>
#include <string_view>

namespace quillset {

// What begins each setting line of a .cnf the mail program reads.
inline constexpr std::string_view workDirKey = "WORKDIR=";
inline constexpr std::string_view sfPathKey = "SFPATH=";
inline constexpr std::string_view qwkPathKey = "QWKPATH=";
inline constexpr std::string_view repPathKey = "REPPATH=";
inline constexpr std::string_view hostSystemKey = "HOSTSYSN=";
inline constexpr std::string_view sysopKey = "SYSOP=";
inline constexpr std::string_view hostTagKey = "HOSTTAG=";
inline constexpr std::string_view orgTagKey = "ORGTAG=";
inline constexpr std::string_view confKey = "CONF=";
inline constexpr std::string_view exportKey = "EXPORTRO=";
// The network's name between the tag keys and the tags, as the writer puts it.
inline constexpr std::string_view networkTag = "TOLVANE \xFE ";

// The lines that carry the sysop's answers, in the order the writer writes them.
inline constexpr std::array<std::string_view, 6> answerKeys = {workDirKey, sfPathKey, qwkPathKey,
                                                               repPathKey, sysopKey,  orgTagKey};

}  // namespace quillset
