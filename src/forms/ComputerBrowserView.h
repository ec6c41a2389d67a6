#pragma once

#include "forms/ProgressBarXPRules.h"

namespace tollmere::forms {

// The computer browser dialog's results.
inline constexpr int kModalResultOk = 1;
inline constexpr int kModalResultCancel = 2;

// The dialog's controls that its rules show and hide, by their form names.
enum class ComputerBrowserControl {
    BusyLabel,
    ProgressBarXP,
};

// The computer browser dialog as its rules see it; its tree is a view of its
// own (NetworkBrowserView).
class ComputerBrowserView
{
public:
    virtual void SetVisible(ComputerBrowserControl control, bool visible) = 0;
    virtual BusyBar& ProgressBarXP() = 0;
    // Hides the dialog, which is kept for the next showing, and ends its
    // modal run with ModalResult.
    virtual void Close(int ModalResult) = 0;

protected:
    ~ComputerBrowserView() = default;
};

} // namespace tollmere::forms
