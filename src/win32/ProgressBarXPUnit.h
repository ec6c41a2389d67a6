#pragma once

#include "win32/GdiOwners.h"
#include "win32/WindowObject.h"

#include "forms/ProgressBarXPRules.h"

#include "platform/Win32.h"

#include <cstdint>

namespace tollmere::win32 {

// Draws the whole segmented bar into rect of any device context: a one-pixel
// frame in the button-shadow colour around a button-highlight trough, filled
// from the left with percent % of the blocks a full bar holds, shaded around
// the active caption's gradient colour. Nothing is drawn outside rect.
void DrawProgressXP(HDC canvas, const RECT& rect, std::int16_t percent);

// The segmented progress bar as a child window of its own class. It paints off
// screen and copies each finished frame in one step; every position setter
// repaints at once, so a timer can animate it. WM_PRINTCLIENT draws it into
// any device context.
//
// The object owns its window: destroying it destroys the window, and a window
// destroyed with its parent leaves the object without one.
class TProgressBarXP final : public forms::BusyBar
{
public:
    // A hidden or shown bar at bounds, in the parent's client pixels.
    TProgressBarXP(HWND parent, int id, const RECT& bounds, bool visible);
    ~TProgressBarXP();

    TProgressBarXP(const TProgressBarXP&) = delete;
    TProgressBarXP& operator=(const TProgressBarXP&) = delete;

    HWND Handle() const { return m_window; }

    int MaxPosition() const { return m_positions.MaxPosition(); }
    int MinPosition() const { return m_positions.MinPosition(); }
    int Position() const override { return m_positions.Position(); }
    // The filled share in whole percent, 0 to 100.
    int Percent() const { return m_positions.Percent(); }

    // Each stores the value, normalises and repaints, also for an unchanged value.
    void SetMaxPosition(int value);
    void SetMinPosition(int value);
    void SetPosition(int value) override;

private:
    template <class T>
    friend LRESULT CALLBACK objectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void attachWindow(HWND window) { m_window = window; }
    void detachWindow() { m_window = nullptr; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void UpdatePercent();
    void Paint(HDC target);

    forms::ProgressBarXPPositions m_positions;
    HWND m_window = nullptr;
    // The off-screen frame, kept while the size stays. The device context goes
    // first, so the bitmap is no longer selected when it is deleted.
    UniqueBitmap m_buffer;
    UniqueMemoryDc m_bufferDc;
    SIZE m_bufferSize {};
};

} // namespace tollmere::win32
