#pragma once

#include <string>
#include <string_view>

namespace quillset {

// How the sysop's terminal takes the bytes it is sent: as UTF-8, or one byte a character.
enum class TextEncoding { utf8, eightBit };

// Outside text (an argument, a typed name, a system message) as a message may show it: no
// byte of it can move the cursor, set a title or ring a bell on the sysop's terminal. Control
// bytes (0x00-0x1F, 0x7F) become escapes (`\e`, `\a`, `\t`, `\x01`). So do the C1 controls,
// which a terminal obeys as it obeys ESC: in UTF-8, every byte that is no part of a valid
// character and each byte of U+0080-U+009F; in an 8-bit encoding, the bytes 0x80-0x9F. Other
// bytes stay as given.
std::string printable(std::string_view text, TextEncoding encoding = TextEncoding::utf8);

}  // namespace quillset
