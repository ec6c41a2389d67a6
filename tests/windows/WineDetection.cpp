#include "WineDetection.h"

#include "platform/Win32.h"

namespace tollmere::tests {

std::string wineVersion()
{
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr)
        return {};
    const FARPROC proc = GetProcAddress(ntdll, "wine_get_version");
    if (proc == nullptr)
        return {};
    // Through void(*)(): the one function pointer type GCC lets any other convert to silently.
    const auto version = reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(proc));
    const char* text = version();
    return text != nullptr ? text : "";
}

} // namespace tollmere::tests
