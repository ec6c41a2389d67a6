/*
 * Registers window classes for this module and creates visible child controls from one description
 * each. registerWindowClass asks the system first, so asking again for a name already registered
 * does nothing. createChild turns a RECT into a position and size, and passes the font on only
 * when a window came back.
 */
#include "win32/WindowClass.h"

#include "win32/Module.h"

namespace tollmere::win32 {

void registerWindowClass(const WindowClass& windowClass)
{
    WNDCLASSEXA registered {};
    registered.cbSize = sizeof(registered);
    if (GetClassInfoExA(thisModule(), windowClass.name, &registered) != FALSE)
        return;
    // The lookup may have written into the struct. Starting again from zero keeps the new class
    // free of those fields.
    registered = WNDCLASSEXA {};
    registered.cbSize = sizeof(registered);
    registered.lpfnWndProc = windowClass.procedure;
    registered.hInstance = thisModule();
    registered.hIcon = windowClass.icon;
    registered.hIconSm = windowClass.smallIcon;
    // Only a class without a cursor, such as a message-only one, gets none. Every other class gets
    // the system arrow.
    registered.hCursor = windowClass.noCursor ? nullptr : LoadCursorA(nullptr, IDC_ARROW);
    registered.hbrBackground = windowClass.background;
    registered.lpszClassName = windowClass.name;
    // A failure shows when the window cannot be created, with the system's reason.
    RegisterClassExA(&registered);
}

HWND createChild(HWND parent,
                 int id,
                 const char* className,
                 const char* text,
                 DWORD style,
                 DWORD exStyle,
                 const RECT& where,
                 HFONT font)
{
    // The width and height come from the RECT's edges. WS_CHILD and WS_VISIBLE are always added to
    // the caller's style. A child window takes its id in the menu parameter, so the id goes there.
    const HWND window = CreateWindowExA(exStyle,
                                        className,
                                        text,
                                        WS_CHILD | WS_VISIBLE | style,
                                        where.left,
                                        where.top,
                                        where.right - where.left,
                                        where.bottom - where.top,
                                        parent,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                        thisModule(),
                                        nullptr);
    // FALSE tells the control not to redraw now. It paints with the font when it is first shown.
    if (window != nullptr && font != nullptr)
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return window;
}

} // namespace tollmere::win32
