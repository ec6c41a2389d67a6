/*
 * Keeps the bar's three positions consistent and derives its whole percent: each setter stores one
 * value, then UpdatePercent clamps all three. AdvanceBusyBar steps a busy animation through the
 * BusyBar interface.
 */
#include "forms/ProgressBarXPRules.h"

#include "forms/RoundHalfEven.h"

namespace tollmere::forms {

void ProgressBarXPPositions::SetMaxPosition(std::int32_t value)
{
    FMaxPosition = value;
    UpdatePercent();
}

void ProgressBarXPPositions::SetMinPosition(std::int32_t value)
{
    FMinPosition = value;
    UpdatePercent();
}

void ProgressBarXPPositions::SetPosition(std::int32_t value)
{
    FPosition = value;
    UpdatePercent();
}

void ProgressBarXPPositions::UpdatePercent()
{
    // A minimum above the maximum wins: with min 50 and max 10, both max and position become 50.
    if (FMinPosition > FMaxPosition) {
        FMaxPosition = FMinPosition;
        FPosition = FMinPosition;
    }
    if (FPosition > FMaxPosition)
        FPosition = FMaxPosition;
    if (FPosition < FMinPosition)
        FPosition = FMinPosition;

    // 64 bits: the span of two 32-bit positions can exceed 32 bits.
    const std::int64_t done = std::int64_t {FPosition} - FMinPosition;
    const std::int64_t span = std::int64_t {FMaxPosition} - FMinPosition;
    // Position 1 in 0..200 gives roundHalfEven(100, 200) = 0, since the half goes to the even 0.
    FPercent = done > 0 && span > 0 ? static_cast<std::int32_t>(roundHalfEven(done * 100, span)) : 0;
}

void AdvanceBusyBar(BusyBar& bar, int step)
{
    bar.SetPosition(bar.Position() + step);
    // The test reads the position back from the bar, so any limit its setter applies counts.
    if (bar.Position() >= 100)
        bar.SetPosition(0);
}

} // namespace tollmere::forms
