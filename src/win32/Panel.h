#pragma once

#include "platform/Win32.h"

namespace tollmere::win32 {

// A flat panel in the button-face colour that holds controls: Tab and the
// arrow keys run through its children (WS_EX_CONTROLPARENT), and what they
// tell their parent (commands, colour requests) goes on to the panel's own
// parent, so the window that owns the controls hears them all. Destroyed with
// its parent.
HWND CreatePanel(HWND parent, int id, const RECT& bounds);

} // namespace tollmere::win32
