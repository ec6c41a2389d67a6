#pragma once

#include "win32/GdiOwners.h"

namespace tollmere::win32 {

// A font of points size at dpi dots per inch.
UniqueFont createFont(int dpi, int points, int weight, bool underlined, const char* face);

// The windows' font, "MS Sans Serif" 8 point, in the weights they use, at a
// given number of dots per inch (8 point is 11 pixels at 96).
struct WindowFonts {
    explicit WindowFonts(int dpi);

    UniqueFont regular;
    UniqueFont bold;
    UniqueFont boldUnderlined;
};

} // namespace tollmere::win32
