#pragma once

#include "forms/ComputerBrowserView.h"
#include "forms/NetworkBrowserRules.h"

#include <string>

namespace tollmere::forms {

// The dialog behind the main window's "...": a tree of the network, rebuilt
// each time the dialog is shown, a busy indicator while a domain's computers
// load, and on OK the picked computers as one comma-separated list. Created
// once, hidden, and reused; closing only hides it.
class ComputerBrowserRules final
{
public:
    ComputerBrowserRules(ComputerBrowserView& view, NetworkBrowserRules& networkBrowser);

    // The dialog's tree.
    NetworkBrowserRules& NetworkBrowser() { return m_networkBrowser; }

    // The picked computers of the last OK, joined by "," without blanks; 8-bit,
    // in the system's code page.
    std::string SelectedComputers;

    // Handlers.
    void FormShow();
    void NetworkBrowserBegin();
    void NetworkBrowserEnd();
    void ConnectButtonClick();
    void cxButton2Click();
    void TimerTimer();

private:
    ComputerBrowserView& m_view;
    NetworkBrowserRules& m_networkBrowser;
};

} // namespace tollmere::forms
