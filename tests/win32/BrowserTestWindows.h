/*
 * Gives tests a visible top-level window of a chosen size to parent controls or own dialogs, plus
 * a helper that reads a window's text. The window class is registered once per process, and each
 * HostWindow destroys only its own window.
 */
#pragma once

#include "platform/Win32.h"

#include <string>

namespace tollmere::tests {

// A plain top-level window to hold a control under test, or to own a dialog.
class HostWindow
{
public:
    HostWindow(int width, int height)
    {
        // A function-local static runs the registration once, however many HostWindows are made;
        // its result is ignored, and creation below goes ahead either way.
        static const bool registered = [] {
            WNDCLASSEXA windowClass {};
            windowClass.cbSize = sizeof(windowClass);
            // DefWindowProcA as the window procedure gives default handling for every message,
            // with none of its own.
            windowClass.lpfnWndProc = &DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.lpszClassName = "TollmereTestHost";
            return RegisterClassExA(&windowClass) != 0;
        }();
        (void)registered;
        m_window = CreateWindowExA(0,
                                   "TollmereTestHost",
                                   "host",
                                   WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                   0,
                                   0,
                                   width,
                                   height,
                                   nullptr,
                                   nullptr,
                                   GetModuleHandleA(nullptr),
                                   nullptr);
        // Shown at once so that the controls placed in it are visible and can take the focus.
        ShowWindow(m_window, SW_SHOWNORMAL);
    }
    ~HostWindow()
    {
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

inline std::string windowText(HWND window)
{
    // One extra byte for the terminator that GetWindowTextA writes; the string is then cut to the
    // count copied, e.g. "OK" gives a 3-byte buffer resized to 2.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace tollmere::tests
