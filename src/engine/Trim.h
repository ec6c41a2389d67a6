#pragma once
#include <string>
#include <string_view>

namespace tollmere::engine {

// Removes every character with a code of 32 or less from both ends.
inline std::string Trim(std::string_view text)
{
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

} // namespace tollmere::engine
