#pragma once
#include <string>

namespace tollmere::tests {

// The Wine version when this program runs under Wine, else empty: Wine's ntdll exports
// wine_get_version, Windows' does not.
std::string wineVersion();
inline bool runsUnderWine()
{
    return !wineVersion().empty();
}

} // namespace tollmere::tests
