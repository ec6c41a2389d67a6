/*
 * Tests the main window end to end through window messages. It covers layout, fonts and colours,
 * keyboard and tab behaviour, and the submit, cancel and report cycle of a background job. Each
 * test gets a new TMainForm, shown in SetUp; TearDown destroys it and pumps until the window's
 * dispatcher has no other holders, since workers hold it too and must not report into the next
 * test. Jobs use a name that fails before any network traffic, so they end quickly in an error.
 * Painting is checked by asking the parent for control colours, and by printing windows into
 * Canvas objects and comparing pixels. AnsweringBrowser stands in for the computer browser dialog.
 */
#include "Canvas.h"
#include "MessagePump.h"

#include "FakeNetworkBrowserView.h"

#include "win32/ComputerBrowserForm.h"
#include "win32/GdiOwners.h"
#include "win32/MainFormUnit.h"
#include "win32/Win32Dispatcher.h"

#include "forms/ComputerBrowserRules.h"
#include "forms/ComputerBrowserView.h"
#include "forms/NetworkBrowserRules.h"

#include "engine/BeaconryThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tollmere::tests::Canvas;
using tollmere::tests::pressKey;
using tollmere::tests::pumpPending;
using tollmere::tests::pumpUntil;
using tollmere::tests::takeQuit;
using tollmere::win32::MainFormControl;
using tollmere::win32::TMainForm;
using tollmere::win32::UniqueMemoryDc;
using enum MainFormControl;

// Names that fail before anything goes on the wire (under Wine every name
// but the computer's own): a job with them ends quickly in an error.
constexpr const char* kLocalFailure = "no such host";
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

std::string windowText(HWND window)
{
    // One byte for the terminator, then cut to the count GetWindowTextA copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The colours a control paints with, asked of its parent as the control asks.
struct PaintColours {
    COLORREF text;
    COLORREF background;
    HBRUSH brush;
};

PaintColours paintColours(HWND control, UINT message)
{
    // A throw-away memory DC: the parent's handler sets the text and background colours on it, and
    // they are read back below.
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    // The parent answers the WM_CTLCOLOR message as it would for a real paint, returning the brush
    // to fill the background with.
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        GetParent(control), message, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(control)));
    return {GetTextColor(dc.get()), GetBkColor(dc.get()), brush};
}

// A disabled edit asks with WM_CTLCOLORSTATIC, an enabled one with WM_CTLCOLOREDIT.
PaintColours editColours(HWND edit)
{
    return paintColours(edit, IsWindowEnabled(edit) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
}

LOGFONTA fontOf(HWND control)
{
    LOGFONTA font {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font;
}

RECT rectInParent(HWND control)
{
    RECT rect {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

const std::vector<std::pair<MainFormControl, const char*>>& controlNames()
{
    // Built once on first use; it maps controls to names for focusName and for naming
    // parameterised tests.
    static const std::vector<std::pair<MainFormControl, const char*>> names {
        {Image1, "Image1"},
        {Label4, "Label4"},
        {Label5, "Label5"},
        {Panel2, "Panel2"},
        {Label1, "Label1"},
        {Label2, "Label2"},
        {ComputerNameEdit, "ComputerNameEdit"},
        {ComputerBrowseButton, "ComputerBrowseButton"},
        {Panel1, "Panel1"},
        {AuthenticationImage, "AuthenticationImage"},
        {Label3, "Label3"},
        {UserNameLabel, "UserNameLabel"},
        {PasswordLabel, "PasswordLabel"},
        {DomainLabel, "DomainLabel"},
        {YesRadioButton, "YesRadioButton"},
        {NoRadioButton, "NoRadioButton"},
        {UserNameEdit, "UserNameEdit"},
        {PasswordEdit, "PasswordEdit"},
        {DomainEdit, "DomainEdit"},
        {Panel3, "Panel3"},
        {Label7, "Label7"},
        {StatusLabel, "StatusLabel"},
        {StatusProgressBar, "StatusProgressBar"},
        {SubmitButton, "SubmitButton"},
        {CancelButton, "CancelButton"},
        {EnableRadioButton, "EnableRadioButton"},
        {DisableRadioButton, "DisableRadioButton"},
        {RebootCheckBox, "RebootCheckBox"},
        {ExitButton, "ExitButton"},
    };
    return names;
}

class MainFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_form = std::make_unique<TMainForm>();
        m_form->Show(SW_SHOWNORMAL);
        // Runs the messages that showing the window posted before the test starts.
        pumpPending();
        // Drops any quit message left from earlier, so takeQuit in a test sees only that test's
        // own.
        takeQuit();
        // The count once setup is done, so noWorkerLeft can tell when the extra references taken
        // by workers are gone.
        m_ownReferences = m_form->dispatcher().use_count();
    }

    // No worker may outlive its test: it would report into the next one.
    void TearDown() override
    {
        auto dispatcher = m_form->dispatcher();
        m_form.reset();
        // A count of 1 means only the local copy remains, so every worker has let go of the
        // dispatcher.
        EXPECT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
        takeQuit();
    }

    HWND control(MainFormControl which) const { return m_form->Handle(which); }
    std::string text(MainFormControl which) const { return windowText(control(which)); }
    bool enabled(MainFormControl which) const { return IsWindowEnabled(control(which)) != FALSE; }
    // Only BST_CHECKED counts; an indeterminate state reads as unchecked.
    bool checked(MainFormControl which) const { return SendMessageA(control(which), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void click(MainFormControl button) { SendMessageA(control(button), BM_CLICK, 0, 0); }
    void focus(MainFormControl which)
    {
        SetFocus(control(which));
        // An ASSERT in a void helper returns only from the helper; the calling test goes on,
        // already marked failed.
        ASSERT_EQ(GetFocus(), control(which));
    }
    // As the keyboard types: one character message per key, into the field.
    void type(MainFormControl edit, const std::string& typed)
    {
        focus(edit);
        // Each character goes through the edit's own input handling, unlike SetWindowText; lParam
        // 1 is a repeat count of one, as a real keystroke carries.
        for (char key : typed)
            SendMessageA(control(edit), WM_CHAR, static_cast<unsigned char>(key), 1);
    }
    std::string focusName() const
    {
        const HWND focused = GetFocus();
        // Looks up the focused handle among the named controls, falling back to the form itself or
        // to "elsewhere".
        for (const auto& [which, name] : controlNames()) {
            if (control(which) == focused)
                return name;
        }
        return focused == m_form->Handle() ? "the window" : "elsewhere";
    }
    bool isIdle() const
    {
        // Idle needs all four together: no worker, Cancel disabled, the bar hidden and back at 0.
        return m_form->FWorker == nullptr && !enabled(CancelButton) && !IsWindowVisible(control(StatusProgressBar))
               && m_form->ProgressBar().Position() == 0;
    }
    // Workers hold the window's dispatcher too.
    bool noWorkerLeft() const { return m_form->dispatcher().use_count() == m_ownReferences; }

    std::unique_ptr<TMainForm> m_form;
    long m_ownReferences = 0;
};

TEST_F(MainFormTest, StartsIdleWithNoChecked)
{
    EXPECT_EQ(windowText(m_form->Handle()), "Quorvane Tollmere");
    EXPECT_TRUE(checked(NoRadioButton));
    EXPECT_FALSE(checked(YesRadioButton));
    for (MainFormControl account : {UserNameLabel, UserNameEdit, PasswordLabel, PasswordEdit, DomainLabel, DomainEdit})
        EXPECT_FALSE(enabled(account)) << static_cast<int>(account);
    // While disabled, the account edits paint with the button face colour and brush.
    for (MainFormControl edit : {UserNameEdit, PasswordEdit, DomainEdit}) {
        EXPECT_EQ(editColours(control(edit)).background, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(editColours(control(edit)).brush, GetSysColorBrush(COLOR_BTNFACE));
    }
    // The enabled computer name edit keeps the window colour.
    EXPECT_EQ(editColours(control(ComputerNameEdit)).background, GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(text(ComputerNameEdit).empty());
    EXPECT_FALSE(enabled(SubmitButton));
    EXPECT_FALSE(enabled(CancelButton));
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(text(StatusLabel).empty());
    EXPECT_TRUE(checked(EnableRadioButton));
    EXPECT_FALSE(checked(RebootCheckBox));
    EXPECT_EQ(focusName(), "ComputerNameEdit");
    // Push buttons leave Enter and Escape to the focused control.
    for (MainFormControl push : {ComputerBrowseButton, SubmitButton, CancelButton, ExitButton})
        EXPECT_EQ(GetWindowLongPtrA(control(push), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(MainFormTest, HasAFixedClientAreaCentredOnTheScreen)
{
    RECT client {};
    GetClientRect(m_form->Handle(), &client);
    EXPECT_EQ(client.right, 428);
    EXPECT_EQ(client.bottom, 398);

    const LONG_PTR style = GetWindowLongPtrA(m_form->Handle(), GWL_STYLE);
    // Caption, system menu and minimise box must all be set.
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0) << "neither resizable nor maximisable";

    RECT frame {};
    GetWindowRect(m_form->Handle(), &frame);
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    // Six images in the program's icon: the window has its big and its small one.
    EXPECT_NE(GetClassLongPtrA(m_form->Handle(), GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrA(m_form->Handle(), GCLP_HICONSM), 0);
}

struct Placement {
    MainFormControl control;
    MainFormControl parent; // Image1 for the window itself
    RECT rect;              // left, top, right, bottom in the parent
};

class ControlPlacement : public MainFormTest, public testing::WithParamInterface<Placement>
{
};

TEST_P(ControlPlacement, IsAsDesigned)
{
    const Placement& expected = GetParam();
    const HWND window = control(expected.control);
    ASSERT_NE(window, nullptr);
    // Image1 in the parent column stands for the form itself.
    EXPECT_EQ(GetParent(window), expected.parent == Image1 ? m_form->Handle() : control(expected.parent));
    const RECT actual = rectInParent(window);
    EXPECT_EQ(actual.left, expected.rect.left);
    EXPECT_EQ(actual.top, expected.rect.top);
    EXPECT_EQ(actual.right, expected.rect.right);
    EXPECT_EQ(actual.bottom, expected.rect.bottom);
}

// Left, top, width and height as designed, at 96 dots per inch.
constexpr Placement place(MainFormControl control, MainFormControl parent, int x, int y, int width, int height)
{
    // Width and height become right and bottom, e.g. ExitButton at 346, 364, 75 by 25 ends at 421,
    // 389.
    return {control, parent, RECT {x, y, x + width, y + height}};
}

INSTANTIATE_TEST_SUITE_P(Designed,
                         ControlPlacement,
                         testing::Values(place(Image1, Image1, 0, 0, 428, 85),
                                         place(ExitButton, Image1, 346, 364, 75, 25),
                                         place(Panel1, Image1, 9, 147, 415, 96),
                                         place(AuthenticationImage, Panel1, 8, 30, 44, 49),
                                         place(UserNameEdit, Panel1, 128, 22, 134, 21),
                                         place(PasswordEdit, Panel1, 128, 46, 135, 21),
                                         place(DomainEdit, Panel1, 128, 70, 135, 21),
                                         place(YesRadioButton, Panel1, 273, 2, 40, 17),
                                         place(NoRadioButton, Panel1, 315, 2, 37, 17),
                                         place(Panel2, Image1, 9, 88, 415, 55),
                                         place(ComputerNameEdit, Panel2, 101, 27, 211, 21),
                                         place(ComputerBrowseButton, Panel2, 315, 26, 24, 23),
                                         place(Panel3, Image1, 9, 247, 415, 112),
                                         place(StatusLabel, Panel3, 7, 70, 342, 26),
                                         place(StatusProgressBar, Panel3, 6, 96, 405, 11),
                                         place(SubmitButton, Panel3, 211, 19, 70, 28),
                                         place(CancelButton, Panel3, 281, 19, 70, 28),
                                         place(EnableRadioButton, Panel3, 7, 18, 161, 17),
                                         place(DisableRadioButton, Panel3, 7, 34, 138, 17),
                                         place(RebootCheckBox, Panel3, 8, 50, 281, 17)),
                         [](const testing::TestParamInfo<Placement>& testInfo) {
                             // Names the test after the control, or after its index when the
                             // control is not in controlNames.
                             for (const auto& [which, name] : controlNames()) {
                                 if (which == testInfo.param.control)
                                     return std::string(name);
                             }
                             return std::to_string(testInfo.index);
                         });

struct LabelCase {
    MainFormControl label;
    MainFormControl parent;
    int x;
    int y;
    const char* text;
    bool bold;
};

class Labels : public MainFormTest, public testing::WithParamInterface<LabelCase>
{
};

// Labels take the size of their text; a wider font than the one the window
// was made for would push them into their neighbours.
TEST_P(Labels, SitAtTheirPlaceAndFitTheirText)
{
    const LabelCase& expected = GetParam();
    const HWND label = control(expected.label);
    EXPECT_EQ(windowText(label), expected.text);
    EXPECT_EQ(GetParent(label), expected.parent == Image1 ? m_form->Handle() : control(expected.parent));
    const RECT rect = rectInParent(label);
    EXPECT_EQ(rect.left, expected.x);
    EXPECT_EQ(rect.top, expected.y);

    // Every label uses the same small dialog font, bold or normal according to its case.
    const LOGFONTA font = fontOf(label);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, expected.bold ? FW_BOLD : FW_NORMAL);

    RECT parent {};
    GetClientRect(GetParent(label), &parent);
    RECT inside {};
    // The label's rectangle clipped to its parent's client area must equal itself, so no part
    // sticks out.
    IntersectRect(&inside, &rect, &parent);
    EXPECT_TRUE(EqualRect(&inside, &rect)) << "within its parent";
    // Every sibling other than a label is checked for overlap; other labels are skipped by their
    // Static class.
    for (HWND sibling = GetWindow(GetParent(label), GW_CHILD); sibling != nullptr;
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        char className[16] {};
        // A 16-byte buffer holds "Static"; longer class names are cut off and simply fail to
        // match.
        GetClassNameA(sibling, className, sizeof(className));
        if (sibling == label || lstrcmpiA(className, "Static") == 0)
            continue;
        const RECT other = rectInParent(sibling);
        RECT overlap {};
        EXPECT_FALSE(IntersectRect(&overlap, &rect, &other)) << "overlaps control " << GetDlgCtrlID(sibling);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Designed,
    Labels,
    testing::Values(
        LabelCase {Label4, Image1, 8, 363, "Need to make this change to many computers on your network?", false},
        LabelCase {Label5, Image1, 8, 378, "Fleetwarden can do it for you", true},
        LabelCase {Label3, Panel1, 4, 3, "Step 2 - Authentication: Use another account?", true},
        LabelCase {UserNameLabel, Panel1, 61, 25, "Username:", true},
        LabelCase {PasswordLabel, Panel1, 63, 49, "Password:", true},
        LabelCase {DomainLabel, Panel1, 75, 73, "Domain:", true},
        LabelCase {Label2, Panel2, 5, 30, "Computer Name:", true},
        LabelCase {Label1, Panel2, 4, 7, "Step 1 - Select the computer", true},
        LabelCase {Label7, Panel3, 4, 3, "Step 3 - Pick Options, and send them to remote machine", true}),
    [](const testing::TestParamInfo<LabelCase>& testInfo) { return std::to_string(testInfo.index); });

TEST_F(MainFormTest, PaintsItsColoursAndFonts)
{
    // Labels on the white window and on the grey panels take their parent's colour.
    EXPECT_EQ(paintColours(control(Label4), WM_CTLCOLORSTATIC).text, kRed);
    EXPECT_EQ(paintColours(control(Label4), WM_CTLCOLORSTATIC).background, kWhite);
    EXPECT_EQ(paintColours(control(Label5), WM_CTLCOLORSTATIC).text, kBlue);
    EXPECT_EQ(paintColours(control(Label3), WM_CTLCOLORSTATIC).background, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(paintColours(control(RebootCheckBox), WM_CTLCOLORSTATIC).brush, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(paintColours(control(StatusLabel), WM_CTLCOLORSTATIC).text, kRed);
    // The class background brush is a system colour index plus one, the Win32 form for a system
    // colour brush.
    EXPECT_EQ(GetClassLongPtrA(control(Panel1), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    // Label5 is drawn as a link, bold and underlined.
    const LOGFONTA link = fontOf(control(Label5));
    EXPECT_EQ(link.lfWeight, FW_BOLD);
    EXPECT_TRUE(link.lfUnderline);
    EXPECT_EQ(fontOf(control(ComputerNameEdit)).lfWeight, FW_BOLD);
    EXPECT_EQ(fontOf(control(StatusLabel)).lfWeight, FW_BOLD);
    EXPECT_EQ(fontOf(control(UserNameEdit)).lfWeight, FW_NORMAL);
    EXPECT_EQ(fontOf(control(SubmitButton)).lfHeight, -11);
}

// Paints window and, above it, its visible children into canvas, window's
// client area at origin. Each is printed on its own first: Wine's PrintWindow
// leaves children out, and its controls clip themselves wrongly under a moved
// viewport origin.
void printTree(HWND window, Canvas& canvas, POINT origin)
{
    RECT client {};
    GetClientRect(window, &client);
    // A zero-size window paints nothing itself, but its children are still walked below.
    if (client.right > 0 && client.bottom > 0) {
        const Canvas own(client.right, client.bottom, RGB(255, 0, 255));
        // The background is erased first and the client contents are painted over it, in the
        // window's own magenta-filled canvas; the result is then copied in at origin.
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(own.dc()), 0);
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(own.dc()), PRF_CLIENT);
        BitBlt(canvas.dc(), origin.x, origin.y, client.right, client.bottom, own.dc(), 0, 0, SRCCOPY);
    }
    // From the bottom of the z-order up, as the screen shows them.
    for (HWND child = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDLAST); child != nullptr;
         child = GetWindow(child, GW_HWNDPREV)) {
        // Hidden children are left out together with everything below them.
        if (!IsWindowVisible(child))
            continue;
        RECT frame {};
        GetWindowRect(child, &frame);
        // The frame in the parent's client coordinates, used as the child's offset from origin.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
        const Canvas border(frame.right - frame.left, frame.bottom - frame.top, RGB(255, 0, 255));
        // PRF_NONCLIENT paints only the border; the recursive call below paints the client part on
        // top of it.
        SendMessageA(child, WM_PRINT, reinterpret_cast<WPARAM>(border.dc()), PRF_NONCLIENT);
        if (GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
            // Wine prints no themed border: draw the classic one in its place.
            RECT edge {0, 0, border.width(), border.height()};
            DrawEdge(border.dc(), &edge, EDGE_SUNKEN, BF_RECT);
        }
        BitBlt(canvas.dc(),
               origin.x + frame.left,
               origin.y + frame.top,
               border.width(),
               border.height(),
               border.dc(),
               0,
               0,
               SRCCOPY);
        // The child's client origin relative to window's client area; it differs from the frame's
        // corner by the border width.
        POINT clientOrigin {0, 0};
        ClientToScreen(child, &clientOrigin);
        ScreenToClient(window, &clientOrigin);
        // Recursing places grandchildren at origin plus the offset of every ancestor.
        printTree(child, canvas, POINT {origin.x + clientOrigin.x, origin.y + clientOrigin.y});
    }
}

// The whole client area as the window and its controls paint it.
Canvas printWindow(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    // Magenta fill marks any area that nothing painted.
    Canvas canvas(client.right, client.bottom, RGB(255, 0, 255));
    printTree(window, canvas, POINT {0, 0});
    return canvas;
}

Canvas printClient(HWND control)
{
    RECT client {};
    GetClientRect(control, &client);
    Canvas canvas(client.right, client.bottom, RGB(255, 0, 255));
    // PRF_ERASEBKGND has the control erase first, so its transparent parts show its background.
    SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT | PRF_ERASEBKGND);
    return canvas;
}

TEST_F(MainFormTest, PaintsAWhiteWindowWithGreyPanels)
{
    const Canvas shot = printWindow(m_form->Handle());
    // (4, 145) lies in the gap between Panel2, which ends at 143, and Panel1, which starts at 147;
    // the other points fall inside each panel at its designed offset.
    EXPECT_EQ(shot.at(4, 145), kWhite) << "between the first two panels";
    EXPECT_EQ(shot.at(426, 300), kWhite);
    EXPECT_EQ(shot.at(9 + 400, 88 + 50), GetSysColor(COLOR_BTNFACE)) << "step 1";
    EXPECT_EQ(shot.at(9 + 400, 147 + 90), GetSysColor(COLOR_BTNFACE)) << "step 2";
    EXPECT_EQ(shot.at(9 + 400, 247 + 60), GetSysColor(COLOR_BTNFACE)) << "step 3";
}

TEST_F(MainFormTest, ShowsItsPictures)
{
    // The banner, decoded from its JPEG: a picture, not one flat colour.
    const Canvas banner = printClient(control(Image1));
    ASSERT_EQ(banner.width(), 428);
    ASSERT_EQ(banner.height(), 85);
    std::vector<COLORREF> colours;
    // Samples every fourth pixel along the middle row; more than ten distinct colours after
    // sorting and unique rules out a flat fill.
    for (int x = 0; x < banner.width(); x += 4)
        colours.push_back(banner.at(x, 42));
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 10);
    EXPECT_NE(banner.at(0, 0), RGB(255, 0, 255));

    // The glyph leaves out its bottom-left pixel's colour: the panel shows there.
    const Canvas glyph = printClient(control(AuthenticationImage));
    ASSERT_EQ(glyph.width(), 44);
    ASSERT_EQ(glyph.height(), 49);
    // The bottom-left pixel's colour is the transparent one, so the panel face shows through
    // there.
    EXPECT_EQ(glyph.at(0, 48), GetSysColor(COLOR_BTNFACE));
    int drawn = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const COLORREF pixel = glyph.at(x, y);
            // Nothing may be left unpainted, and more than 100 pixels must differ from the face.
            EXPECT_NE(pixel, RGB(255, 0, 255));
            drawn += pixel != GetSysColor(COLOR_BTNFACE) ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 100);
}

// Pictures of the window in three states, for a person to look at.
// Shots of the three states are kept beside the test for a person to look at;
// the moving bar must show in the busy one, and be gone again after the job.
TEST_F(MainFormTest, ScreenshotsShowTheBarOnlyWhileBusy)
{
    // The status bar's place in the window: Panel3 at 9, 247, the bar at 6, 96 in it, 405 x 11.
    const RECT bar {9 + 6, 247 + 96, 9 + 6 + 405, 247 + 96 + 11};
    // Counts the pixels inside the bar's rectangle that differ between two shots.
    const auto differsInBar = [&](const Canvas& one, const Canvas& other) {
        int differing = 0;
        for (LONG y = bar.top; y < bar.bottom; ++y) {
            for (LONG x = bar.left; x < bar.right; ++x)
                differing += one.at(x, y) != other.at(x, y) ? 1 : 0;
        }
        return differing;
    };

    const Canvas idle = printWindow(m_form->Handle());
    EXPECT_TRUE(idle.save("mainform-idle.bmp"));
    // A failing name with Disable picked starts a job that ends in an error soon after.
    type(ComputerNameEdit, kLocalFailure);
    click(DisableRadioButton);
    click(SubmitButton);
    // Each call is one tick of the timer, so the bar moves without waiting and the shot is taken
    // mid-job.
    for (int tick = 0; tick < 20; ++tick)
        m_form->ProgressTimerTimer();
    const Canvas busy = printWindow(m_form->Handle());
    EXPECT_TRUE(busy.save("mainform-busy.bmp"));
    EXPECT_GT(differsInBar(idle, busy), 405 * 11 / 4); // frame, trough and 40 % of the blocks

    ASSERT_TRUE(pumpUntil([&] { return isIdle(); }));
    const Canvas after = printWindow(m_form->Handle());
    EXPECT_TRUE(after.save("mainform-after-job.bmp"));
    // Once the job is over, the bar area matches the idle shot pixel for pixel.
    EXPECT_EQ(differsInBar(idle, after), 0);
}

TEST_F(MainFormTest, LinksShowTheHandCursor)
{
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    for (MainFormControl link : {Image1, Label5}) {
        // The cursor is cleared first, so a hand can only come from the control's WM_SETCURSOR
        // handling.
        SetCursor(nullptr);
        // A TRUE return means the control set the cursor itself.
        EXPECT_TRUE(SendMessageA(
            control(link), WM_SETCURSOR, reinterpret_cast<WPARAM>(control(link)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(GetCursor(), hand);
    }
    SetCursor(nullptr);
    SendMessageA(
        control(Label4), WM_SETCURSOR, reinterpret_cast<WPARAM>(control(Label4)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Label4 is not a link and sets no hand.
    EXPECT_NE(GetCursor(), hand);
}

TEST_F(MainFormTest, TabRunsThroughTheSteps)
{
    click(YesRadioButton); // every account field takes part
    ASSERT_TRUE(enabled(UserNameEdit));
    SetWindowTextA(control(ComputerNameEdit), "x"); // Submit takes part too
    ASSERT_TRUE(enabled(SubmitButton));
    focus(ComputerNameEdit);

    std::vector<std::string> visited {focusName()};
    // Twelve Tabs from the name field go once round the ten stops and three places further.
    for (int i = 0; i < 12; ++i) {
        pressKey(VK_TAB);
        visited.push_back(focusName());
    }
    // A radio group is one stop: its checked button.
    const std::vector<std::string> expected {"ComputerNameEdit",
                                             "ComputerBrowseButton",
                                             "YesRadioButton",
                                             "UserNameEdit",
                                             "PasswordEdit",
                                             "DomainEdit",
                                             "SubmitButton",
                                             "EnableRadioButton",
                                             "RebootCheckBox",
                                             "ExitButton",
                                             "ComputerNameEdit",
                                             "ComputerBrowseButton",
                                             "YesRadioButton"};
    EXPECT_EQ(visited, expected);

    pressKey(VK_TAB, true);
    EXPECT_EQ(focusName(), "ComputerBrowseButton") << "Shift+Tab goes back";
    pressKey(VK_TAB, true);
    EXPECT_EQ(focusName(), "ComputerNameEdit");
}

struct Typed {
    const char* text;
    bool enabled;
};

class SubmitFollowsTheName : public MainFormTest, public testing::WithParamInterface<Typed>
{
};

TEST_P(SubmitFollowsTheName, EnabledExactlyWhenTheTrimmedNameIsNotEmpty)
{
    // Typed key by key, so the edit's change notification decides Submit: blanks alone leave it
    // disabled, and any other character enables it.
    type(ComputerNameEdit, GetParam().text);
    EXPECT_EQ(text(ComputerNameEdit), GetParam().text);
    EXPECT_EQ(enabled(SubmitButton), GetParam().enabled);
    // Emptying the field again disables it.
    SetWindowTextA(control(ComputerNameEdit), "");
    // Setting the text directly also counts as an edit.
    EXPECT_FALSE(enabled(SubmitButton));
}

INSTANTIATE_TEST_SUITE_P(
    Names,
    SubmitFollowsTheName,
    testing::Values(Typed {"   ", false}, Typed {"A", true}, Typed {"  PC1 ", true}, Typed {"!", true}),
    [](const testing::TestParamInfo<Typed>& testInfo) { return std::to_string(testInfo.index); });

// Steps: "c X" clicks radio button X, "f X" focuses it, "k KEY" presses a key
// on the focused control.
struct AnswerCase {
    const char* name;
    std::vector<std::string> steps;
    bool yes;
};

class CredentialsFollowTheAnswer : public MainFormTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(CredentialsFollowTheAnswer, EnablesAndColoursTheAccountFields)
{
    for (const std::string& step : GetParam().steps) {
        // The step's letter is at 0 and its argument after the space at 2, e.g. "k Left" gives
        // "Left".
        const std::string what = step.substr(2);
        // Steps name only Yes or No; any other word picks No.
        const MainFormControl button = what == "Yes" ? YesRadioButton : NoRadioButton;
        // Key steps go to whichever control has the focus, so an "f" or "c" step comes first in
        // each case.
        if (step[0] == 'c')
            click(button);
        else if (step[0] == 'f')
            focus(button);
        else
            pressKey(what == "Left" ? VK_LEFT : what == "Right" ? VK_RIGHT : VK_SPACE);
    }
    const bool yes = GetParam().yes;
    EXPECT_EQ(checked(YesRadioButton), yes);
    EXPECT_EQ(checked(NoRadioButton), !yes);
    for (MainFormControl account : {UserNameLabel, UserNameEdit, PasswordLabel, PasswordEdit, DomainLabel, DomainEdit})
        EXPECT_EQ(enabled(account), yes) << static_cast<int>(account);
    for (MainFormControl edit : {UserNameEdit, PasswordEdit, DomainEdit})
        EXPECT_EQ(editColours(control(edit)).background, GetSysColor(yes ? COLOR_WINDOW : COLOR_BTNFACE));
    // The two answers do not reach into the action's group.
    EXPECT_TRUE(checked(EnableRadioButton));
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         CredentialsFollowTheAnswer,
                         testing::Values(AnswerCase {"ClickYes", {"c Yes"}, true},
                                         AnswerCase {"ClickYesThenNo", {"c Yes", "c No"}, false},
                                         AnswerCase {"ArrowFromNoToYes", {"f No", "k Left"}, true},
                                         AnswerCase {"ArrowFromYesToNo", {"c Yes", "k Right"}, false},
                                         AnswerCase {"SpaceOnYes", {"f Yes", "k Space"}, true}),
                         [](const testing::TestParamInfo<AnswerCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(MainFormTest, PasswordShowsStars)
{
    click(YesRadioButton);
    type(PasswordEdit, "s3cret");
    EXPECT_EQ(text(PasswordEdit), "s3cret");
    // ES_PASSWORD hides the text on screen, while WM_GETTEXT still returns it.
    EXPECT_TRUE(GetWindowLongPtrA(control(PasswordEdit), GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(SendMessageA(control(PasswordEdit), EM_GETPASSWORDCHAR, 0, 0), '*');
}

struct EnterCase {
    const char* name;
    bool yes;
    const char* computer;
    MainFormControl from;
    MainFormControl focusTo; // the field itself: a job starts
};

class EnterKeyFlow : public MainFormTest, public testing::WithParamInterface<EnterCase>
{
};

TEST_P(EnterKeyFlow, MovesOnOrSubmits)
{
    const EnterCase& step = GetParam();
    if (step.yes)
        click(YesRadioButton);
    SetWindowTextA(control(ComputerNameEdit), step.computer);
    // The field that gets Enter is given text: the name field its computer name, any other field
    // "typed".
    SetWindowTextA(control(step.from), step.from == ComputerNameEdit ? step.computer : "typed");
    focus(step.from);

    pressKey(VK_RETURN);

    // focusTo equal to from marks the cases where Enter submits.
    if (step.focusTo == step.from) {
        EXPECT_EQ(text(StatusLabel), std::string("Updating (") + step.computer + ")");
        EXPECT_TRUE(enabled(CancelButton));
        EXPECT_TRUE(pumpUntil([&] { return isIdle(); }));
    } else {
        EXPECT_EQ(GetFocus(), control(step.focusTo));
        EXPECT_TRUE(text(StatusLabel).empty());
        EXPECT_EQ(m_form->FWorker, nullptr);
    }
    // Enter must not be inserted into the field as a carriage return.
    EXPECT_EQ(text(step.from).find('\r'), std::string::npos);
    // No quit: Enter in these fields never reaches Exit.
    EXPECT_FALSE(takeQuit());
}

INSTANTIATE_TEST_SUITE_P(
    Keys,
    EnterKeyFlow,
    testing::Values(EnterCase {"NameWithNoSubmits", false, kLocalFailure, ComputerNameEdit, ComputerNameEdit},
                    EnterCase {"NameWithYesMovesOn", true, kLocalFailure, ComputerNameEdit, UserNameEdit},
                    EnterCase {"UserNameMovesOn", true, kLocalFailure, UserNameEdit, PasswordEdit},
                    EnterCase {"PasswordMovesOn", true, kLocalFailure, PasswordEdit, DomainEdit},
                    EnterCase {"DomainSubmits", true, kLocalFailure, DomainEdit, DomainEdit},
                    EnterCase {"DomainSubmitsWithNoName", true, "", DomainEdit, DomainEdit}),
    [](const testing::TestParamInfo<EnterCase>& testInfo) { return std::string(testInfo.param.name); });

// No button is the default: Enter goes to the focused one and clicks it.
TEST_F(MainFormTest, EnterClicksTheFocusedButton)
{
    type(ComputerNameEdit, kLocalFailure);
    focus(SubmitButton);
    pressKey(VK_RETURN);
    EXPECT_EQ(text(StatusLabel), std::string("Updating (") + kLocalFailure + ")");
    EXPECT_NE(m_form->FWorker, nullptr);
    // Submit went off with the focus: the keyboard still reaches a control.
    EXPECT_NE(GetFocus(), control(SubmitButton));
    // The focus stays on an enabled control, so the keyboard still reaches the form.
    EXPECT_TRUE(IsWindowEnabled(GetFocus()));

    // Enter on a focused Cancel detaches the running job and returns to idle at once.
    focus(CancelButton);
    pressKey(VK_RETURN);
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(text(StatusLabel).empty());
}

TEST_F(MainFormTest, EnterAndEscapeElsewhereDoNothing)
{
    type(ComputerNameEdit, kLocalFailure);
    // Neither key may toggle the control, start a job or close the window from these controls.
    for (MainFormControl where : {RebootCheckBox, EnableRadioButton}) {
        focus(where);
        for (WORD key : {VK_RETURN, VK_ESCAPE})
            pressKey(key);
        EXPECT_EQ(GetFocus(), control(where));
    }
    EXPECT_EQ(m_form->FWorker, nullptr);
    EXPECT_TRUE(text(StatusLabel).empty());
    EXPECT_FALSE(checked(RebootCheckBox));
    EXPECT_TRUE(IsWindowVisible(m_form->Handle()));
    EXPECT_FALSE(takeQuit());
}

TEST_F(MainFormTest, JobGoesBusyThenReportsAndIdles)
{
    type(ComputerNameEdit, kLocalFailure);
    click(SubmitButton);

    // Busy at once, before the worker can report: it waits for this thread.
    EXPECT_EQ(text(StatusLabel), std::string("Updating (") + kLocalFailure + ")");
    // Blue while busy; red once an error is shown.
    EXPECT_EQ(paintColours(control(StatusLabel), WM_CTLCOLORSTATIC).text, kBlue);
    EXPECT_NE(m_form->FWorker, nullptr);
    EXPECT_FALSE(enabled(SubmitButton));
    EXPECT_TRUE(enabled(CancelButton));
    EXPECT_TRUE(IsWindowVisible(control(StatusProgressBar)));

    ASSERT_TRUE(pumpUntil([&] { return isIdle(); }));
    const std::string status = text(StatusLabel);
    // rfind at position 0 works as a starts-with test for "Error: (".
    EXPECT_EQ(status.rfind("Error: (", 0), 0u) << status;
    EXPECT_EQ(status.back(), ')');
    // Longer than the nine characters of "Error: ()", so the system supplied some text.
    EXPECT_GT(status.size(), 9u) << "the system's text for the failure";
    EXPECT_EQ(paintColours(control(StatusLabel), WM_CTLCOLORSTATIC).text, kRed);
    EXPECT_TRUE(enabled(SubmitButton));
}

TEST_F(MainFormTest, ProgressTimerSweepsWhileBusy)
{
    // ShowBusy alone starts the timer, with no job running.
    m_form->ShowBusy();
    // The 20 ms timer moves the bar by two per tick.
    ASSERT_TRUE(pumpUntil([&] { return m_form->ProgressBar().Position() >= 6; }, std::chrono::seconds(5)));
    // Only even positions are possible, since each tick adds two starting from 0.
    EXPECT_EQ(m_form->ProgressBar().Position() % 2, 0);

    m_form->ShowIdle();
    EXPECT_EQ(m_form->ProgressBar().Position(), 0);
    EXPECT_FALSE(IsWindowVisible(control(StatusProgressBar)));
    // The timer stopped: the bar stays where it is.
    pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // After ShowIdle the timer no longer moves the bar, even after 100 ms of pumping.
    EXPECT_EQ(m_form->ProgressBar().Position(), 0);
}

struct StatusCase {
    const char* name;
    bool error;
    const char* text;
    const char* shown;
    COLORREF colour;
};

class StatusLine : public MainFormTest, public testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusLine, ShowsWorkerTexts)
{
    if (GetParam().error)
        m_form->ShowError(GetParam().text);
    else
        m_form->ShowStatus(GetParam().text);
    // Errors lose their surrounding line breaks and are wrapped in "Error: (...)"; plain status
    // text is shown unchanged, blanks included.
    EXPECT_EQ(text(StatusLabel), GetParam().shown);
    EXPECT_EQ(paintColours(control(StatusLabel), WM_CTLCOLORSTATIC).text, GetParam().colour);
    EXPECT_TRUE(IsWindowVisible(control(StatusLabel)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts,
    StatusLine,
    testing::Values(
        StatusCase {"StatusAsGiven", false, " CDROM drives enabled on  PC1 ", " CDROM drives enabled on  PC1 ", kBlue},
        StatusCase {"ErrorTrimmedAndWrapped", true, "\r\nAccess is denied.\r\n", "Error: (Access is denied.)", kRed},
        StatusCase {"ErrorWithoutText", true, "", "Error: ()", kRed},
        StatusCase {"AmpersandStaysText", true, "R&D", "Error: (R&D)", kRed}),
    [](const testing::TestParamInfo<StatusCase>& testInfo) { return std::string(testInfo.param.name); });

// The worker is held at its first callback: this thread does not run its
// messages between Submit and Cancel.
TEST_F(MainFormTest, CancelDetachesTheJob)
{
    type(ComputerNameEdit, kLocalFailure);
    click(SubmitButton);
    // Cancel is clicked before any messages are pumped, so the worker has not reported yet.
    click(CancelButton);

    EXPECT_TRUE(text(StatusLabel).empty());
    EXPECT_TRUE(isIdle());
    EXPECT_TRUE(enabled(SubmitButton));

    // The detached worker runs to its end and shows nothing.
    ASSERT_TRUE(pumpUntil([&] { return noWorkerLeft(); }));
    EXPECT_TRUE(text(StatusLabel).empty());
    EXPECT_TRUE(isIdle());

    // Cancel with no job does nothing.
    m_form->ShowStatus("kept");
    // CancelChange with no worker leaves the status line as it is.
    m_form->CancelChange();
    EXPECT_EQ(text(StatusLabel), "kept");
}

TEST_F(MainFormTest, SubmitAfterAJobWhateverTheName)
{
    type(ComputerNameEdit, kLocalFailure);
    click(SubmitButton);
    // Emptied while the job runs: Submit follows the field, and Cancel stays enabled.
    SetWindowTextA(control(ComputerNameEdit), ""); // while busy: the field decides
    EXPECT_FALSE(enabled(SubmitButton));
    EXPECT_TRUE(enabled(CancelButton));

    ASSERT_TRUE(pumpUntil([&] { return isIdle(); }));
    // On going idle Submit is enabled whatever the field holds, until the field is next edited.
    EXPECT_TRUE(enabled(SubmitButton)) << "although the name is empty";
    type(ComputerNameEdit, " ");
    EXPECT_FALSE(enabled(SubmitButton)) << "until it is next edited";
}

TEST_F(MainFormTest, EnterInTheDomainFieldSubmitsWhileBusy)
{
    click(YesRadioButton);
    type(ComputerNameEdit, kLocalFailure);
    click(SubmitButton);
    // The first worker's address, compared with the worker after Enter.
    const auto* first = m_form->FWorker;
    ASSERT_NE(first, nullptr);

    focus(DomainEdit);
    pressKey(VK_RETURN);
    EXPECT_NE(m_form->FWorker, nullptr);
    EXPECT_NE(m_form->FWorker, first) << "a second job, the newer one held";
    EXPECT_EQ(text(StatusLabel), std::string("Updating (") + kLocalFailure + ")");

    // Waits for both workers to let go before checking idle and the error text.
    ASSERT_TRUE(pumpUntil([&] { return noWorkerLeft(); }));
    EXPECT_TRUE(isIdle());
    EXPECT_EQ(text(StatusLabel).rfind("Error: (", 0), 0u);
}

// The worker's callback is still queued when the window goes: the worker is
// released and ends on its own; nothing reaches the gone window.
TEST_F(MainFormTest, WindowGoneWhileAJobWaits)
{
    type(ComputerNameEdit, kLocalFailure);
    click(SubmitButton);
    auto dispatcher = m_form->dispatcher();
    // Destroying the form closes its dispatcher, so the queued callback never reaches the window.
    m_form.reset();
    EXPECT_TRUE(dispatcher->isClosed());
    EXPECT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    // A new form, so TearDown has one to release.
    m_form = std::make_unique<TMainForm>(); // for TearDown
}

TEST_F(MainFormTest, ExitAndTheCloseBoxEndTheMessageLoop)
{
    click(ExitButton);
    // Runs the posted messages so the quit message is queued; takeQuit removes it, so the next
    // check sees only the close box's.
    pumpPending();
    EXPECT_TRUE(takeQuit());

    SendMessageA(m_form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pumpPending();
    EXPECT_TRUE(takeQuit());
    // The program lets the window go once its loop has ended.
    EXPECT_TRUE(IsWindow(m_form->Handle()));
}

// The computer browser as "..." opens it, answered in advance: no window, no
// network.
class AnsweringBrowser final : public tollmere::win32::ComputerBrowserForm
{
public:
    // The main form reads SelectedComputers from these rules, as it would from the real dialog.
    tollmere::forms::ComputerBrowserRules& Rules() override { return m_rules; }
    void ShowModal(HWND owner, std::function<void(int ModalResult)> closed) override
    {
        // Records each owner, to check that the dialog is opened modal to the main window.
        owners.push_back(owner);
        // Only an OK result changes SelectedComputers; the callback then runs at once, inside
        // ShowModal.
        if (result == tollmere::forms::kModalResultOk)
            m_rules.SelectedComputers = answer;
        closed(result);
    }

    int result = tollmere::forms::kModalResultOk;
    std::string answer;
    std::vector<HWND> owners;

private:
    class View final : public tollmere::forms::ComputerBrowserView
    {
    public:
        void SetVisible(tollmere::forms::ComputerBrowserControl, bool) override { }
        tollmere::forms::BusyBar& ProgressBarXP() override { return m_bar; }
        void Close(int) override { }

    private:
        class Bar final : public tollmere::forms::BusyBar
        {
        public:
            int Position() const override { return 0; }
            void SetPosition(int) override { }
        } m_bar;
    };

    FakeNetworkBrowserView m_treeView;
    // An empty weak_ptr: these tree rules are given no dispatcher.
    tollmere::forms::NetworkBrowserRules m_tree {m_treeView, std::weak_ptr<tollmere::engine::Dispatcher>()};
    View m_view;
    // Declared after the view and the tree it is built from, so both exist when it is constructed.
    tollmere::forms::ComputerBrowserRules m_rules {m_view, m_tree};
};

TEST_F(MainFormTest, BrowserAnswerReplacesTheNameOnlyOnOk)
{
    AnsweringBrowser browser;
    // The browser is a local object, so the form is detached from it at the end, before it goes
    // out of scope.
    m_form->SetComputerBrowserForm(&browser);
    type(ComputerNameEdit, "old");

    browser.result = tollmere::forms::kModalResultCancel;
    browser.answer = "PC9";
    click(ComputerBrowseButton);
    // Cancel leaves the name untouched, even though an answer was set.
    EXPECT_EQ(text(ComputerNameEdit), "old");

    browser.result = tollmere::forms::kModalResultOk;
    browser.answer = "PC7";
    click(ComputerBrowseButton);
    EXPECT_EQ(text(ComputerNameEdit), "PC7");
    EXPECT_TRUE(enabled(SubmitButton));
    // A new text is an edit of the name: blanks disable Submit again.
    browser.answer = "   ";
    click(ComputerBrowseButton);
    EXPECT_EQ(text(ComputerNameEdit), "   ");
    EXPECT_FALSE(enabled(SubmitButton));

    // Three openings, each owned by the main window.
    EXPECT_EQ(browser.owners, std::vector<HWND>(3, m_form->Handle())) << "modal to the main window";
    m_form->SetComputerBrowserForm(nullptr);
}

TEST_F(MainFormTest, BrowseWithoutADialogDoesNothing)
{
    type(ComputerNameEdit, "PC1");
    // With no browser dialog set, the button has no effect on the name or on the job state.
    click(ComputerBrowseButton);
    pumpPending();
    EXPECT_EQ(text(ComputerNameEdit), "PC1");
    EXPECT_TRUE(isIdle());
}

} // namespace
