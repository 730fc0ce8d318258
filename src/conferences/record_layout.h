#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillset {

// Where everything lies in one 128-byte record of the BBS's message-conference file
// SFMCONF.DAT. Only three parts mean something: the security level, the name and the tag.
inline constexpr std::size_t recordSize = 128;

// The security level, an unsigned 16-bit little-endian word (high byte 0), stored twice.
inline constexpr std::size_t securityAt = 0;
inline constexpr std::size_t securityCopyAt = 64;
inline constexpr std::size_t securitySize = 2;

// The name field, bytes 3-42: a length byte, the name, 0x2E fill.
inline constexpr std::size_t nameFieldAt = 3;
inline constexpr std::size_t nameFieldSize = 40;
inline constexpr std::size_t nameLengthAt = nameFieldAt;
inline constexpr std::size_t nameTextAt = nameFieldAt + 1;
inline constexpr std::size_t nameCapacity = nameFieldSize - 1;
inline constexpr std::uint8_t nameFill = 0x2E;

// The tag field, bytes 112-127: a length byte, the tag, blank fill.
inline constexpr std::size_t tagFieldAt = 112;
inline constexpr std::size_t tagFieldSize = 16;
inline constexpr std::size_t tagLengthAt = tagFieldAt;
inline constexpr std::size_t tagTextAt = tagFieldAt + 1;
inline constexpr std::size_t tagCapacity = tagFieldSize - 1;
inline constexpr std::uint8_t tagFill = 0x20;

// The fixed constants of a record this program builds; every byte not named here or above
// is 0x00.
struct FixedByte {
  std::size_t at;
  std::uint8_t value;
};
inline constexpr std::array<FixedByte, 6> fixedBytes = {
    {{2, 0x01}, {43, '>'}, {46, 0x01}, {47, 0x01}, {48, '<'}, {51, 'c'}}};
inline constexpr std::size_t blankRunAt = 66;
inline constexpr std::size_t blankRunSize = 44;
inline constexpr std::uint8_t blankRunFill = 0x20;

static_assert(securityAt + securitySize <= nameFieldAt);
static_assert(nameFieldAt + nameFieldSize <= securityCopyAt);
static_assert(securityCopyAt + securitySize <= blankRunAt);
static_assert(blankRunAt + blankRunSize <= tagFieldAt);
static_assert(tagFieldAt + tagFieldSize == recordSize);

}  // namespace quillset
