/*
 * Drives the computer browser dialog through real window messages, against a FakeNetwork that
 * lists the domains CORP and LAB, with HOST1 and HOST2 in CORP. The fixture creates the form
 * hidden and hands it the fake's enumeration. Tests show the form modally to a HostWindow owner
 * only when they ask, and the modal result arrives through a callback into result. Parameterised
 * suites check control rectangles, button shading by state and the two ways to cancel. Teardown
 * releases held enumerations and pumps messages until the dialog's dispatcher has no other
 * holders, so background work ends inside its own test.
 */
#include "BrowserTestWindows.h"
#include "Canvas.h"
#include "FakeNetwork.h"
#include "MessagePump.h"

#include "win32/ComputerBrowserUnit.h"
#include "win32/Win32Dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using tollmere::tests::Canvas;
using tollmere::tests::HostWindow;
using tollmere::tests::pressKey;
using tollmere::tests::pumpPending;
using tollmere::tests::pumpUntil;
using tollmere::tests::windowText;
using tollmere::win32::ComputerBrowserControl;
using tollmere::win32::TComputerBrowserForm;
using enum ComputerBrowserControl;

// Converts the screen rectangle to the parent's client coordinates; MapWindowPoints treats the
// RECT as two POINTs, its top-left and bottom-right corners.
RECT rectInParent(HWND control)
{
    RECT rect {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTA fontOf(HWND control)
{
    LOGFONTA font {};
    // WM_GETFONT gives the control's font handle, and GetObjectA fills in its LOGFONT.
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font;
}

class ComputerBrowserTest : public testing::Test
{
protected:
    ComputerBrowserTest()
    {
        net.setDomains({"CORP", "LAB"});
        net.setComputers("CORP", {"HOST1", "HOST2"});
        form = std::make_unique<TComputerBrowserForm>();
        // The enumeration is handed over right after construction, before any test calls show().
        form->NetworkBrowser().SetEnumeration(net.enumeration());
    }

    ~ComputerBrowserTest() override
    {
        // Held enumerations are released first, since work still waiting on them would keep the
        // dispatcher referenced and the wait below could time out.
        net.releaseAll();
        // A copy of the dispatcher pointer outlives form.reset() so its use count can be watched;
        // a count of 1 means only this copy is left.
        auto dispatcher = form->NetworkBrowser().dispatcher();
        form.reset();
        EXPECT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    }

    HWND control(ComputerBrowserControl which) const { return form->Handle(which); }
    HWND treeWindow() const { return control(NetworkBrowser); }
    bool visible(ComputerBrowserControl which) const { return IsWindowVisible(control(which)) != FALSE; }
    bool idle() const { return !form->NetworkBrowser().isBrowsing(); }

    // As the main window opens it: single selection, modal to its owner.
    void show()
    {
        form->NetworkBrowser().SetbMultiSelect(false);
        // Cleared on each show so that closed() and result reflect only this showing.
        result.reset();
        form->ShowModal(owner.get(), [this](int ModalResult) { result = ModalResult; });
        // Waits until the browser is no longer browsing, so the domain list is in place before the
        // test goes on.
        ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    }

    HTREEITEM find(const std::string& name) const
    {
        const HWND tree = treeWindow();
        // Searches only the top level and one level below it, domains and their computers, by the
        // text the browser gives each item; returns nullptr when no item has the name.
        for (HTREEITEM top = TreeView_GetRoot(tree); top != nullptr; top = TreeView_GetNextSibling(tree, top)) {
            if (form->NetworkBrowser().Text(top) == name)
                return top;
            for (HTREEITEM child = TreeView_GetChild(tree, top); child != nullptr;
                 child = TreeView_GetNextSibling(tree, child)) {
                if (form->NetworkBrowser().Text(child) == name)
                    return child;
            }
        }
        return nullptr;
    }

    void pickHost1()
    {
        // Expanding CORP starts loading its computers; HOST1 exists only once that load has gone
        // idle, hence the wait before it is looked up.
        TreeView_Expand(treeWindow(), find("CORP"), TVE_EXPAND);
        ASSERT_TRUE(pumpUntil([&] { return idle(); }));
        ASSERT_NE(find("HOST1"), nullptr);
        TreeView_SelectItem(treeWindow(), find("HOST1"));
    }

    // Answered, hidden, and the owner usable again.
    bool closed() const
    {
        // All three must hold: the callback has run, the dialog is hidden, and the owner is
        // enabled again after being disabled while modal.
        return result.has_value() && !IsWindowVisible(form->Handle()) && IsWindowEnabled(owner.get());
    }

    HostWindow owner {200, 100};
    FakeNetwork net;
    std::unique_ptr<TComputerBrowserForm> form;
    std::optional<int> result;
};

TEST_F(ComputerBrowserTest, IsAFixedToolWindowCentredOnTheScreen)
{
    EXPECT_FALSE(IsWindowVisible(form->Handle())) << "created hidden";
    EXPECT_EQ(windowText(form->Handle()), "");
    RECT client {};
    GetClientRect(form->Handle(), &client);
    // The client size in pixels as laid out; the window rectangle is larger by the frame.
    EXPECT_EQ(client.right, 291);
    EXPECT_EQ(client.bottom, 322);
    const LONG_PTR style = GetWindowLongPtrA(form->Handle(), GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(form->Handle(), GWL_EXSTYLE);
    EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0);
    RECT frame {};
    GetWindowRect(form->Handle(), &frame);
    // Within one pixel, because halving an odd size can round either way.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

struct Placement {
    ComputerBrowserControl control;
    const char* name;
    RECT rect;
};

// Deriving from the fixture gives each parameter a fresh form.
class ControlPlacement : public ComputerBrowserTest, public testing::WithParamInterface<Placement>
{
};

TEST_P(ControlPlacement, IsAsDesigned)
{
    const Placement& expected = GetParam();
    const RECT actual = rectInParent(control(expected.control));
    EXPECT_EQ(actual.left, expected.rect.left);
    EXPECT_EQ(actual.top, expected.rect.top);
    EXPECT_EQ(actual.right, expected.rect.right);
    EXPECT_EQ(actual.bottom, expected.rect.bottom);
}

// Turns the designed left, top, width and height into a RECT, e.g. ConnectButton at 127, 291, 79
// by 26 becomes right 206, bottom 317.
constexpr Placement place(ComputerBrowserControl control, const char* name, int x, int y, int width, int height)
{
    return {control, name, RECT {x, y, x + width, y + height}};
}

INSTANTIATE_TEST_SUITE_P(Designed,
                         ControlPlacement,
                         testing::Values(place(Image1, "Image1", 7, 0, 48, 48),
                                         place(Label1, "Label1", 56, 12, 192, 22),
                                         place(BusyLabel, "BusyLabel", 9, 46, 121, 13),
                                         place(ConnectButton, "ConnectButton", 127, 291, 79, 26),
                                         place(cxButton2, "cxButton2", 207, 291, 79, 26),
                                         place(NetworkBrowser, "NetworkBrowser", 8, 64, 275, 219),
                                         place(ProgressBarXP, "ProgressBarXP", 135, 46, 148, 13)),
                         [](const testing::TestParamInfo<Placement>& placed) {
                             // Each test is named after its control, so a failure names the
                             // control.
                             return std::string(placed.param.name);
                         });

TEST_F(ComputerBrowserTest, ShowsItsTextsFontsAndTabOrder)
{
    EXPECT_EQ(windowText(control(Label1)), "Browse for a computer");
    EXPECT_EQ(windowText(control(BusyLabel)), "Searching Network...");
    EXPECT_EQ(windowText(control(ConnectButton)), "OK");
    EXPECT_EQ(windowText(control(cxButton2)), "Cancel");
    EXPECT_STREQ(fontOf(control(Label1)).lfFaceName, "Arial");
    EXPECT_EQ(fontOf(control(Label1)).lfHeight, -19);
    EXPECT_EQ(fontOf(control(BusyLabel)).lfWeight, FW_BOLD);
    EXPECT_EQ(fontOf(control(BusyLabel)).lfHeight, -11);
    EXPECT_STREQ(fontOf(control(ConnectButton)).lfFaceName, "MS Sans Serif");
    // Neither button is a default button.
    for (ComputerBrowserControl button : {ConnectButton, cxButton2})
        EXPECT_EQ(GetWindowLongPtrA(control(button), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

    // Focus and tab order are checked only after show(), since they need the dialog visible.
    show();
    EXPECT_EQ(GetFocus(), control(ConnectButton));
    EXPECT_EQ(GetNextDlgTabItem(form->Handle(), control(ConnectButton), FALSE), control(cxButton2));
    EXPECT_EQ(GetNextDlgTabItem(form->Handle(), control(cxButton2), FALSE), treeWindow());
    // The tab order wraps: the tree's next stop is OK again.
    EXPECT_EQ(GetNextDlgTabItem(form->Handle(), treeWindow(), FALSE), control(ConnectButton));
}

// The Office 2003 look, by the state of the button: the face's first and last
// lines inside the one-pixel frame, and the frame.
struct ButtonCase {
    const char* name;
    COLORREF top;
    COLORREF bottom;
    COLORREF frame;
};

class ButtonLook : public ComputerBrowserTest, public testing::WithParamInterface<ButtonCase>
{
};

TEST_P(ButtonLook, ShadesTheFaceByState)
{
    const ButtonCase& look = GetParam();
    const HWND button = control(ConnectButton);
    const std::string state = look.name;
    // The state is set by message before painting: a mouse move for Hot, BM_SETSTATE for Pressed,
    // disabling for Disabled; Normal sends nothing.
    if (state == "Hot")
        SendMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    else if (state == "Pressed")
        SendMessageA(button, BM_SETSTATE, TRUE, 0);
    else if (state == "Disabled")
        EnableWindow(button, FALSE);

    RECT size {};
    GetClientRect(button, &size);
    // Magenta fill shows any pixel the button did not paint.
    Canvas canvas(size.right, size.bottom, RGB(255, 0, 255));
    // WM_PRINTCLIENT paints the button's client area into the canvas DC, wherever the button is on
    // screen.
    SendMessageA(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    // The corners sample the one-pixel frame; (5, 1) and (5, bottom - 2) sample the face's first
    // and last lines just inside it.
    EXPECT_EQ(canvas.at(0, 0), look.frame);
    EXPECT_EQ(canvas.at(size.right - 1, size.bottom - 1), look.frame);
    EXPECT_EQ(canvas.at(5, 1), look.top);
    EXPECT_EQ(canvas.at(5, size.bottom - 2), look.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    States,
    ButtonLook,
    testing::Values(ButtonCase {"Normal", RGB(221, 236, 254), RGB(129, 169, 226), RGB(0, 45, 150)},
                    ButtonCase {"Hot", RGB(255, 244, 204), RGB(255, 208, 145), RGB(0, 0, 128)},
                    ButtonCase {"Pressed", RGB(254, 145, 78), RGB(255, 211, 142), RGB(0, 0, 128)},
                    ButtonCase {"Disabled", RGB(246, 246, 246), RGB(246, 246, 246), RGB(141, 141, 141)}),
    [](const testing::TestParamInfo<ButtonCase>& look) { return std::string(look.param.name); });

TEST_F(ComputerBrowserTest, BusyIndicatorShowsAtStartAndWhileADomainLoads)
{
    // Visible from the start, though the dialog itself is hidden.
    EXPECT_NE(GetWindowLongPtrA(control(ProgressBarXP), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_NE(GetWindowLongPtrA(control(BusyLabel), GWL_STYLE) & WS_VISIBLE, 0);
    // show() waits for idle, so both are hidden once the domain list has loaded.
    show();
    EXPECT_FALSE(visible(ProgressBarXP));
    EXPECT_FALSE(visible(BusyLabel));

    // Holding CORP keeps its enumeration pending, so the busy state can be seen while it waits.
    net.hold("CORP");
    TreeView_Expand(treeWindow(), find("CORP"), TVE_EXPAND);
    EXPECT_TRUE(visible(ProgressBarXP));
    EXPECT_TRUE(visible(BusyLabel));
    // Releasing lets the load finish; pumping until idle then hides both again.
    net.release("CORP");
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_FALSE(visible(ProgressBarXP));
    EXPECT_FALSE(visible(BusyLabel));
}

TEST_F(ComputerBrowserTest, TimerCyclesTheBarWhileHidden)
{
    // The bar starts full, at 100, before any tick.
    EXPECT_EQ(form->ProgressBar().Position(), 100);
    EXPECT_EQ(form->ProgressBar().MaxPosition(), 100);
    EXPECT_EQ(form->ProgressBar().MinPosition(), 0);
    // Up by one a tick; the tick that reaches 100 sets it back to 0, so 100
    // is not seen again once the bar has moved.
    int highest = 0;
    bool moved = false;
    bool wrapped = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            const int position = form->ProgressBar().Position();
            // moved latches as soon as the position first leaves its starting 100.
            moved = moved || position != 100;
            if (moved) {
                EXPECT_LT(position, 100);
            }
            // A drop below the highest value seen marks the wrap; the wait stops at the first
            // positive position after it, e.g. 98, 99, 0, 1 stops at 1.
            if (moved && position < highest)
                wrapped = true;
            if (moved)
                highest = std::max(highest, position);
            return wrapped && position > 0;
        },
        std::chrono::seconds(20)));
    // The bar cycles even though the dialog was never shown.
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST_F(ComputerBrowserTest, OkReturnsThePickedComputerAndHides)
{
    show();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(IsWindowEnabled(owner.get())) << "modal to its owner";
    pickHost1();
    // BM_CLICK goes through the button's normal click handling, as a mouse click would.
    SendMessageA(control(ConnectButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(closed());
    EXPECT_EQ(*result, TComputerBrowserForm::kModalResultOk);
    EXPECT_EQ(form->Rules().SelectedComputers, "HOST1");

    // Shown again: a fresh domain list, and OK with nothing picked is empty.
    show();
    // No children under CORP: the tree is rebuilt on each showing rather than kept expanded.
    EXPECT_EQ(TreeView_GetChild(treeWindow(), find("CORP")), nullptr);
    SendMessageA(control(ConnectButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(closed());
    EXPECT_EQ(form->Rules().SelectedComputers, "");
}

class CancelWay : public ComputerBrowserTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(CancelWay, ReturnsCancelAndKeepsTheLastAnswer)
{
    // A previous answer that cancelling must leave untouched.
    form->Rules().SelectedComputers = "EARLIER";
    show();
    pickHost1();
    // Cancels either with the Cancel button or with the system close command.
    if (std::string(GetParam()) == "CancelButton")
        SendMessageA(control(cxButton2), BM_CLICK, 0, 0);
    else
        SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // Handles the messages posted by the close before checking the result.
    pumpPending();
    ASSERT_TRUE(closed());
    EXPECT_EQ(*result, TComputerBrowserForm::kModalResultCancel);
    EXPECT_EQ(form->Rules().SelectedComputers, "EARLIER");
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelWay, testing::Values("CancelButton", "CloseBox"));

TEST_F(ComputerBrowserTest, EnterClicksTheFocusedButtonAndEscapeDoesNothing)
{
    show();
    pickHost1();
    // Escape with OK focused must neither close the dialog nor give an answer.
    SetFocus(control(ConnectButton));
    pressKey(VK_ESCAPE);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(result.has_value());
    // Enter in the tree is no default button's key either.
    SetFocus(treeWindow());
    pressKey(VK_RETURN);
    EXPECT_FALSE(result.has_value());

    SetFocus(control(ConnectButton));
    pressKey(VK_RETURN);
    ASSERT_TRUE(closed());
    EXPECT_EQ(*result, TComputerBrowserForm::kModalResultOk);
    EXPECT_EQ(form->Rules().SelectedComputers, "HOST1");
}

TEST_F(ComputerBrowserTest, OpensAgainWhereItWasClosed)
{
    show();
    // Moved while shown; the flags keep its size, z-order and activation.
    SetWindowPos(form->Handle(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(control(cxButton2), BM_CLICK, 0, 0);
    ASSERT_TRUE(closed());
    show();
    RECT frame {};
    GetWindowRect(form->Handle(), &frame);
    // The position at the last close is reused for the next showing instead of centring again.
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.top, 30);
}

} // namespace
