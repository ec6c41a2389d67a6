#pragma once

#include "platform/Win32.h"

namespace tollmere::win32 {

// What differs between the window classes of ours; all have the arrow cursor
// unless noCursor says otherwise (a message-only window needs none).
struct WindowClass {
    const char* name = nullptr;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    bool noCursor = false;
};

// Registers the class in this module unless it is there already: every window
// of a kind asks before it is created.
void registerWindowClass(const WindowClass& windowClass);

// Positions and sizes given at 96 dots per inch, on a screen of another.
class DesignScale
{
public:
    explicit DesignScale(int dpi)
        : m_dpi(dpi)
    {
    }
    int dpi() const { return m_dpi; }
    int operator()(int pixels) const { return MulDiv(pixels, m_dpi, 96); }
    RECT bounds(int x, int y, int width, int height) const
    {
        const int left = (*this)(x);
        const int top = (*this)(y);
        return {left, top, left + (*this)(width), top + (*this)(height)};
    }

private:
    int m_dpi;
};

// A visible child control with its id and font.
HWND createChild(HWND parent,
                 int id,
                 const char* className,
                 const char* text,
                 DWORD style,
                 DWORD exStyle,
                 const RECT& where,
                 HFONT font);

} // namespace tollmere::win32
