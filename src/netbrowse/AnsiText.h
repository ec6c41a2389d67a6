#pragma once
// Between the 8-bit strings of the program (the ANSI code page: UTF-8 on Linux) and
// the UTF-16 of the browse list.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Win32.h"

namespace tollmere::netbrowse {

using WideString = std::basic_string<WCHAR>;

// Nothing when the text is not valid in the code page (on Linux: not UTF-8).
std::optional<WideString> ansiToWide(std::string_view text);
// What the code page cannot show becomes a replacement character.
std::string wideToAnsi(const WCHAR* text);

} // namespace tollmere::netbrowse
