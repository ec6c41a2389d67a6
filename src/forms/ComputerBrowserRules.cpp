#include "forms/ComputerBrowserRules.h"

namespace tollmere::forms {

ComputerBrowserRules::ComputerBrowserRules(ComputerBrowserView& view, NetworkBrowserRules& networkBrowser)
    : m_view(view)
    , m_networkBrowser(networkBrowser)
{
}

void ComputerBrowserRules::FormShow()
{
    m_networkBrowser.Browse();
}

void ComputerBrowserRules::NetworkBrowserBegin()
{
    m_view.SetVisible(ComputerBrowserControl::ProgressBarXP, true);
    m_view.SetVisible(ComputerBrowserControl::BusyLabel, true);
}

void ComputerBrowserRules::NetworkBrowserEnd()
{
    m_view.SetVisible(ComputerBrowserControl::ProgressBarXP, false);
    m_view.SetVisible(ComputerBrowserControl::BusyLabel, false);
}

void ComputerBrowserRules::ConnectButtonClick()
{
    SelectedComputers.clear();
    const int count = m_networkBrowser.iComputerCount();
    for (int i = 0; i < count; ++i) {
        std::string name;
        m_networkBrowser.GetComputerName(i, name);
        SelectedComputers += name;
        if (i != count - 1)
            SelectedComputers += ',';
    }
    m_view.Close(kModalResultOk);
}

void ComputerBrowserRules::cxButton2Click()
{
    m_view.Close(kModalResultCancel);
}

void ComputerBrowserRules::TimerTimer()
{
    AdvanceBusyBar(m_view.ProgressBarXP(), 1);
}

} // namespace tollmere::forms
