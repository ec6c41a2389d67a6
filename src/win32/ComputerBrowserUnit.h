#pragma once

#include "win32/ComputerBrowserForm.h"
#include "win32/NetworkBrowser.h"
#include "win32/Pictures.h"
#include "win32/ProgressBarXPUnit.h"
#include "win32/WindowFonts.h"
#include "win32/WindowClass.h"
#include "win32/WindowObject.h"

#include "forms/ComputerBrowserRules.h"
#include "forms/ComputerBrowserView.h"

#include "platform/Win32.h"

#include <functional>
#include <memory>

namespace tollmere::win32 {

// The dialog's controls by their form names, in tab and creation order; each
// value is the control's id.
enum class ComputerBrowserControl : int {
    Image1 = 100,
    Label1,
    BusyLabel,
    ConnectButton,
    cxButton2,
    NetworkBrowser,
    ProgressBarXP,
};

// The dialog behind the main window's "...": a tree of the network, rebuilt
// each time the dialog is shown, a busy indicator while a domain's computers
// load, and on OK the picked computers as one comma-separated list. Created
// once, hidden, and reused; closing only hides it.
//
// What the dialog does lives in its rules (ComputerBrowserRules); the handlers
// below only hand their events over.
class TComputerBrowserForm final : public ComputerBrowserForm, private forms::ComputerBrowserView
{
public:
    static constexpr int kModalResultOk = forms::kModalResultOk;
    static constexpr int kModalResultCancel = forms::kModalResultCancel;

    // The window hidden, centred on the screen, its timer running. Needs COM
    // on this thread for its pictures.
    TComputerBrowserForm();
    ~TComputerBrowserForm();

    TComputerBrowserForm(const TComputerBrowserForm&) = delete;
    TComputerBrowserForm& operator=(const TComputerBrowserForm&) = delete;

    HWND Handle() const { return m_window; }
    HWND Handle(ComputerBrowserControl control) const;
    TNetworkBrowser& NetworkBrowser() { return *m_networkBrowser; }
    TProgressBarXP& ProgressBar() { return *m_progressBar; }

    forms::ComputerBrowserRules& Rules() override { return *m_rules; }
    // Disables owner and shows the dialog; `closed` runs once it is hidden again.
    void ShowModal(HWND owner, std::function<void(int ModalResult)> closed) override;

    // Handlers, reached from the window's messages.
    void FormShow() { m_rules->FormShow(); }
    void NetworkBrowserBegin(TNetworkBrowser& /*Sender*/) { m_rules->NetworkBrowserBegin(); }
    void NetworkBrowserEnd(TNetworkBrowser& /*Sender*/) { m_rules->NetworkBrowserEnd(); }
    void ConnectButtonClick() { m_rules->ConnectButtonClick(); }
    void cxButton2Click() { m_rules->cxButton2Click(); }
    void TimerTimer() { m_rules->TimerTimer(); }

    static constexpr UINT_PTR kTimer = 1;
    static constexpr UINT kTimerInterval = 2;

private:
    // The view the rules act on.
    void SetVisible(forms::ComputerBrowserControl control, bool visible) override;
    forms::BusyBar& ProgressBarXP() override;
    void Close(int ModalResult) override;

    template <class T>
    friend LRESULT CALLBACK objectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void attachWindow(HWND window);
    void detachWindow();
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
    void drawButton(const DRAWITEMSTRUCT& item) const;

    void createControls();
    HWND
    create(ComputerBrowserControl id, const char* className, const char* text, DWORD style, RECT bounds, HFONT font);
    int scale(int pixels) const;
    RECT bounds(int x, int y, int width, int height) const;

    int m_dpi = 96;
    DesignScale m_scale {m_dpi};
    WindowFonts m_fonts;
    UniqueFont m_titleFont;
    HWND m_window = nullptr;
    HWND m_controls[7] {};
    std::unique_ptr<PictureBox> m_image;
    std::unique_ptr<TNetworkBrowser> m_networkBrowser;
    std::unique_ptr<TProgressBarXP> m_progressBar;
    std::unique_ptr<forms::ComputerBrowserRules> m_rules;
    // The push button under the mouse, drawn orange.
    HWND m_hotButton = nullptr;
    // The control that had the focus when the dialog was last deactivated.
    FocusMemory m_focus;
    // The window disabled while the dialog is shown, and who hears the result.
    HWND m_owner = nullptr;
    std::function<void(int)> m_closed;
};

} // namespace tollmere::win32
