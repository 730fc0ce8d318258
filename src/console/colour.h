#pragma once

namespace quillset {

// A pair of the 16-colour text palette: foreground 0-31 (16-31 blink), background 0-15.
struct ColourPair {
  int foreground;
  int background;
};

// Every pair the program sets, named by how it shows.
namespace colour {
inline constexpr ColourPair lightGreyOnBlack{7, 0};
inline constexpr ColourPair brightWhiteOnBlue{15, 1};
inline constexpr ColourPair blackOnBlue{0, 1};
inline constexpr ColourPair yellowOnBlue{14, 1};
inline constexpr ColourPair brightWhiteOnBlack{15, 0};
inline constexpr ColourPair redOnBlack{4, 0};
inline constexpr ColourPair lightRedOnBlack{12, 0};
inline constexpr ColourPair blinkingLightRedOnBlack{28, 0};
inline constexpr ColourPair blinkingBrightWhiteOnBlack{31, 0};
inline constexpr ColourPair lightMagentaOnBlack{13, 0};
inline constexpr ColourPair lightGreenOnBlack{10, 0};
inline constexpr ColourPair lightBlueOnBlack{9, 0};
inline constexpr ColourPair lightMagentaOnBlue{13, 1};
inline constexpr ColourPair blinkingYellowOnBlue{30, 1};
}  // namespace colour

}  // namespace quillset
