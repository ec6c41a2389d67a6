#pragma once

#include <cstdint>

namespace tollmere::forms {

// A plain colour, as the windows' rules name it; each front end turns it into
// its toolkit's own.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The Windows system colours the windows use, by their GetSysColor index. A
// front end resolves them: GetSysColor on Windows, its palette elsewhere.
enum class SystemColour : int {
    Window = 5,                 // COLOR_WINDOW
    WindowText = 8,             // COLOR_WINDOWTEXT
    ButtonFace = 15,            // COLOR_BTNFACE
    ButtonShadow = 16,          // COLOR_BTNSHADOW
    GrayText = 17,              // COLOR_GRAYTEXT
    ButtonHighlight = 20,       // COLOR_BTNHIGHLIGHT
    GradientActiveCaption = 27, // COLOR_GRADIENTACTIVECAPTION
};

// The status line's colours, also those of the two lines under the steps.
inline constexpr Rgb kStatusBlue {0, 0, 255};
inline constexpr Rgb kStatusRed {255, 0, 0};

// Windows XP's default (Luna) value of a system colour, for a front end that
// has no value of its own.
Rgb xpDefaultColour(SystemColour index);

// Adds amount to all three channels, or returns colour unchanged if any channel
// would reach 255 or drop below 0: the channels move together or not at all.
Rgb LightenColor(Rgb colour, std::int16_t amount);
// Subtracts amount from all three channels, or returns colour unchanged if any
// channel would reach 0 or rise above 255.
Rgb DarkenColor(Rgb colour, std::int16_t amount);

} // namespace tollmere::forms
