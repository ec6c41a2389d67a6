#pragma once

#include "forms/MainFormRules.h"
#include "forms/MainFormView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QKeyEvent;
class QTimer;
class QtDispatcher;
class TComputerBrowserForm;

namespace Ui {
class MainForm;
}

// The program's main window on Qt: its widgets, fonts, colours and pictures.
// What it does lives in its rules (MainFormRules); the handlers below only hand
// each event to them.
class TMainForm final : public QWidget, private tollmere::forms::MainFormView
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override; // closes the dispatcher: no callback reaches a gone window

    static constexpr const char* kDownloadsPage = tollmere::forms::MainFormRules::kDownloadsPage;
    static constexpr const char* kFleetwardenPage = tollmere::forms::MainFormRules::kFleetwardenPage;

    // How workers reach this window; they may hold it after the window is gone.
    const std::shared_ptr<QtDispatcher>& dispatcher() const { return m_dispatcher; }

    // The computer browser that "..." opens; the program creates it after this
    // window. Without one, "..." does nothing.
    void SetComputerBrowserForm(TComputerBrowserForm* form);

    // The window as a change worker sees it.
    void ShowStatus(const std::string& Text) { m_rules.ShowStatus(Text); }
    void ShowError(const std::string& Text) { m_rules.ShowError(Text); }
    void ShowIdle() { m_rules.ShowIdle(); }

    void DisableCredentials() { m_rules.DisableCredentials(); }
    void EnableCredentials() { m_rules.EnableCredentials(); }
    void UpdateCredentialFields() { m_rules.UpdateCredentialFields(); }
    void ShowBusy() { m_rules.ShowBusy(); }
    void StartChange() { m_rules.StartChange(); }
    void CancelChange() { m_rules.CancelChange(); }
    void UpdateSubmitButton() { m_rules.UpdateSubmitButton(); }
    void BrowseForComputer() { m_rules.BrowseForComputer(); }
    void OpenDownloadsPage() { m_rules.OpenDownloadsPage(); }
    void ExitApplication() { m_rules.ExitApplication(); }

    // Handlers, bound in the constructor.
    void FormCreate() { m_rules.FormCreate(); }
    void ExitButtonClick() { m_rules.ExitButtonClick(); }
    void ComputerBrowseButtonClick() { m_rules.ComputerBrowseButtonClick(); }
    void SubmitButtonClick() { m_rules.SubmitButtonClick(); }
    void CancelButtonClick() { m_rules.CancelButtonClick(); }
    void ProgressTimerTimer() { m_rules.ProgressTimerTimer(); }
    void ComputerNameEditChange() { m_rules.ComputerNameEditChange(); }
    void ComputerNameEditKeyPress(char& Key) { m_rules.ComputerNameEditKeyPress(Key); }
    void UserNameEditKeyPress(char& Key) { m_rules.UserNameEditKeyPress(Key); }
    void PasswordEditKeyPress(char& Key) { m_rules.PasswordEditKeyPress(Key); }
    void DomainEditKeyPress(char& Key) { m_rules.DomainEditKeyPress(Key); }
    void YesRadioButtonEnter() { m_rules.YesRadioButtonEnter(); }
    void YesRadioButtonKeyDown() { m_rules.YesRadioButtonKeyDown(); }
    void YesRadioButtonKeyPress() { m_rules.YesRadioButtonKeyPress(); }
    void YesRadioButtonMouseUp() { m_rules.YesRadioButtonMouseUp(); }
    void Image1Click() { m_rules.Image1Click(); }
    void Label5Click() { m_rules.Label5Click(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The view the rules act on.
    std::string Text(tollmere::forms::MainControl control) const override;
    void SetText(tollmere::forms::MainControl control, const std::string& text) override;
    bool Checked(tollmere::forms::MainControl control) const override;
    void SetEnabled(tollmere::forms::MainControl control, bool enabled) override;
    void SetVisible(tollmere::forms::MainControl control, bool visible) override;
    void SetFocus(tollmere::forms::MainControl control) override;
    void SetColour(tollmere::forms::MainControl control, tollmere::forms::SystemColour colour) override;
    void SetFontColour(tollmere::forms::MainControl control, tollmere::forms::Rgb colour) override;
    tollmere::forms::BusyBar& StatusProgressBar() override;
    void SetProgressTimerEnabled(bool enabled) override;
    void ShowComputerBrowserModal() override;
    void Terminate() override;

    QWidget* widget(tollmere::forms::MainControl control) const;
    void setupPictures();
    void setupFontsAndColours();
    void bindHandlers();
    bool editKeyPress(QObject* edit, QKeyEvent* event);
    bool radioButtonEvent(QObject* button, QEvent* event);

    std::unique_ptr<Ui::MainForm> m_ui;
    QTimer* ProgressTimer;
    std::shared_ptr<QtDispatcher> m_dispatcher;
    tollmere::forms::MainFormRules m_rules;
    QPointer<TComputerBrowserForm> m_computerBrowserForm;

public:
    // The running change worker, or none; after the rules that hold it.
    tollmere::engine::TBeaconryThread*& FWorker = m_rules.FWorker;
};
