#include "forms/MainFormRules.h"

#include "forms/ComputerBrowserRules.h"
#include "forms/Keys.h"

#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/Trim.h"

#include <algorithm>
#include <utility>

namespace tollmere::forms {

namespace {

// Swallows Enter and says whether it was Enter; every other key passes unchanged.
bool takeEnter(char& Key)
{
    if (Key != kEnter)
        return false;
    Key = kNoKey;
    return true;
}

} // namespace

MainFormRules::MainFormRules(MainFormView& view, std::weak_ptr<engine::Dispatcher> dispatcher)
    : m_view(view)
    , m_dispatcher(std::move(dispatcher))
{
}

// ---------------------------------------------------------------- the window as a worker sees it

void MainFormRules::ShowStatus(const std::string& Text)
{
    m_view.SetFontColour(MainControl::StatusLabel, kStatusBlue);
    m_view.SetVisible(MainControl::StatusLabel, true);
    m_view.SetText(MainControl::StatusLabel, Text);
}

void MainFormRules::ShowError(const std::string& Text)
{
    m_view.SetFontColour(MainControl::StatusLabel, kStatusRed);
    m_view.SetVisible(MainControl::StatusLabel, true);
    m_view.SetText(MainControl::StatusLabel, "Error: (" + engine::Trim(Text) + ")");
}

void MainFormRules::ShowIdle()
{
    m_view.SetEnabled(MainControl::SubmitButton, true);
    m_view.SetEnabled(MainControl::CancelButton, false);
    m_view.SetProgressTimerEnabled(false);
    m_view.StatusProgressBar().SetPosition(0);
    m_view.SetVisible(MainControl::StatusProgressBar, false);
}

// ---------------------------------------------------------------- methods

void MainFormRules::setCredentialsEnabled(bool enabled)
{
    for (MainControl control : {MainControl::UserNameLabel,
                                MainControl::UserNameEdit,
                                MainControl::PasswordLabel,
                                MainControl::PasswordEdit,
                                MainControl::DomainLabel,
                                MainControl::DomainEdit})
        m_view.SetEnabled(control, enabled);
    for (MainControl edit : {MainControl::UserNameEdit, MainControl::PasswordEdit, MainControl::DomainEdit})
        m_view.SetColour(edit, enabled ? SystemColour::Window : SystemColour::ButtonFace);
}

void MainFormRules::DisableCredentials()
{
    setCredentialsEnabled(false);
}

void MainFormRules::EnableCredentials()
{
    setCredentialsEnabled(true);
}

void MainFormRules::UpdateCredentialFields()
{
    if (m_view.Checked(MainControl::YesRadioButton))
        EnableCredentials();
    else
        DisableCredentials();
}

void MainFormRules::ShowBusy()
{
    m_view.SetEnabled(MainControl::SubmitButton, false);
    m_view.SetEnabled(MainControl::CancelButton, true);
    m_view.SetProgressTimerEnabled(true);
    m_view.SetVisible(MainControl::StatusProgressBar, true);
}

// Checks nothing: neither the name nor whether a job already runs. The account
// texts go to the worker even when "No" is checked.
void MainFormRules::StartChange()
{
    const std::string computerName = m_view.Text(MainControl::ComputerNameEdit);
    ShowStatus("Updating (" + computerName + ")");

    std::string password = m_view.Text(MainControl::PasswordEdit);
    auto* worker = engine::WorkerThread::create<engine::TBeaconryThread>(m_dispatcher.lock(),
                                                                         static_cast<engine::ChangeWindow&>(*this),
                                                                         m_view.Checked(MainControl::EnableRadioButton),
                                                                         m_view.Checked(MainControl::RebootCheckBox),
                                                                         computerName,
                                                                         m_view.Text(MainControl::UserNameEdit),
                                                                         SecretString(password),
                                                                         m_view.Text(MainControl::DomainEdit));
    std::fill(password.begin(), password.end(), '\0');

    FWorker = worker;
    ShowBusy();
    worker->Resume();
}

void MainFormRules::CancelChange()
{
    if (FWorker == nullptr)
        return;
    FWorker->Cancel();
    FWorker = nullptr;
    ShowIdle();
    m_view.SetText(MainControl::StatusLabel, std::string());
}

void MainFormRules::UpdateSubmitButton()
{
    m_view.SetEnabled(MainControl::SubmitButton, !engine::Trim(m_view.Text(MainControl::ComputerNameEdit)).empty());
}

void MainFormRules::BrowseForComputer()
{
    if (m_computerBrowser == nullptr)
        return;
    m_computerBrowser->NetworkBrowser().SetbMultiSelect(false);
    m_view.ShowComputerBrowserModal();
}

// Only OK puts the answer into the name field, and that counts as an edit of
// the name even when the text stays the same.
void MainFormRules::ComputerBrowserClosed(int ModalResult)
{
    if (ModalResult != kModalResultOk || m_computerBrowser == nullptr)
        return;
    const std::string& name = m_computerBrowser->SelectedComputers;
    if (m_view.Text(MainControl::ComputerNameEdit) == name)
        ComputerNameEditChange();
    else
        m_view.SetText(MainControl::ComputerNameEdit, name);
}

void MainFormRules::OpenDownloadsPage()
{
    engine::ShellOpen(kDownloadsPage);
}

void MainFormRules::ExitApplication()
{
    m_view.Terminate();
}

// ---------------------------------------------------------------- handlers

void MainFormRules::FormCreate()
{
    UpdateCredentialFields();
    ShowIdle();
    UpdateSubmitButton();
}

void MainFormRules::ExitButtonClick()
{
    ExitApplication();
}

void MainFormRules::ComputerBrowseButtonClick()
{
    BrowseForComputer();
}

void MainFormRules::SubmitButtonClick()
{
    StartChange();
}

void MainFormRules::CancelButtonClick()
{
    CancelChange();
}

// One sweep from empty to full takes 50 ticks.
void MainFormRules::ProgressTimerTimer()
{
    AdvanceBusyBar(m_view.StatusProgressBar(), 2);
}

void MainFormRules::ComputerNameEditChange()
{
    UpdateSubmitButton();
}

void MainFormRules::ComputerNameEditKeyPress(char& Key)
{
    if (!takeEnter(Key))
        return;
    if (m_view.Checked(MainControl::YesRadioButton))
        m_view.SetFocus(MainControl::UserNameEdit);
    else
        StartChange();
}

void MainFormRules::UserNameEditKeyPress(char& Key)
{
    if (takeEnter(Key))
        m_view.SetFocus(MainControl::PasswordEdit);
}

void MainFormRules::PasswordEditKeyPress(char& Key)
{
    if (takeEnter(Key))
        m_view.SetFocus(MainControl::DomainEdit);
}

// Submits even with an empty name or while a job runs.
void MainFormRules::DomainEditKeyPress(char& Key)
{
    if (takeEnter(Key))
        StartChange();
}

void MainFormRules::YesRadioButtonEnter()
{
    UpdateCredentialFields();
}

void MainFormRules::YesRadioButtonKeyDown()
{
    UpdateCredentialFields();
}

void MainFormRules::YesRadioButtonKeyPress()
{
    UpdateCredentialFields();
}

void MainFormRules::YesRadioButtonMouseUp()
{
    UpdateCredentialFields();
}

void MainFormRules::Image1Click()
{
    OpenDownloadsPage();
}

void MainFormRules::Label5Click()
{
    engine::ShellOpen(kFleetwardenPage);
}

} // namespace tollmere::forms
