#pragma once

#include "engine/ChangeWindow.h"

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

// The program's main window: three steps (the computer, another account or
// not, the action), one change worker per submission, a moving progress bar
// while it runs and the outcome in a coloured status line.
//
// The change workers call ShowStatus, ShowError and ShowIdle and clear
// FWorker, always on the GUI thread, through the window's dispatcher.
class TMainForm final : public QWidget, public tollmere::engine::ChangeWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override; // closes the dispatcher: no callback reaches a gone window

    // The maker's pages behind the banner and the "Fleetwarden" link.
    static constexpr const char* kDownloadsPage = "https://quorvane.example/Downloads.htm";
    static constexpr const char* kFleetwardenPage = "https://quorvane.example/Fleetwarden.htm?Source=Tollmere";

    // How workers reach this window; they may hold it after the window is gone.
    const std::shared_ptr<QtDispatcher>& dispatcher() const { return m_dispatcher; }

    // The computer browser that "..." opens; the program creates it after this
    // window. Without one, "..." does nothing.
    void SetComputerBrowserForm(TComputerBrowserForm* form);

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
    void OpenDownloadsPage();
    void ExitApplication();

    // Handlers, bound in the constructor.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupPictures();
    void setupFontsAndColours();
    void bindHandlers();
    bool editKeyPress(QObject* edit, QKeyEvent* event);
    bool radioButtonEvent(QObject* button, QEvent* event);
    void setStatus(const QString& text, const QColor& colour);
    void computerBrowserClosed(int result);

    std::unique_ptr<Ui::MainForm> m_ui;
    QTimer* ProgressTimer;
    std::shared_ptr<QtDispatcher> m_dispatcher;
    QPointer<TComputerBrowserForm> m_computerBrowserForm;
};
