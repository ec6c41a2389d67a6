#include "forms/Colours.h"

namespace tollmere::forms {

namespace {

// All three channels move by amount, or none does.
template <typename Allowed>
Rgb shifted(Rgb colour, int amount, Allowed allowed)
{
    const int red = colour.red + amount;
    const int green = colour.green + amount;
    const int blue = colour.blue + amount;
    if (allowed(red) && allowed(green) && allowed(blue))
        return Rgb {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
    return colour;
}

} // namespace

Rgb xpDefaultColour(SystemColour index)
{
    switch (index) {
    case SystemColour::Window:
    case SystemColour::ButtonHighlight:
        return Rgb {255, 255, 255};
    case SystemColour::WindowText:
        return Rgb {0, 0, 0};
    case SystemColour::ButtonFace:
        return Rgb {236, 233, 216};
    case SystemColour::ButtonShadow:
        return Rgb {172, 168, 153};
    case SystemColour::GrayText:
        return Rgb {172, 168, 153};
    case SystemColour::GradientActiveCaption:
        // The classic scheme's gradient end: a light blue that keeps the blocks
        // readable on light and dark palettes alike.
        return Rgb {166, 202, 240};
    }
    return Rgb {0, 0, 0}; // GetSysColor's answer for an index it does not know
}

Rgb LightenColor(Rgb colour, std::int16_t amount)
{
    // 255 itself is refused; a negative amount must not push a channel below 0.
    return shifted(colour, amount, [](int channel) { return channel >= 0 && channel < 255; });
}

Rgb DarkenColor(Rgb colour, std::int16_t amount)
{
    // 0 itself is refused; a negative amount must not push a channel above 255.
    return shifted(colour, -amount, [](int channel) { return channel > 0 && channel <= 255; });
}

} // namespace tollmere::forms
