#pragma once
#include <cstdint>
#include <string_view>

namespace tollmere::platform {

// The system's text for a Win32 error code, worded as Windows shows it and ending
// with CR LF as the system's texts do; empty when the system has none.
std::string_view systemMessageText(std::uint32_t code);

} // namespace tollmere::platform
