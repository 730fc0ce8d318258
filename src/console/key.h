#pragma once

#include <cstdint>
#include <string>

namespace quillset {

// A key as the keyboard reports it: empty (none waiting), one byte (its character code),
// or two bytes: 0 followed by the PC keyboard's extended code.
using Key = std::string;

inline Key characterKey(std::uint8_t code) {
  return Key(1, static_cast<char>(code));
}
inline Key extendedKey(std::uint8_t code) {
  return Key{'\0', static_cast<char>(code)};
}
inline bool isExtended(const Key& key) {
  return key.size() == 2;
}
inline std::uint8_t keyCode(const Key& key) {
  return static_cast<std::uint8_t>(key.empty() ? 0 : key.back());
}

// Extended codes of the PC keyboard.
namespace scan {
inline constexpr std::uint8_t ctrl2 = 3;
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t altQ = 16;  // Alt+Q..Alt+P: 16..25
inline constexpr std::uint8_t altA = 30;  // Alt+A..Alt+L: 30..38
inline constexpr std::uint8_t altZ = 44;  // Alt+Z..Alt+M: 44..50
inline constexpr std::uint8_t f1 = 59;    // F1..F10: 59..68
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t shiftF1 = 84;  // Shift+F1..F10: 84..93
inline constexpr std::uint8_t ctrlF1 = 94;   // Ctrl+F1..F10: 94..103
inline constexpr std::uint8_t altF1 = 104;   // Alt+F1..F10: 104..113
inline constexpr std::uint8_t ctrlPrintScreen = 114;
inline constexpr std::uint8_t ctrlLeft = 115;
inline constexpr std::uint8_t ctrlRight = 116;
inline constexpr std::uint8_t ctrlEnd = 117;
inline constexpr std::uint8_t ctrlPageDown = 118;
inline constexpr std::uint8_t ctrlHome = 119;
inline constexpr std::uint8_t alt1 = 120;  // Alt+1..9, Alt+0, Alt+minus, Alt+equals: 120..131
inline constexpr std::uint8_t ctrlPageUp = 132;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t shiftF11 = 135;  // Shift+F11, Shift+F12, Ctrl+F11, Ctrl+F12,
                                               // Alt+F11, Alt+F12: 135..140
}  // namespace scan

}  // namespace quillset
