/*
 * Draws an XP-style progress bar and hosts it in a child window. DrawProgressXP asks
 * forms::ProgressXPGeometry for a frame, a trough and block lines, computed from the rectangle, a
 * percentage and three system colours, then paints them with solid-colour PatBlt calls.
 * TProgressBarXP keeps its range and position in m_positions, and each setter stores the value and
 * repaints at once. Painting draws into an off-screen 32-bit DIB kept at the client size, then
 * copies it to the screen in one BitBlt.
 */
#include "win32/ProgressBarXPUnit.h"

#include "win32/Module.h"
#include "win32/SystemColours.h"
#include "win32/WindowClass.h"
#include "win32/WindowObject.h"

#include "forms/ProgressBarXPGeometry.h"

#include <algorithm>

namespace tollmere::win32 {

namespace {

constexpr const char* kWindowClass = "TProgressBarXP";

// Gives the intended colour only while the stock DC brush is selected into canvas, as
// DrawProgressXP arranges; an empty rectangle is skipped.
void fill(HDC canvas, const forms::PixelRect& rect, forms::Rgb colour)
{
    if (rect.empty())
        return;
    SetDCBrushColor(canvas, toColorref(colour));
    PatBlt(canvas, rect.left, rect.top, rect.width(), rect.height(), PATCOPY);
}

} // namespace

void DrawProgressXP(HDC canvas, const RECT& rect, std::int16_t percent)
{
    // The three colours are read from the system on every call, so a colour-scheme change shows at
    // the next paint.
    const forms::BarColours colours {
        toRgb(systemColour(forms::SystemColour::ButtonShadow)),
        toRgb(systemColour(forms::SystemColour::ButtonHighlight)),
        toRgb(systemColour(forms::SystemColour::GradientActiveCaption)),
    };
    const forms::PixelRect bounds {rect.left, rect.top, rect.right, rect.bottom};
    const forms::ProgressXPPicture picture = forms::ProgressXPGeometry(bounds, percent, colours);

    // The stock DC brush takes any colour without creating a brush per line.
    const Selection brush(canvas, GetStockObject(DC_BRUSH));
    const COLORREF previousColour = GetDCBrushColor(canvas);
    fill(canvas, picture.frame, picture.frameColour);
    fill(canvas, picture.trough, picture.troughColour);
    for (const forms::BlockLine& line : picture.lines) {
        // Lines outside the bar's rectangle are skipped, so any rows the geometry yields beyond it
        // are dropped here.
        if (line.y < bounds.top || line.y >= bounds.bottom)
            continue;
        SetDCBrushColor(canvas, toColorref(line.colour));
        // Each block line is one pixel high and drawn across every block span: 3 spans and 10
        // lines make 30 PatBlt calls.
        for (const forms::PixelRect& span : picture.blockSpans)
            PatBlt(canvas, span.left, line.y, span.width(), 1, PATCOPY);
    }
    // Restores the brush colour read before drawing.
    SetDCBrushColor(canvas, previousColour);
}

TProgressBarXP::TProgressBarXP(HWND parent, int id, const RECT& bounds, bool visible)
{
    registerWindowClass({kWindowClass, &objectWindowProc<TProgressBarXP>});
    CreateWindowExA(0,
                    kWindowClass,
                    "",
                    WS_CHILD | (visible ? WS_VISIBLE : 0),
                    bounds.left,
                    bounds.top,
                    bounds.right - bounds.left,
                    bounds.bottom - bounds.top,
                    parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                    thisModule(),
                    this);
}

TProgressBarXP::~TProgressBarXP()
{
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

void TProgressBarXP::SetMaxPosition(int value)
{
    m_positions.SetMaxPosition(value);
    UpdatePercent();
}

void TProgressBarXP::SetMinPosition(int value)
{
    m_positions.SetMinPosition(value);
    UpdatePercent();
}

void TProgressBarXP::SetPosition(int value)
{
    m_positions.SetPosition(value);
    UpdatePercent();
}

// The positions are normalised; what is left is to repaint at once, not when
// the message loop next gets round to it.
void TProgressBarXP::UpdatePercent()
{
    // With no window there is nothing to repaint; the value is still kept in m_positions.
    if (m_window != nullptr)
        RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TProgressBarXP::Paint(HDC target)
{
    RECT client {};
    GetClientRect(m_window, &client);
    const SIZE size {client.right, client.bottom};
    // A zero-sized client area draws nothing.
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The buffer is rebuilt only when the size changes: a resize from 200 × 16 to 240 × 16
    // replaces both bitmap and DC, while paints at the same size reuse them.
    if (!m_bufferDc || size.cx != m_bufferSize.cx || size.cy != m_bufferSize.cy) {
        // The DC goes first, so the old bitmap is no longer selected into it when the bitmap is
        // deleted.
        m_bufferDc.reset();
        m_buffer.reset();
        BITMAPINFO format {};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = size.cx;
        format.bmiHeader.biHeight = -size.cy; // top-down
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_buffer.reset(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_bufferDc.reset(CreateCompatibleDC(nullptr));
        // On failure both are dropped, so no half-built pair is kept and the next paint tries
        // again.
        if (!m_buffer || !m_bufferDc) {
            m_bufferDc.reset();
            m_buffer.reset();
            return;
        }
        // The bitmap stays selected in the buffer DC for as long as the buffer is kept.
        SelectObject(m_bufferDc.get(), m_buffer.get());
        m_bufferSize = size;
    }
    // Percent() is clamped to 0..100 before narrowing to int16, so 130 draws as 100 and -5 as 0.
    DrawProgressXP(m_bufferDc.get(), client, static_cast<std::int16_t>(std::clamp(Percent(), 0, 100)));
    // A single copy to the screen means the frame and blocks never appear half-drawn.
    BitBlt(target, 0, 0, size.cx, size.cy, m_bufferDc.get(), 0, 0, SRCCOPY);
}

LRESULT TProgressBarXP::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT painted = 0;
    if (handleOwnPainting(
            m_window, message, wParam, [this](HDC dc) { Paint(dc); }, painted)) {
        return painted;
    }
    return DefWindowProcA(m_window, message, wParam, lParam);
}

} // namespace tollmere::win32
