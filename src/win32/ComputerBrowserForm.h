#pragma once

#include "platform/Win32.h"

#include <functional>

namespace tollmere::forms {
class ComputerBrowserRules;
}

namespace tollmere::win32 {

// The computer browser dialog as the main window opens it from "...": its
// rules, which the main window's rules read the picked computers from, and a
// modal showing. The dialog's window implements it; the program creates the
// dialog after the main window and lets it go before.
class ComputerBrowserForm
{
public:
    virtual forms::ComputerBrowserRules& Rules() = 0;
    // Shows the dialog modal to owner. `closed` runs once with the modal result
    // after the dialog has closed; a dialog that runs its own message loop
    // calls it before ShowModal returns.
    virtual void ShowModal(HWND owner, std::function<void(int ModalResult)> closed) = 0;

protected:
    ~ComputerBrowserForm() = default;
};

} // namespace tollmere::win32
