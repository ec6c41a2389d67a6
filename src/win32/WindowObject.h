#pragma once

#include "win32/GdiOwners.h"

#include "platform/Win32.h"

#include <commctrl.h>

namespace tollmere::win32 {

// The window procedure of a window class whose windows each belong to one C++
// object, passed as the window's creation parameter and kept in its user data
// from WM_NCCREATE to WM_NCDESTROY; no message reaches the object after that.
// T provides attachWindow(HWND), detachWindow() and handle(message, wParam,
// lParam), and befriends this template.
template <class T>
LRESULT CALLBACK objectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = static_cast<T*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->attachWindow(window);
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        self->detachWindow();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's message dispatch.
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Subclasses control so that its messages go to object's member Handle first
// (the control's own procedure is DefSubclassProc), until the control is
// destroyed.
template <class T, LRESULT (T::*Handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK
objectSubclassProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR object)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(control, &objectSubclassProc<T, Handle>, id);
        return DefSubclassProc(control, message, wParam, lParam);
    }
    try {
        return (reinterpret_cast<T*>(object)->*Handle)(control, message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's message dispatch.
        return 0;
    }
}

template <class T, LRESULT (T::*Handle)(HWND, UINT, WPARAM, LPARAM)>
void subclassControl(HWND control, T* object)
{
    SetWindowSubclass(control, &objectSubclassProc<T, Handle>, 1, reinterpret_cast<DWORD_PTR>(object));
}

// Positions and sizes of our windows are given for this many dots per inch.
inline constexpr int kDesignDpi = 96;

// The screen's dots per inch, for scaling positions and fonts.
inline int screenDpi()
{
    const WindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? dpi : kDesignDpi;
}

// Whether the dialog manager's WM_GETDLGCODE asks about Enter: a control that
// wants it keeps it, so Enter never reaches a default button.
inline bool asksAboutEnter(LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_CHAR)
           && message->wParam == VK_RETURN;
}

// A window's keyboard focus across deactivation: kept when the window is
// deactivated, given back to that control (or the first tab stop) when it is
// activated again, not left on the window itself.
class FocusMemory
{
public:
    // For WM_ACTIVATE.
    void activate(HWND window, WPARAM wParam)
    {
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window, focus))
                m_lastFocus = focus;
        } else if (HIWORD(wParam) == 0) {
            if (m_lastFocus != nullptr && IsChild(window, m_lastFocus) && IsWindowEnabled(m_lastFocus)
                && IsWindowVisible(m_lastFocus))
                SetFocus(m_lastFocus);
            else
                SetFocus(GetNextDlgTabItem(window, nullptr, FALSE));
        }
    }

    // Showing afresh: the first tab stop gets the focus.
    void forget() { m_lastFocus = nullptr; }

private:
    HWND m_lastFocus = nullptr;
};

// A window that paints every pixel itself: no erasing, and WM_PAINT and WM_PRINTCLIENT
// both drawn by `paint(HDC)`. True, with `result` set, when `message` was one of them.
template <class Paint>
bool handleOwnPainting(HWND window, UINT message, WPARAM wParam, Paint&& paint, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_PAINT: {
        const PaintScope scope(window);
        paint(scope.dc());
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace tollmere::win32
