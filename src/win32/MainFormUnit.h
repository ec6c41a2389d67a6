#pragma once

#include "win32/Pictures.h"
#include "win32/ProgressBarXPUnit.h"
#include "win32/WindowFonts.h"
#include "win32/WindowClass.h"
#include "win32/WindowObject.h"

#include "forms/MainFormRules.h"
#include "forms/MainFormView.h"

#include "platform/Win32.h"

#include <array>
#include <memory>
#include <string>

namespace tollmere::win32 {

class ComputerBrowserForm;
class Win32Dispatcher;

// The main window's controls by their form names; each value is the control's
// id. Panels come first in tab order: Panel2 (step 1), Panel1 (step 2), Panel3
// (step 3), then ExitButton.
enum class MainFormControl : int {
    Image1 = 100,
    Label4,
    Label5,
    Panel2,
    Label1,
    Label2,
    ComputerNameEdit,
    ComputerBrowseButton,
    Panel1,
    AuthenticationImage,
    Label3,
    UserNameLabel,
    PasswordLabel,
    DomainLabel,
    YesRadioButton,
    NoRadioButton,
    UserNameEdit,
    PasswordEdit,
    DomainEdit,
    Panel3,
    Label7,
    StatusLabel,
    StatusProgressBar,
    SubmitButton,
    CancelButton,
    EnableRadioButton,
    DisableRadioButton,
    RebootCheckBox,
    ExitButton,
};

// The program's main window on Win32: its controls, fonts, colours, pictures,
// keyboard and focus. What it does lives in its rules (MainFormRules); the
// handlers below only hand each event to them.
class TMainForm final : private forms::MainFormView
{
public:
    // The window hidden, centred on the screen, every control in place; its
    // FormCreate has run. Needs COM on this thread for the banner.
    TMainForm();
    // Closes the dispatcher with the window: no callback reaches a gone window.
    ~TMainForm();

    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    HWND Handle() const { return m_window; }
    HWND Handle(MainFormControl control) const;
    TProgressBarXP& ProgressBar() { return *m_progressBar; }
    // Shows the window and puts the focus into its first field.
    void Show(int showCommand = SW_SHOWNORMAL);

    // How workers reach this window; they may hold it after the window is gone.
    const std::shared_ptr<Win32Dispatcher>& dispatcher() const { return m_dispatcher; }

    // The computer browser that "..." opens. Without one, "..." does nothing.
    void SetComputerBrowserForm(ComputerBrowserForm* form);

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

    // Handlers, reached from the window's messages.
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

    // The ProgressTimer's id among the window's timers.
    static constexpr UINT_PTR kProgressTimer = 1;
    static constexpr UINT kProgressTimerInterval = 20;

private:
    // The view the rules act on.
    std::string Text(forms::MainControl control) const override;
    void SetText(forms::MainControl control, const std::string& text) override;
    bool Checked(forms::MainControl control) const override;
    void SetEnabled(forms::MainControl control, bool enabled) override;
    void SetVisible(forms::MainControl control, bool visible) override;
    void SetFocus(forms::MainControl control) override;
    void SetColour(forms::MainControl control, forms::SystemColour colour) override;
    void SetFontColour(forms::MainControl control, forms::Rgb colour) override;
    forms::BusyBar& StatusProgressBar() override;
    void SetProgressTimerEnabled(bool enabled) override;
    void ShowComputerBrowserModal() override;
    void Terminate() override;

    static constexpr int kControlCount
        = static_cast<int>(MainFormControl::ExitButton) - static_cast<int>(MainFormControl::Image1) + 1;

    template <class T>
    friend LRESULT CALLBACK objectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void attachWindow(HWND window);
    void detachWindow();
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    void command(MainFormControl control, int notification);
    HBRUSH controlColours(HDC dc, HWND control);
    bool setsHandCursor(HWND control) const;

    void createControls();
    HWND create(MainFormControl id,
                HWND parent,
                const char* className,
                const char* text,
                DWORD style,
                DWORD exStyle,
                RECT bounds,
                HFONT font);
    HWND label(MainFormControl id, HWND parent, int x, int y, const char* text, HFONT font, DWORD style = 0);
    int scale(int pixels) const;
    RECT bounds(int x, int y, int width, int height) const;
    void placeInCentre();
    void updateRadioTabStops();
    void moveFocusOffIfFocused(HWND control);

    HWND control(forms::MainControl control) const;
    forms::SystemColour* editColour(HWND edit);

    int m_dpi = 96;
    DesignScale m_scale {m_dpi};
    std::shared_ptr<Win32Dispatcher> m_dispatcher;
    forms::MainFormRules m_rules;
    WindowFonts m_fonts;
    HWND m_window = nullptr;
    std::array<HWND, kControlCount> m_controls {};
    std::unique_ptr<PictureBox> m_banner;
    std::unique_ptr<PictureBox> m_authenticationImage;
    std::unique_ptr<TProgressBarXP> m_progressBar;
    // The backgrounds of the four edits, in the order of the fields.
    std::array<forms::SystemColour, 4> m_editColours {};
    COLORREF m_statusColour;
    // The control that had the focus when the window was last deactivated.
    FocusMemory m_focus;
    // Set while SetText changes an edit, which then runs its change handler once.
    bool m_settingText = false;
    ComputerBrowserForm* m_computerBrowserForm = nullptr;

public:
    // The running change worker, or none; after the rules that hold it.
    engine::TBeaconryThread*& FWorker = m_rules.FWorker;
};

} // namespace tollmere::win32
