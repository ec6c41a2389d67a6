/*
 * Builds the program's main window and acts as the view that m_rules reads and drives. The window
 * holds a banner, three panels of labels, edits, radio buttons and buttons, a status label, a
 * progress bar and an exit button. The constructor creates the window, then the controls, centres
 * it and runs FormCreate. The dispatcher given to the rules is closed on each way out: failed
 * creation, WM_DESTROY and the destructor. Control notifications arrive as WM_COMMAND and go
 * through command() to named handlers. Subclassed controls report Enter, focus and key events
 * through handleControl. The view methods map forms::MainControl values to handles and keep the
 * edit background colours and status text colour that the colour messages reply with.
 */
#include "win32/MainFormUnit.h"

#include "win32/ComputerBrowserForm.h"
#include "win32/Module.h"
#include "win32/Panel.h"
#include "win32/Resources.h"
#include "win32/SystemColours.h"
#include "win32/Win32Dispatcher.h"

#include "forms/Keys.h"

#include "engine/AccessHelpers.h"

#include <commctrl.h>

#include <stdexcept>

namespace tollmere::win32 {

namespace {

using forms::MainControl;

constexpr const char* kWindowClass = "TMainForm";
constexpr const char* kCaption = "Quorvane Tollmere";
// A single fixed border with the system menu and the minimise box only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Tab runs through the panels' controls too.
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
constexpr int kClientWidth = 428;
constexpr int kClientHeight = 398;

// Ids from Image1 to ExitButton index m_controls, and WM_COMMAND from ids outside this range is
// ignored.
constexpr int kFirstId = static_cast<int>(MainFormControl::Image1);
constexpr int kLastId = static_cast<int>(MainFormControl::ExitButton);

int id(MainFormControl control)
{
    return static_cast<int>(control);
}

// Measured on a screen DC with the font selected. DT_CALCRECT grows the empty rectangle from 0,0,
// so right and bottom are the text's width and height.
SIZE textSize(HFONT font, const char* text)
{
    const WindowDc screen(nullptr);
    const Selection selected(screen.get(), font);
    RECT extent {};
    DrawTextA(screen.get(), text, -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return {extent.right, extent.bottom};
}

} // namespace

TMainForm::TMainForm()
    : m_dpi(screenDpi())
    , m_dispatcher(Win32Dispatcher::create())
    , m_rules(*this, m_dispatcher)
    , m_fonts(m_dpi)
    , m_statusColour(toColorref(forms::kStatusRed))
{
    // Each edit starts with the window background.
    m_editColours.fill(forms::SystemColour::Window);
    // Shared icons belong to the system: nobody destroys them.
    registerWindowClass({kWindowClass,
                         &objectWindowProc<TMainForm>,
                         static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                         static_cast<HICON>(LoadImageA(thisModule(),
                                                       MAKEINTRESOURCEA(IDI_TOLLMERE),
                                                       IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXICON),
                                                       GetSystemMetrics(SM_CYICON),
                                                       LR_SHARED)),
                         static_cast<HICON>(LoadImageA(thisModule(),
                                                       MAKEINTRESOURCEA(IDI_TOLLMERE),
                                                       IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON),
                                                       LR_SHARED))});
    // The client size is scaled by DPI, then grown by the caption and border.
    RECT frame {0, 0, scale(kClientWidth), scale(kClientHeight)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    // Placed wherever Windows chooses; placeInCentre moves it once it exists.
    CreateWindowExA(kWindowExStyle,
                    kWindowClass,
                    kCaption,
                    kWindowStyle,
                    CW_USEDEFAULT,
                    CW_USEDEFAULT,
                    frame.right - frame.left,
                    frame.bottom - frame.top,
                    nullptr,
                    nullptr,
                    thisModule(),
                    this);
    // No destructor runs after a throw, so the dispatcher is closed here.
    if (m_window == nullptr) {
        const std::string reason = engine::LastErrorText();
        m_dispatcher->close();
        throw std::runtime_error("The main window could not be created" + (reason.empty() ? "" : ": " + reason));
    }
    // updateRadioTabStops runs last, so the tab stops follow whatever check state the controls
    // have by then.
    try {
        createControls();
        placeInCentre();
        FormCreate();
        updateRadioTabStops();
    } catch (...) {
        // No destructor runs for a half-made window: it must not outlive us.
        DestroyWindow(m_window);
        m_dispatcher->close();
        throw;
    }
}

TMainForm::~TMainForm()
{
    // close() is reached here even when WM_DESTROY already closed the dispatcher.
    if (m_window != nullptr)
        DestroyWindow(m_window);
    m_dispatcher->close();
}

HWND TMainForm::Handle(MainFormControl control) const
{
    // No range check: control must lie between Image1 and ExitButton.
    return m_controls[static_cast<std::size_t>(id(control) - kFirstId)];
}

void TMainForm::Show(int showCommand)
{
    ShowWindow(m_window, showCommand);
    UpdateWindow(m_window);
    // After showing, focus outside the window moves to its first tab stop; GetNextDlgTabItem with
    // no child returns the first one.
    const HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(m_window, focus))
        ::SetFocus(GetNextDlgTabItem(m_window, nullptr, FALSE));
}

void TMainForm::SetComputerBrowserForm(ComputerBrowserForm* form)
{
    // A null form also detaches the rules from the browser's rules, and ShowComputerBrowserModal
    // then does nothing.
    m_computerBrowserForm = form;
    m_rules.SetComputerBrowser(form != nullptr ? &form->Rules() : nullptr);
}

// ---------------------------------------------------------------- building the window

int TMainForm::scale(int pixels) const
{
    return m_scale(pixels);
}

RECT TMainForm::bounds(int x, int y, int width, int height) const
{
    return m_scale.bounds(x, y, width, height);
}

HWND TMainForm::create(MainFormControl control,
                       HWND parent,
                       const char* className,
                       const char* text,
                       DWORD style,
                       DWORD exStyle,
                       RECT where,
                       HFONT font)
{
    const HWND window = createChild(parent, id(control), className, text, style, exStyle, where, font);
    m_controls[static_cast<std::size_t>(id(control) - kFirstId)] = window;
    return window;
}

// Labels without a size take the size of their text.
HWND TMainForm::label(MainFormControl control, HWND parent, int x, int y, const char* text, HFONT font, DWORD style)
{
    // The size comes from the already scaled font, so only the position is scaled. For example, x
    // 8 at 144 DPI becomes 12, and the width is the text's own.
    const SIZE size = textSize(font, text);
    const RECT where {scale(x), scale(y), scale(x) + size.cx, scale(y) + size.cy};
    return create(control, parent, "STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX | style, 0, where, font);
}

// Created in tab order: Tab follows the order of creation within each parent.
// Every control but the second button of a radio group starts a group, so
// the arrow keys move only between the two answers of one question.
void TMainForm::createControls()
{
    using enum MainFormControl;
    const HFONT regular = m_fonts.regular.get();
    const HFONT bold = m_fonts.bold.get();
    constexpr DWORD kEdit = WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
    constexpr DWORD kPushButton = WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;

    // The banner spans the whole client width.
    m_banner = std::make_unique<PictureBox>(
        m_window, id(Image1), bounds(0, 0, kClientWidth, 85), DecodePictureResource(thisModule(), IDR_BANNER), false);
    m_controls[static_cast<std::size_t>(id(Image1) - kFirstId)] = m_banner->Handle();
    label(Label4, m_window, 8, 363, "Need to make this change to many computers on your network?", regular);
    // SS_NOTIFY makes the label send STN_CLICKED, which command turns into Label5Click.
    label(Label5, m_window, 8, 378, "Fleetwarden can do it for you", m_fonts.boldUnderlined.get(), SS_NOTIFY);

    const HWND panel2 = CreatePanel(m_window, id(Panel2), bounds(9, 88, 415, 55));
    // Panels are not made through create, so their slots are filled by hand.
    m_controls[static_cast<std::size_t>(id(Panel2) - kFirstId)] = panel2;
    label(Label1, panel2, 4, 7, "Step 1 - Select the computer", bold);
    label(Label2, panel2, 5, 30, "Computer Name:", bold);
    create(ComputerNameEdit, panel2, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, bounds(101, 27, 211, 21), bold);
    create(ComputerBrowseButton, panel2, "BUTTON", "...", kPushButton, 0, bounds(315, 26, 24, 23), regular);

    const HWND panel1 = CreatePanel(m_window, id(Panel1), bounds(9, 147, 415, 96));
    m_controls[static_cast<std::size_t>(id(Panel1) - kFirstId)] = panel1;
    m_authenticationImage = std::make_unique<PictureBox>(panel1,
                                                         id(AuthenticationImage),
                                                         bounds(8, 30, 44, 49),
                                                         LoadBitmapResource(thisModule(), IDB_AUTHENTICATION),
                                                         true);
    m_controls[static_cast<std::size_t>(id(AuthenticationImage) - kFirstId)] = m_authenticationImage->Handle();
    label(Label3, panel1, 4, 3, "Step 2 - Authentication: Use another account?", bold);
    label(UserNameLabel, panel1, 61, 25, "Username:", bold);
    label(PasswordLabel, panel1, 63, 49, "Password:", bold);
    label(DomainLabel, panel1, 75, 73, "Domain:", bold);
    // WS_GROUP on Yes and not on No makes the two one group. Neither has WS_TABSTOP:
    // updateRadioTabStops gives it to the checked one.
    create(YesRadioButton, panel1, "BUTTON", "Yes", WS_GROUP | BS_AUTORADIOBUTTON, 0, bounds(273, 2, 40, 17), regular);
    create(NoRadioButton, panel1, "BUTTON", "No", BS_AUTORADIOBUTTON, 0, bounds(315, 2, 37, 17), regular);
    create(UserNameEdit, panel1, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, bounds(128, 22, 134, 21), regular);
    const HWND password = create(
        PasswordEdit, panel1, "EDIT", "", kEdit | ES_PASSWORD, WS_EX_CLIENTEDGE, bounds(128, 46, 135, 21), regular);
    // Sets '*' as the masking character.
    SendMessageA(password, EM_SETPASSWORDCHAR, '*', 0);
    create(DomainEdit, panel1, "EDIT", "", kEdit, WS_EX_CLIENTEDGE, bounds(128, 70, 135, 21), regular);

    const HWND panel3 = CreatePanel(m_window, id(Panel3), bounds(9, 247, 415, 112));
    m_controls[static_cast<std::size_t>(id(Panel3) - kFirstId)] = panel3;
    label(Label7, panel3, 4, 3, "Step 3 - Pick Options, and send them to remote machine", bold);
    // A fixed size, its text wrapped at word ends.
    create(StatusLabel, panel3, "STATIC", "", SS_LEFT | SS_NOPREFIX, 0, bounds(7, 70, 342, 26), bold);
    m_progressBar = std::make_unique<TProgressBarXP>(panel3, id(StatusProgressBar), bounds(6, 96, 405, 11), true);
    m_controls[static_cast<std::size_t>(id(StatusProgressBar) - kFirstId)] = m_progressBar->Handle();
    // Submit and Cancel start disabled.
    create(SubmitButton, panel3, "BUTTON", "Submit", kPushButton | WS_DISABLED, 0, bounds(211, 19, 70, 28), regular);
    create(CancelButton, panel3, "BUTTON", "Cancel", kPushButton | WS_DISABLED, 0, bounds(281, 19, 70, 28), regular);
    create(EnableRadioButton,
           panel3,
           "BUTTON",
           "Enable CDROM Drives",
           WS_GROUP | BS_AUTORADIOBUTTON,
           0,
           bounds(7, 18, 161, 17),
           regular);
    create(DisableRadioButton,
           panel3,
           "BUTTON",
           "Disable CDROM Drives",
           BS_AUTORADIOBUTTON,
           0,
           bounds(7, 34, 138, 17),
           regular);
    // Not radio buttons, so the check box gets its own tab stop.
    create(RebootCheckBox,
           panel3,
           "BUTTON",
           "Reboot After Change (Needed for it to take effect)",
           WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX,
           0,
           bounds(8, 50, 281, 17),
           regular);

    create(ExitButton, m_window, "BUTTON", "Exit", kPushButton, 0, bounds(346, 364, 75, 25), regular);

    // No and Enable start checked, one answer per group.
    SendMessageA(Handle(NoRadioButton), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Handle(EnableRadioButton), BM_SETCHECK, BST_CHECKED, 0);

    // Only these go through handleControl; the other radio buttons and the check box get their
    // keys unchanged.
    for (MainFormControl keyed : {ComputerNameEdit,
                                  ComputerBrowseButton,
                                  YesRadioButton,
                                  NoRadioButton,
                                  UserNameEdit,
                                  PasswordEdit,
                                  DomainEdit,
                                  SubmitButton,
                                  CancelButton,
                                  ExitButton})
        subclassControl<TMainForm, &TMainForm::handleControl>(Handle(keyed), this);
}

void TMainForm::placeInCentre()
{
    // Centred on the primary screen by the full frame size. Size, z-order and activation are left
    // alone.
    RECT frame {};
    GetWindowRect(m_window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(m_window,
                 nullptr,
                 (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 0,
                 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A radio group is one tab stop, at its checked button.
void TMainForm::updateRadioTabStops()
{
    using enum MainFormControl;
    // For example, with No checked, No gains WS_TABSTOP and Yes loses it, so Tab lands on No.
    for (MainFormControl button : {YesRadioButton, NoRadioButton, EnableRadioButton, DisableRadioButton}) {
        const HWND window = Handle(button);
        const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
        const bool checked = SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
        const LONG_PTR wanted = checked ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        // The style is rewritten only when it differs.
        if (wanted != style)
            SetWindowLongPtrA(window, GWL_STYLE, wanted);
    }
}

// A control that goes away with the focus hands it on, as Tab would; left on
// a disabled or hidden control the keyboard would reach nothing.
void TMainForm::moveFocusOffIfFocused(HWND control)
{
    if (GetFocus() != control)
        return;
    // The next tab stop after control. If there is none, or control is the only one, the focus
    // goes to the main window instead.
    const HWND next = GetNextDlgTabItem(m_window, control, FALSE);
    ::SetFocus(next != nullptr && next != control ? next : m_window);
}

// ---------------------------------------------------------------- messages

void TMainForm::attachWindow(HWND window)
{
    m_window = window;
    engine::SetShellOwner(window); // the links open owned by the main window
}

void TMainForm::detachWindow()
{
    engine::SetShellOwner(nullptr);
    m_window = nullptr;
    m_controls.fill(nullptr);
}

LRESULT TMainForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        // Enter and Escape outside a field reach the window as IDOK and IDCANCEL
        // from the dialog manager: no button is the default or cancel button,
        // so they do nothing.
        const int control = LOWORD(wParam);
        // A nonzero lParam means a control sent it. IDOK and IDCANCEL from the dialog manager
        // carry lParam 0 and ids below the range.
        if (lParam != 0 && control >= kFirstId && control <= kLastId)
            command(static_cast<MainFormControl>(control), HIWORD(wParam));
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Each colour message gets its text and background colours and a brush from
        // controlColours.
        return reinterpret_cast<LRESULT>(controlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SETCURSOR:
        // A hand over the banner and Label5 in the client area only; everything else gets the
        // default cursor.
        if (LOWORD(lParam) == HTCLIENT && setsHandCursor(reinterpret_cast<HWND>(wParam))) {
            SetCursor(LoadCursorA(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_TIMER:
        if (wParam == kProgressTimer) {
            ProgressTimerTimer();
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // The focus comes back to the control that had it, not to the window.
        m_focus.activate(m_window, wParam);
        return 0;
    case WM_CLOSE:
        // The close box ends the program, as Exit does.
        Terminate();
        return 0;
    case WM_DESTROY:
        KillTimer(m_window, kProgressTimer);
        // Closed as the window goes, so the dispatcher outlives no window.
        m_dispatcher->close();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(m_window, message, wParam, lParam);
}

void TMainForm::command(MainFormControl control, int notification)
{
    using enum MainFormControl;
    switch (control) {
    case ExitButton:
        if (notification == BN_CLICKED)
            ExitButtonClick();
        break;
    case ComputerBrowseButton:
        if (notification == BN_CLICKED)
            ComputerBrowseButtonClick();
        break;
    case SubmitButton:
        if (notification == BN_CLICKED)
            SubmitButtonClick();
        break;
    case CancelButton:
        if (notification == BN_CLICKED)
            CancelButtonClick();
        break;
    case ComputerNameEdit:
        // m_settingText is raised by SetText, which calls the handler itself, so the program's own
        // text change is not reported twice.
        if (notification == EN_CHANGE && !m_settingText)
            ComputerNameEditChange();
        break;
    case YesRadioButton:
    case NoRadioButton:
        if (notification == BN_CLICKED) {
            // The tab stop moves to the newly checked answer.
            updateRadioTabStops();
            // Also an answer changed without the mouse or keys (accessibility tools).
            UpdateCredentialFields();
        }
        break;
    case EnableRadioButton:
    case DisableRadioButton:
        // Checking moves the tab stop; no handler runs.
        if (notification == BN_CLICKED)
            updateRadioTabStops();
        break;
    case Image1:
        if (notification == STN_CLICKED)
            Image1Click();
        break;
    case Label5:
        if (notification == STN_CLICKED)
            Label5Click();
        break;
    default:
        break;
    }
}

// Labels, answers and pictures take their parent's colour: white on the
// window, button face on the panels. Disabled edits ask here too.
HBRUSH TMainForm::controlColours(HDC dc, HWND control)
{
    // Edits are answered first from m_editColours, whether enabled or not: disabled edits ask with
    // WM_CTLCOLORSTATIC.
    if (const forms::SystemColour* background = editColour(control)) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, systemColour(*background));
        return systemBrush(*background);
    }
    // For example, Label4 on the window draws red on white, and Label1 on a panel draws window
    // text on button face.
    const bool onWindow = GetParent(control) == m_window;
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (control == Handle(MainFormControl::StatusLabel))
        text = m_statusColour;
    else if (control == Handle(MainFormControl::Label4))
        text = toColorref(forms::kStatusRed);
    else if (control == Handle(MainFormControl::Label5))
        text = toColorref(forms::kStatusBlue);
    SetTextColor(dc, text);
    SetBkColor(dc, onWindow ? RGB(255, 255, 255) : systemColour(forms::SystemColour::ButtonFace));
    return onWindow ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : systemBrush(forms::SystemColour::ButtonFace);
}

bool TMainForm::setsHandCursor(HWND control) const
{
    return control != nullptr
           && (control == Handle(MainFormControl::Image1) || control == Handle(MainFormControl::Label5));
}

// The keys and focus changes the handlers hear about. Enter in a field or on a
// push button stays with that control: the dialog manager would otherwise
// take it for a default button's key.
LRESULT TMainForm::handleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    using enum MainFormControl;
    // The control's id read as an enumerator; controls not listed reach DefSubclassProc unchanged.
    const auto which = static_cast<MainFormControl>(GetDlgCtrlID(control));
    switch (which) {
    case ComputerNameEdit:
    case UserNameEdit:
    case PasswordEdit:
    case DomainEdit:
        if (message == WM_GETDLGCODE)
            return DefSubclassProc(control, message, wParam, lParam) | (asksAboutEnter(lParam) ? DLGC_WANTMESSAGE : 0);
        if (message == WM_CHAR && wParam == VK_RETURN) {
            // Only Enter is looked at; it is swallowed when a handler clears it.
            char Key = forms::kEnter;
            if (which == ComputerNameEdit)
                ComputerNameEditKeyPress(Key);
            else if (which == UserNameEdit)
                UserNameEditKeyPress(Key);
            else if (which == PasswordEdit)
                PasswordEditKeyPress(Key);
            else
                DomainEditKeyPress(Key);
            if (Key == forms::kNoKey)
                return 0;
            // Through unsigned char so a key above 127 does not become a huge WPARAM.
            wParam = static_cast<unsigned char>(Key);
        }
        break;
    case ComputerBrowseButton:
    case SubmitButton:
    case CancelButton:
    case ExitButton:
        if (message == WM_GETDLGCODE)
            return DefSubclassProc(control, message, wParam, lParam) | (asksAboutEnter(lParam) ? DLGC_WANTMESSAGE : 0);
        // The button clicks itself on Space; Enter is ours to pass on.
        if (message == WM_CHAR && wParam == VK_RETURN && forms::clicksFocusedPushButton(forms::kEnter)) {
            SendMessageA(control, BM_CLICK, 0, 0);
            return 0;
        }
        break;
    case YesRadioButton:
    case NoRadioButton:
        // The button acts first, so the handlers see the answer as the click,
        // key or focus change left it.
        switch (message) {
        case WM_SETFOCUS: {
            // Both radio buttons report through the Yes handlers, after the default processing.
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            YesRadioButtonEnter();
            return result;
        }
        case WM_KEYDOWN:
        case WM_KEYUP: {
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            YesRadioButtonKeyDown();
            return result;
        }
        case WM_CHAR: {
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            YesRadioButtonKeyPress();
            return result;
        }
        case WM_LBUTTONUP: {
            const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            YesRadioButtonMouseUp();
            return result;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// ---------------------------------------------------------------- the view

HWND TMainForm::control(MainControl control) const
{
    // Only these MainControl values have windows; any other gives nullptr.
    switch (control) {
    case MainControl::ComputerNameEdit:
        return Handle(MainFormControl::ComputerNameEdit);
    case MainControl::UserNameLabel:
        return Handle(MainFormControl::UserNameLabel);
    case MainControl::UserNameEdit:
        return Handle(MainFormControl::UserNameEdit);
    case MainControl::PasswordLabel:
        return Handle(MainFormControl::PasswordLabel);
    case MainControl::PasswordEdit:
        return Handle(MainFormControl::PasswordEdit);
    case MainControl::DomainLabel:
        return Handle(MainFormControl::DomainLabel);
    case MainControl::DomainEdit:
        return Handle(MainFormControl::DomainEdit);
    case MainControl::YesRadioButton:
        return Handle(MainFormControl::YesRadioButton);
    case MainControl::EnableRadioButton:
        return Handle(MainFormControl::EnableRadioButton);
    case MainControl::RebootCheckBox:
        return Handle(MainFormControl::RebootCheckBox);
    case MainControl::SubmitButton:
        return Handle(MainFormControl::SubmitButton);
    case MainControl::CancelButton:
        return Handle(MainFormControl::CancelButton);
    case MainControl::StatusLabel:
        return Handle(MainFormControl::StatusLabel);
    case MainControl::StatusProgressBar:
        return Handle(MainFormControl::StatusProgressBar);
    }
    return nullptr;
}

forms::SystemColour* TMainForm::editColour(HWND edit)
{
    using enum MainFormControl;
    // Slot i of m_editColours belongs to edits[i]. Any other window, or null, gets nullptr.
    const MainFormControl edits[] = {ComputerNameEdit, UserNameEdit, PasswordEdit, DomainEdit};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        if (edit != nullptr && edit == Handle(edits[i]))
            return &m_editColours[i];
    }
    return nullptr;
}

std::string TMainForm::Text(MainControl control) const
{
    const HWND window = this->control(control);
    // The length may overstate the text. The buffer has room for the terminator and is cut to what
    // was copied; zero or an error gives "".
    const int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// An edit runs its change handler once when its text changes, and not at all
// when it already holds the text.
void TMainForm::SetText(MainControl control, const std::string& text)
{
    const HWND window = this->control(control);
    // The status label is set each time, with no comparison and no handler.
    if (control == MainControl::StatusLabel) {
        SetWindowTextA(window, text.c_str());
        return;
    }
    // The same text does nothing, so no change handler runs.
    if (Text(control) == text)
        return;
    // EN_CHANGE arrives during SetWindowTextA; the flag makes command ignore it.
    m_settingText = true;
    SetWindowTextA(window, text.c_str());
    m_settingText = false;
    // Only the computer name edit has a change handler, run once here.
    if (control == MainControl::ComputerNameEdit)
        ComputerNameEditChange();
}

bool TMainForm::Checked(MainControl control) const
{
    return SendMessageA(this->control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TMainForm::SetEnabled(MainControl control, bool enabled)
{
    const HWND window = this->control(control);
    // The focus moves on before the control is disabled.
    if (!enabled)
        moveFocusOffIfFocused(window);
    EnableWindow(window, enabled ? TRUE : FALSE);
}

void TMainForm::SetVisible(MainControl control, bool visible)
{
    const HWND window = this->control(control);
    if (!visible)
        moveFocusOffIfFocused(window);
    // SW_SHOWNA shows without activating; hiding first moves the focus away.
    ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
}

void TMainForm::SetFocus(MainControl control)
{
    ::SetFocus(this->control(control));
}

void TMainForm::SetColour(MainControl control, forms::SystemColour colour)
{
    const HWND window = this->control(control);
    // Only the four edits keep colours; other controls are ignored. The edit is repainted with its
    // background erased.
    if (forms::SystemColour* background = editColour(window)) {
        *background = colour;
        InvalidateRect(window, nullptr, TRUE);
    }
}

void TMainForm::SetFontColour(MainControl control, forms::Rgb colour)
{
    if (control != MainControl::StatusLabel)
        return; // the only label whose colour changes
    m_statusColour = toColorref(colour);
    // The new colour is read on the next WM_CTLCOLORSTATIC.
    InvalidateRect(this->control(control), nullptr, TRUE);
}

forms::BusyBar& TMainForm::StatusProgressBar()
{
    return *m_progressBar;
}

void TMainForm::SetProgressTimerEnabled(bool enabled)
{
    // SetTimer with the same id replaces the running timer, so enabling twice leaves one.
    if (enabled)
        SetTimer(m_window, kProgressTimer, kProgressTimerInterval, nullptr);
    else
        KillTimer(m_window, kProgressTimer);
}

void TMainForm::ShowComputerBrowserModal()
{
    if (m_computerBrowserForm == nullptr)
        return;
    // The callback captures this and hands the browser's modal result to the rules after the
    // dialog closes.
    m_computerBrowserForm->ShowModal(m_window, [this](int ModalResult) { m_rules.ComputerBrowserClosed(ModalResult); });
}

void TMainForm::Terminate()
{
    // Ends the message loop; the window is destroyed later by the destructor.
    PostQuitMessage(0);
}

} // namespace tollmere::win32
