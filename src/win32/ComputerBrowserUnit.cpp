/*
 * Builds the computer browser dialog as a hidden Win32 tool window holding a picture, labels, two
 * owner-drawn push buttons, a network tree and a progress bar. Its messages are handed to a
 * ComputerBrowserRules object. The constructor creates the window, then the controls, then starts
 * the timer. m_window is filled through attachWindow while CreateWindowExA runs, since its return
 * value is not kept. ShowModal disables the owner and shows the window without a message loop of
 * its own. Close re-enables the owner, hides the window and runs the stored callback once with the
 * result. The buttons are subclassed to take Enter and to track the mouse for hot drawing.
 */
#include "win32/ComputerBrowserUnit.h"

#include "win32/Module.h"
#include "win32/Resources.h"

#include "forms/Keys.h"

#include "engine/AccessHelpers.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace tollmere::win32 {

namespace {

constexpr const char* kWindowClass = "TComputerBrowserForm";
// A tool window: small caption bar with a close box, not resizable.
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
constexpr int kClientWidth = 291;
constexpr int kClientHeight = 322;

// Handle and create subtract this from a control's id to index m_controls, so Image1 lands in slot
// 0 and ProgressBarXP, six ids later, in slot 6.
constexpr int kFirstId = static_cast<int>(ComputerBrowserControl::Image1);

int id(ComputerBrowserControl control)
{
    return static_cast<int>(control);
}

// The icon over the dialog's white, its alpha resolved once.
UniqueBitmap onWhite(UniqueBitmap picture)
{
    DIBSECTION section {};
    // Anything but a 32-bit DIB section with reachable bits is returned untouched.
    if (!picture || GetObjectA(picture.get(), sizeof(section), &section) != sizeof(section)
        || section.dsBm.bmBits == nullptr || section.dsBm.bmBitsPixel != 32)
        return picture;
    auto* pixel = static_cast<BYTE*>(section.dsBm.bmBits);
    const LONG count = section.dsBm.bmWidth * section.dsBm.bmHeight;
    // Each colour channel is mixed with white by its alpha. For example, channel 100 at alpha 128
    // gives (100*128 + 255*127)/255 = 177. Alpha then becomes 255, so the bitmap draws opaque.
    for (LONG i = 0; i < count; ++i, pixel += 4) {
        const int alpha = pixel[3];
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = static_cast<BYTE>((pixel[channel] * alpha + 255 * (255 - alpha)) / 255);
        pixel[3] = 255;
    }
    GdiFlush();
    return picture;
}

// The Office 2003 look: a face shaded from top to bottom in a frame.
struct ButtonLook {
    COLORREF top;
    COLORREF bottom;
    COLORREF frame;
    COLORREF text;
};

constexpr ButtonLook kNormal {RGB(221, 236, 254), RGB(129, 169, 226), RGB(0, 45, 150), RGB(0, 0, 0)};
constexpr ButtonLook kHot {RGB(255, 244, 204), RGB(255, 208, 145), RGB(0, 0, 128), RGB(0, 0, 0)};
constexpr ButtonLook kPressed {RGB(254, 145, 78), RGB(255, 211, 142), RGB(0, 0, 128), RGB(0, 0, 0)};
constexpr ButtonLook kDisabled {RGB(246, 246, 246), RGB(246, 246, 246), RGB(141, 141, 141), RGB(141, 141, 141)};

// Linear step from `from` at step 0 to `to` at step steps-1, truncated. For example, from 221 to
// 129 over 24 steps gives 221 at step 0 and 129 at step 23. A single step divides by 1 and yields
// `from`.
BYTE between(BYTE from, BYTE to, int step, int steps)
{
    return static_cast<BYTE>(from + (to - from) * step / (steps > 1 ? steps - 1 : 1));
}

} // namespace

TComputerBrowserForm::TComputerBrowserForm()
    : m_dpi(screenDpi())
    , m_fonts(m_dpi)
    , m_titleFont(createFont(m_dpi, 14, FW_NORMAL, false, "Arial"))
{
    registerWindowClass(
        {kWindowClass, &objectWindowProc<TComputerBrowserForm>, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))});
    // The client size is scaled to the screen DPI, then grown by the caption and border, so the
    // client area keeps the design proportions.
    RECT frame {0, 0, scale(kClientWidth), scale(kClientHeight)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred the first time; afterwards it opens where it was closed.
    CreateWindowExA(kWindowExStyle,
                    kWindowClass,
                    "",
                    kWindowStyle,
                    (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                    (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                    width,
                    height,
                    nullptr,
                    nullptr,
                    thisModule(),
                    this);
    // attachWindow never ran, so creation failed; the error text is read before anything else can
    // change the last error.
    if (m_window == nullptr) {
        const std::string reason = engine::LastErrorText();
        throw std::runtime_error("The computer browser could not be created" + (reason.empty() ? "" : ": " + reason));
    }
    // A constructor that throws gets no destructor run, so the window is destroyed here before
    // rethrowing.
    try {
        createControls();
        // The bar moves from the dialog's creation on, shown or not.
        SetTimer(m_window, kTimer, kTimerInterval, nullptr);
    } catch (...) {
        DestroyWindow(m_window);
        throw;
    }
}

TComputerBrowserForm::~TComputerBrowserForm()
{
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

HWND TComputerBrowserForm::Handle(ComputerBrowserControl control) const
{
    // No range check: control must be one of the seven enumerators.
    return m_controls[id(control) - kFirstId];
}

int TComputerBrowserForm::scale(int pixels) const
{
    return m_scale(pixels);
}

RECT TComputerBrowserForm::bounds(int x, int y, int width, int height) const
{
    return m_scale.bounds(x, y, width, height);
}

HWND TComputerBrowserForm::create(ComputerBrowserControl control,
                                  const char* className,
                                  const char* text,
                                  DWORD style,
                                  RECT where,
                                  HFONT font)
{
    const HWND window = createChild(m_window, id(control), className, text, style, 0, where, font);
    // Recorded so Handle can find it by id.
    m_controls[id(control) - kFirstId] = window;
    return window;
}

// Created in tab order: OK, Cancel, then the tree.
void TComputerBrowserForm::createControls()
{
    using enum ComputerBrowserControl;
    const HFONT regular = m_fonts.regular.get();
    constexpr DWORD kLabel = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    constexpr DWORD kPushButton = WS_TABSTOP | WS_GROUP | BS_OWNERDRAW;

    // The icon is decoded and flattened onto white before the picture box gets it.
    m_image = std::make_unique<PictureBox>(m_window,
                                           id(Image1),
                                           bounds(7, 0, 48, 48),
                                           onWhite(DecodePictureResource(thisModule(), IDR_COMPUTER_BROWSER_ICON)),
                                           false);
    // Not made through create, so its slot is filled by hand.
    m_controls[id(Image1) - kFirstId] = m_image->Handle();
    create(Label1, "STATIC", "Browse for a computer", kLabel, bounds(56, 12, 192, 22), m_titleFont.get());
    create(BusyLabel, "STATIC", "Searching Network...", kLabel, bounds(9, 46, 121, 13), m_fonts.bold.get());
    create(ConnectButton, "BUTTON", "OK", kPushButton, bounds(127, 291, 79, 26), regular);
    create(cxButton2, "BUTTON", "Cancel", kPushButton, bounds(207, 291, 79, 26), regular);

    m_networkBrowser = std::make_unique<TNetworkBrowser>(m_window, id(NetworkBrowser), bounds(8, 64, 275, 219));
    m_controls[id(NetworkBrowser) - kFirstId] = m_networkBrowser->Handle();
    SendMessageA(m_networkBrowser->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(regular), FALSE);
    m_networkBrowser->SetImages(LoadNetworkImages());
    m_networkBrowser->SetbMultiSelect(true);
    // The lambdas capture this; the tree is owned by this form and goes with it.
    m_networkBrowser->OnBegin = [this](TNetworkBrowser& Sender) { NetworkBrowserBegin(Sender); };
    m_networkBrowser->OnEnd = [this](TNetworkBrowser& Sender) { NetworkBrowserEnd(Sender); };

    m_progressBar = std::make_unique<TProgressBarXP>(m_window, id(ProgressBarXP), bounds(135, 46, 148, 13), true);
    m_controls[id(ProgressBarXP) - kFirstId] = m_progressBar->Handle();
    m_progressBar->SetMaxPosition(100);
    m_progressBar->SetMinPosition(0);
    // The bar starts at its maximum, 100 of 0..100.
    m_progressBar->SetPosition(100);

    forms::ComputerBrowserView& view = *this;
    // Made last: the rules take the tree's rules and reach the bar through ProgressBarXP(), so
    // both must exist first.
    m_rules = std::make_unique<forms::ComputerBrowserRules>(view, m_networkBrowser->Rules());

    // Both buttons go through handleButton, for Enter and the hot look.
    for (ComputerBrowserControl button : {ConnectButton, cxButton2})
        subclassControl<TComputerBrowserForm, &TComputerBrowserForm::handleButton>(Handle(button), this);
}

// ---------------------------------------------------------------- showing

void TComputerBrowserForm::ShowModal(HWND owner, std::function<void(int ModalResult)> closed)
{
    // Kept for Close; ShowModal returns at once, and `closed` runs later from Close.
    m_owner = owner;
    m_closed = std::move(closed);
    // Owned: it stays above the window it was opened from.
    SetWindowLongPtrA(m_window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (owner != nullptr)
        EnableWindow(owner, FALSE);
    // Clears the focus that m_focus remembered from an earlier showing.
    m_focus.forget();
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    SetActiveWindow(m_window);
}

void TComputerBrowserForm::Close(int ModalResult)
{
    // Both are taken and cleared first, so a second Close only hides the window. A callback that
    // calls ShowModal again keeps the values it stored.
    const HWND owner = std::exchange(m_owner, nullptr);
    std::function<void(int)> closed = std::exchange(m_closed, nullptr);
    // The owner first: hiding the active window activates another, which
    // must be the owner and not some other program's window.
    if (owner != nullptr)
        EnableWindow(owner, TRUE);
    ShowWindow(m_window, SW_HIDE);
    if (owner != nullptr)
        SetActiveWindow(owner);
    // Runs last, once the dialog is hidden and the owner is active again.
    if (closed)
        closed(ModalResult);
}

// ---------------------------------------------------------------- the view

void TComputerBrowserForm::SetVisible(forms::ComputerBrowserControl control, bool visible)
{
    const bool bar = control == forms::ComputerBrowserControl::ProgressBarXP;
    // Only the bar and the busy label are ever shown or hidden; any other control value acts on
    // BusyLabel.
    const HWND window = Handle(bar ? ComputerBrowserControl::ProgressBarXP : ComputerBrowserControl::BusyLabel);
    ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

forms::BusyBar& TComputerBrowserForm::ProgressBarXP()
{
    return *m_progressBar;
}

// ---------------------------------------------------------------- messages

void TComputerBrowserForm::attachWindow(HWND window)
{
    m_window = window;
}

void TComputerBrowserForm::detachWindow()
{
    m_window = nullptr;
    std::fill(std::begin(m_controls), std::end(m_controls), nullptr);
}

LRESULT TComputerBrowserForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    using enum ComputerBrowserControl;
    switch (message) {
    case WM_COMMAND: {
        // Enter and Escape outside a button come as IDOK and IDCANCEL from the
        // dialog manager: no button is the default or cancel one, so nothing.
        const int control = LOWORD(wParam);
        // lParam 0 is a menu, an accelerator or the dialog manager's IDOK/IDCANCEL; notifications
        // other than clicks are ignored too.
        if (lParam == 0 || HIWORD(wParam) != BN_CLICKED)
            return 0;
        if (control == id(ConnectButton))
            ConnectButtonClick();
        else if (control == id(cxButton2))
            cxButton2Click();
        return 0;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlType != ODT_BUTTON)
            break;
        drawButton(*item);
        // TRUE tells Windows the button was drawn; other owner-drawn kinds fall through to
        // DefWindowProcA.
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        // Labels draw in the window text colour on white, matching the class's white background
        // brush.
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_TIMER:
        // Any other timer id goes to DefWindowProcA.
        if (wParam == kTimer) {
            TimerTimer();
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        // Each showing, not the owner's restoring of its owned windows.
        if (wParam != FALSE && lParam == 0)
            FormShow();
        break;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it, not to the window.
        m_focus.activate(m_window, wParam);
        return 0;
    case WM_CLOSE:
        // The close box counts as Cancel.
        cxButton2Click();
        return 0;
    case WM_DESTROY:
        // Stops the timer while m_window is still valid, so no WM_TIMER follows destruction.
        KillTimer(m_window, kTimer);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(m_window, message, wParam, lParam);
}

// Enter on a focused button clicks it, as Space does; the dialog manager
// would otherwise take it for a default button's key. The mouse over a button
// turns it orange.
LRESULT TComputerBrowserForm::handleButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // When asksAboutEnter says the query is about Enter, DLGC_WANTMESSAGE keeps the key at the
        // button, so WM_CHAR arrives below.
        return DefSubclassProc(button, message, wParam, lParam) | (asksAboutEnter(lParam) ? DLGC_WANTMESSAGE : 0);
    case WM_CHAR:
        if (wParam == VK_RETURN && forms::clicksFocusedPushButton(forms::kEnter)) {
            // BM_CLICK makes the button send BN_CLICKED to the dialog, which handle routes to the
            // click handler.
            SendMessageA(button, BM_CLICK, 0, 0);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        // Only on entering a new button. The old hot one is repainted normal, and the new one is
        // repainted hot. TrackMouseEvent is armed again for each entry, because it reports leaving
        // only once.
        if (m_hotButton != button) {
            if (m_hotButton != nullptr)
                InvalidateRect(m_hotButton, nullptr, FALSE);
            m_hotButton = button;
            TRACKMOUSEEVENT track {sizeof(track), TME_LEAVE, button, 0};
            TrackMouseEvent(&track);
            InvalidateRect(button, nullptr, FALSE);
        }
        break;
    case WM_MOUSELEAVE:
        // Checked so a late leave from a button no longer hot changes nothing.
        if (m_hotButton == button) {
            m_hotButton = nullptr;
            InvalidateRect(button, nullptr, FALSE);
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

void TComputerBrowserForm::drawButton(const DRAWITEMSTRUCT& item) const
{
    // Disabled beats pressed, pressed beats hot, and hot beats normal.
    const ButtonLook& look = (item.itemState & ODS_DISABLED) != 0   ? kDisabled
                             : (item.itemState & ODS_SELECTED) != 0 ? kPressed
                             : item.hwndItem == m_hotButton         ? kHot
                                                                    : kNormal;
    const HDC dc = item.hDC;
    const RECT& all = item.rcItem;
    const Selection brush(dc, GetStockObject(DC_BRUSH));
    // The DC's brush colour is put back after the face and frame are drawn.
    const COLORREF previousBrush = GetDCBrushColor(dc);

    // The face line by line inside the one-pixel frame.
    const int steps = all.bottom - all.top - 2;
    for (int step = 0; step < steps; ++step) {
        SetDCBrushColor(dc,
                        RGB(between(GetRValue(look.top), GetRValue(look.bottom), step, steps),
                            between(GetGValue(look.top), GetGValue(look.bottom), step, steps),
                            between(GetBValue(look.top), GetBValue(look.bottom), step, steps)));
        PatBlt(dc, all.left + 1, all.top + 1 + step, all.right - all.left - 2, 1, PATCOPY);
    }
    SetDCBrushColor(dc, look.frame);
    const RECT frame = all;
    // The frame is drawn one pixel wide in look.frame, through DC_BRUSH coloured just before.
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, previousBrush);

    char text[64] {};
    // Captions longer than 63 characters are cut to fit the buffer.
    GetWindowTextA(item.hwndItem, text, static_cast<int>(std::size(text)));
    RECT label = all;
    if ((item.itemState & ODS_SELECTED) != 0)
        OffsetRect(&label, 1, 1);
    // The button's own font, put back when `font` goes out of scope.
    const Selection font(dc, reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0)));
    const int mode = SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = SetTextColor(dc, look.text);
    DrawTextA(dc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, colour);
    SetBkMode(dc, mode);
    // A focus rectangle only when focused and keyboard cues are not hidden, inset three pixels
    // from the frame.
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        RECT focus = all;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

} // namespace tollmere::win32
