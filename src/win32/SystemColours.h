#pragma once

#include "forms/Colours.h"

#include "platform/Win32.h"

namespace tollmere::win32 {

inline COLORREF toColorref(forms::Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

inline forms::Rgb toRgb(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// The system's own value of a colour the windows name.
inline COLORREF systemColour(forms::SystemColour colour)
{
    return GetSysColor(static_cast<int>(colour));
}

// The system's brush of that colour: the system owns it, nobody deletes it.
inline HBRUSH systemBrush(forms::SystemColour colour)
{
    return GetSysColorBrush(static_cast<int>(colour));
}

} // namespace tollmere::win32
