#pragma once

#include <cstdint>

namespace tollmere::forms {

// The positions of the segmented progress bar and the filled share they give.
// Every setter stores its value and normalises all three, also for an unchanged
// value; the control repaints after each.
class ProgressBarXPPositions
{
public:
    std::int32_t MaxPosition() const { return FMaxPosition; }
    std::int32_t MinPosition() const { return FMinPosition; }
    std::int32_t Position() const { return FPosition; }
    // The filled share in whole percent, 0 to 100.
    std::int32_t Percent() const { return FPercent; }

    void SetMaxPosition(std::int32_t value);
    void SetMinPosition(std::int32_t value);
    void SetPosition(std::int32_t value);

private:
    void UpdatePercent();

    std::int32_t FMaxPosition = 100;
    std::int32_t FMinPosition = 0;
    std::int32_t FPosition = 0;
    std::int32_t FPercent = 0;
};

// A progress bar as the windows' timers drive it; each front end's bar control
// implements it, and a setter repaints at once.
class BusyBar
{
public:
    virtual int Position() const = 0;
    virtual void SetPosition(int value) = 0;

protected:
    ~BusyBar() = default;
};

// One tick of a busy animation: the position moves on by step, and the tick
// that brings it to 100 sets it back to 0 at once.
void AdvanceBusyBar(BusyBar& bar, int step);

} // namespace tollmere::forms
