#pragma once

#include <cstdint>

namespace tollmere::forms {

// Rounds num / den to the nearest integer, a half going to the even neighbour.
// Exact integer arithmetic, so a true half (33.5, 12.5) never drifts to one side
// the way a binary floating-point quotient can. den must be positive.
constexpr std::int64_t roundHalfEven(std::int64_t num, std::int64_t den)
{
    std::int64_t quotient = num / den;
    std::int64_t remainder = num % den;
    if (remainder < 0) { // division truncates towards zero: step down to the floor
        --quotient;
        remainder += den;
    }
    if (2 * remainder > den || (2 * remainder == den && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

} // namespace tollmere::forms
