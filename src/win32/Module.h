#pragma once

#include "platform/Win32.h"

// The linker's symbol for the start of our own executable image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tollmere::win32 {

// The module whose code this is, and whose window classes and resources these
// are: the program itself, or a test program that links the same resources.
inline HINSTANCE thisModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

} // namespace tollmere::win32
