/*
 * Creates panels from a window class registered here. Its procedure passes commands,
 * notifications, colour requests and owner-draw requests from the panel's children on to the
 * panel's own parent, and sends every other message to the default procedure, so controls placed
 * on a panel are handled by the window above it.
 */
#include "win32/Panel.h"

#include "win32/Module.h"
#include "win32/WindowClass.h"

namespace tollmere::win32 {

namespace {

constexpr const char* kWindowClass = "TPanel";

LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
        // The parent's answer, such as the brush for a colour request, goes back to the child
        // unchanged.
        return SendMessageA(GetParent(window), message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

HWND CreatePanel(HWND parent, int id, const RECT& bounds)
{
    registerWindowClass({kWindowClass, &panelProc, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))});
    return CreateWindowExA(WS_EX_CONTROLPARENT,
                           kWindowClass,
                           "",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                           bounds.left,
                           bounds.top,
                           bounds.right - bounds.left,
                           bounds.bottom - bounds.top,
                           parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           thisModule(),
                           nullptr);
}

} // namespace tollmere::win32
