#pragma once

#include "forms/MainFormView.h"

#include "engine/ChangeWindow.h"
#include "engine/Dispatcher.h"

#include <memory>
#include <string>

namespace tollmere::forms {

class ComputerBrowserRules;

// The main window's behaviour: three steps (the computer, another account or
// not, the action), one change worker per submission, a moving progress bar
// while it runs and the outcome in a coloured status line.
//
// The change workers call ShowStatus, ShowError and ShowIdle and clear FWorker
// on the main thread, through the dispatcher the front end owns; each worker
// holds it while it runs, so its owner can tell whether one is still out.
class MainFormRules final : public engine::ChangeWindow
{
public:
    // The maker's pages behind the banner and the "Fleetwarden" link.
    static constexpr const char* kDownloadsPage = "https://quorvane.example/Downloads.htm";
    static constexpr const char* kFleetwardenPage = "https://quorvane.example/Fleetwarden.htm?Source=Tollmere";

    MainFormRules(MainFormView& view, std::weak_ptr<engine::Dispatcher> dispatcher);

    // The computer browser that "..." opens; the program creates it after the
    // window. Without one, "..." does nothing.
    void SetComputerBrowser(ComputerBrowserRules* browser) { m_computerBrowser = browser; }

    // The window as a change worker sees it.
    void ShowStatus(const std::string& Text) override;
    void ShowError(const std::string& Text) override;
    void ShowIdle() override;

    void DisableCredentials();
    void EnableCredentials();
    void UpdateCredentialFields();
    void ShowBusy();
    void StartChange();
    void CancelChange();
    void UpdateSubmitButton();
    void BrowseForComputer();
    // The computer browser closed with ModalResult.
    void ComputerBrowserClosed(int ModalResult);
    void OpenDownloadsPage();
    void ExitApplication();

    // Handlers.
    void FormCreate();
    void ExitButtonClick();
    void ComputerBrowseButtonClick();
    void SubmitButtonClick();
    void CancelButtonClick();
    void ProgressTimerTimer();
    void ComputerNameEditChange();
    void ComputerNameEditKeyPress(char& Key);
    void UserNameEditKeyPress(char& Key);
    void PasswordEditKeyPress(char& Key);
    void DomainEditKeyPress(char& Key);
    void YesRadioButtonEnter();
    void YesRadioButtonKeyDown();
    void YesRadioButtonKeyPress();
    void YesRadioButtonMouseUp();
    void Image1Click();
    void Label5Click();

private:
    void setCredentialsEnabled(bool enabled);

    MainFormView& m_view;
    std::weak_ptr<engine::Dispatcher> m_dispatcher;
    ComputerBrowserRules* m_computerBrowser = nullptr;
};

} // namespace tollmere::forms
