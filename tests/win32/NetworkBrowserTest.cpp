// <windows.h> renames the rules' GetComputerName to its "A" function; the
// rules are built without it.
#include "platform/Win32.h"
#undef GetComputerName

#include "BrowserTestWindows.h"
#include "FakeNetwork.h"
#include "MessagePump.h"

#include "win32/NetworkBrowser.h"
#include "win32/Win32Dispatcher.h"

#include "forms/NetworkBrowserRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using tollmere::forms::NetworkBrowserRules;
using tollmere::tests::HostWindow;
using tollmere::tests::pressKey;
using tollmere::tests::pumpPending;
using tollmere::tests::pumpUntil;
using tollmere::win32::LoadNetworkImages;
using tollmere::win32::TNetworkBrowser;

constexpr int kNone = NetworkBrowserRules::kNoStateImage;
constexpr int kTicked = NetworkBrowserRules::kTicked;
constexpr int kUnticked = NetworkBrowserRules::kUnticked;

// Each test gets a fresh host window, a fake network and a browser tree wired to it, with OnBegin
// and OnEnd counted in begins and ends; the helpers read the tree's nodes back by label text and
// drive it only through posted messages and the shared message pump.
class NetworkBrowserTest : public testing::Test
{
protected:
    NetworkBrowserTest()
    {
        // The domains are listed in this order, and the tests expect Browse to keep it; EMPTY gets
        // no setComputers call, so expanding it yields no computers at all.
        net.setDomains({"WORKGROUP", "CORP", "EMPTY"});
        net.setComputers("CORP", {"HOST1", "HOST2", "HOST3"});
        net.setComputers("WORKGROUP", {"ALONE"});
        // Control id 1 and a rectangle inside the host's 400 by 400 client area; the tree is held
        // by unique_ptr so the destructor can drop it before pumping.
        tree = std::make_unique<TNetworkBrowser>(host.get(), 1, RECT {8, 64, 283, 283});
        tree->SetImages(LoadNetworkImages());
        tree->SetEnumeration(net.enumeration());
        // A plain domain listing only ends: after browse() the tests expect begins 0 and ends 1,
        // while each domain load adds one begin and one end.
        tree->OnBegin = [this](TNetworkBrowser&) { ++begins; };
        tree->OnEnd = [this](TNetworkBrowser&) { ++ends; };
    }

    // No browse thread may report into the next test.
    ~NetworkBrowserTest() override
    {
        // Held lists are released first so any worker blocked in the fake can finish; the tree is
        // then destroyed while a copy of its dispatcher is kept, and the pump runs until that copy
        // is the only owner left, failing the test if that takes longer than pumpUntil's default
        // 30 seconds.
        net.releaseAll();
        auto dispatcher = tree->dispatcher();
        tree.reset();
        EXPECT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    }

    HWND window() const { return tree->Handle(); }
    bool idle() const { return !tree->isBrowsing(); }

    // Starts a domain listing and pumps until the tree is no longer browsing.
    void browse()
    {
        tree->Browse();
        ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    }

    // Searches only two levels, the roots and their direct children, and returns the first node
    // whose label matches, or nullptr when none does.
    HTREEITEM find(const std::string& name) const
    {
        for (HTREEITEM top = TreeView_GetRoot(window()); top != nullptr; top = TreeView_GetNextSibling(window(), top)) {
            if (tree->Text(top) == name)
                return top;
            for (HTREEITEM child = TreeView_GetChild(window(), top); child != nullptr;
                 child = TreeView_GetNextSibling(window(), child)) {
                if (tree->Text(child) == name)
                    return child;
            }
        }
        return nullptr;
    }

    // With nullptr lists the root labels, otherwise the direct children of parent, in tree order.
    std::vector<std::string> names(HTREEITEM parent) const
    {
        std::vector<std::string> found;
        HTREEITEM item = parent == nullptr ? TreeView_GetRoot(window()) : TreeView_GetChild(window(), parent);
        for (; item != nullptr; item = TreeView_GetNextSibling(window(), item))
            found.push_back(tree->Text(item));
        return found;
    }

    // Expands as the expand button does, and waits for the load it starts.
    void expand(const std::string& domain)
    {
        const HTREEITEM item = find(domain);
        ASSERT_NE(item, nullptr) << domain;
        TreeView_Expand(window(), item, TVE_EXPAND);
        ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    }

    // The picked computers in the rules' own order, which the tests compare exactly: ticks are
    // appended in the order they happen.
    std::vector<std::string> picked() const
    {
        std::vector<std::string> found;
        for (int i = 0; i < tree->iComputerCount(); ++i) {
            std::string name;
            tree->Rules().GetComputerName(i, name);
            found.push_back(name);
        }
        return found;
    }

    // A press and release where the row's check box is drawn: one indent per
    // level, and one for the root's lines.
    POINT checkBoxOf(HTREEITEM item) const
    {
        // x is indent * (level + 1) + 8: with the indent of 19 checked in the first test, a
        // domain's box is at 27 and a computer's at 46; y is the middle of the label's row. Only
        // two levels exist, so a node with a parent is level 1.
        RECT label {};
        TreeView_GetItemRect(window(), item, &label, TRUE);
        const int level = TreeView_GetParent(window(), item) == nullptr ? 0 : 1;
        const int indent = static_cast<int>(SendMessageA(window(), TVM_GETINDENT, 0, 0));
        return {indent * (level + 1) + 8, (label.top + label.bottom) / 2};
    }

    void click(POINT at, bool twice = false)
    {
        // With twice, a double-click message and a second release follow the first pair, as
        // Windows sends for two quick presses; pumpPending then runs all of them through the
        // dialog-aware loop.
        const LPARAM where = MAKELPARAM(at.x, at.y);
        PostMessageA(window(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageA(window(), WM_LBUTTONUP, 0, where);
        if (twice) {
            PostMessageA(window(), WM_LBUTTONDBLCLK, MK_LBUTTON, where);
            PostMessageA(window(), WM_LBUTTONUP, 0, where);
        }
        pumpPending();
    }

    void tick(const std::string& name) { click(checkBoxOf(find(name))); }

    int state(const std::string& name) const { return tree->StateIndex(find(name)); }

    // Read from the control itself, to tell the grey busy look from the normal one.
    COLORREF background() const { return static_cast<COLORREF>(SendMessageA(window(), TVM_GETBKCOLOR, 0, 0)); }
    COLORREF textColour() const { return static_cast<COLORREF>(SendMessageA(window(), TVM_GETTEXTCOLOR, 0, 0)); }

    // Destroyed in reverse order, so host outlives net; the destructor has already reset tree
    // before net goes.
    HostWindow host {400, 400};
    FakeNetwork net;
    std::unique_ptr<TNetworkBrowser> tree;
    int begins = 0;
    int ends = 0;
};

// Also checks the indent of 19 that checkBoxOf depends on; after browse each domain shows an
// expand button but has no child nodes yet, since computers load only on expansion.
TEST_F(NetworkBrowserTest, BrowseListsDomainsInOrderWithExpandButtons)
{
    EXPECT_EQ(SendMessageA(window(), TVM_GETINDENT, 0, 0), 19);
    const LONG_PTR style = GetWindowLongPtrA(window(), GWL_STYLE);
    for (LONG_PTR flag : {TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, TVS_EDITLABELS, TVS_SHOWSELALWAYS})
        EXPECT_NE(style & flag, 0) << flag;

    browse();
    EXPECT_EQ(names(nullptr), (std::vector<std::string> {"WORKGROUP", "CORP", "EMPTY"}));
    for (const char* domain : {"WORKGROUP", "CORP", "EMPTY"}) {
        const HTREEITEM item = find(domain);
        EXPECT_EQ(tree->ImageIndex(item), NetworkBrowserRules::kDomainImage);
        EXPECT_EQ(tree->StateIndex(item), kNone);
        EXPECT_EQ(TreeView_GetItemState(window(), item, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK, 0u);
        EXPECT_TRUE(tree->HasChildren(item)) << domain;
        EXPECT_EQ(TreeView_GetChild(window(), item), nullptr);
    }
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(ends, 1);
    // Both lists are the four images.
    EXPECT_EQ(ImageList_GetImageCount(TreeView_GetImageList(window(), TVSIL_NORMAL)), 4);
    // The state images come from the same list as the node images.
    EXPECT_EQ(TreeView_GetImageList(window(), TVSIL_STATE), TreeView_GetImageList(window(), TVSIL_NORMAL));
}

TEST_F(NetworkBrowserTest, LooksBusyWhileListingAndIdleAfter)
{
    // Holding the domain list keeps the fake from completing it, so Browse returns with the tree
    // still busy and its busy look can be checked.
    net.hold(FakeNetwork::kDomainList);
    SetFocus(window());
    tree->Browse();
    EXPECT_FALSE(IsWindowEnabled(window()));
    EXPECT_NE(GetFocus(), window()) << "a disabled tree keeps no focus";
    EXPECT_EQ(background(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(textColour(), GetSysColor(COLOR_GRAYTEXT));
    // Sent as the system would for a mouse move over the client area, so the control picks the
    // cursor itself.
    SendMessageA(window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));

    // Once released, the listing finishes, the tree is enabled again and the focus returns to it.
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_TRUE(IsWindowEnabled(window()));
    EXPECT_EQ(GetFocus(), window()) << "the focus comes back";
    EXPECT_EQ(background(), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(textColour(), GetSysColor(COLOR_WINDOWTEXT));
    SendMessageA(window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// One expand case: the domain, its expected children in order, the state images expected on the
// domain and on each computer, and whether the domain keeps its expand button.
struct LoadCase {
    const char* name;
    bool multiSelect;
    const char* domain;
    std::vector<std::string> computers;
    int domainState;
    int computerState;
    bool hasChildren;
};

// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const LoadCase& load, std::ostream* out)
{
    *out << load.name;
}

class DomainLoad : public NetworkBrowserTest, public testing::WithParamInterface<LoadCase>
{
};

TEST_P(DomainLoad, ExpandingLoadsComputersOnce)
{
    // begins 1 and ends 2 are the listing's end plus the load's begin and end; net.started counts
    // how many times the fake began listing the domain, so it stays 1 after collapsing and
    // expanding again.
    const LoadCase& load = GetParam();
    tree->SetbMultiSelect(load.multiSelect);
    browse();
    expand(load.domain);
    const HTREEITEM domain = find(load.domain);
    EXPECT_EQ(names(domain), load.computers);
    EXPECT_EQ(tree->StateIndex(domain), load.domainState);
    EXPECT_EQ(tree->HasChildren(domain), load.hasChildren);
    for (const std::string& computer : load.computers) {
        EXPECT_EQ(tree->ImageIndex(find(computer)), NetworkBrowserRules::kComputerImage);
        EXPECT_EQ(tree->StateIndex(find(computer)), load.computerState);
        EXPECT_FALSE(tree->HasChildren(find(computer)));
    }
    if (load.hasChildren) {
        EXPECT_NE(TreeView_GetItemState(window(), domain, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 2);

    // Collapsed and expanded again, it is not loaded again.
    TreeView_Expand(window(), domain, TVE_COLLAPSE);
    TreeView_Expand(window(), domain, TVE_EXPAND);
    pumpPending();
    EXPECT_FALSE(tree->isBrowsing());
    EXPECT_EQ(net.started(load.domain), 1);
    EXPECT_EQ(names(domain), load.computers);
    EXPECT_EQ(begins, 1);
}

// The lambda turns each case's name into the test name's suffix, for example
// DomainLoad.ExpandingLoadsComputersOnce/Cases.EmptyLosesButton.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    DomainLoad,
    testing::Values(
        LoadCase {"MultipleGivesBoxes", true, "CORP", {"HOST1", "HOST2", "HOST3"}, kUnticked, kUnticked, true},
        LoadCase {"SingleGivesNone", false, "CORP", {"HOST1", "HOST2", "HOST3"}, kNone, kNone, true},
        LoadCase {"OneComputer", true, "WORKGROUP", {"ALONE"}, kUnticked, kUnticked, true},
        LoadCase {"EmptyLosesButton", true, "EMPTY", {}, kNone, kNone, false}),
    [](const testing::TestParamInfo<LoadCase>& load) { return std::string(load.param.name); });

TEST_F(NetworkBrowserTest, ClicksInTheCheckColumnAndSpaceTickInOrder)
{
    // Each tick appends to the picked list, Space ticks the selected node, unticking drops only
    // that name, and a press on the label selects without ticking.
    tree->SetbMultiSelect(true);
    browse();
    expand("CORP");

    tick("HOST3");
    EXPECT_EQ(TreeView_GetSelection(window()), find("HOST3")) << "the press selects the pressed node";
    tick("HOST1");
    EXPECT_EQ(state("HOST3"), kTicked);
    EXPECT_EQ(state("HOST1"), kTicked);
    EXPECT_EQ(picked(), (std::vector<std::string> {"HOST3", "HOST1"}));

    // Space on the selected node.
    TreeView_SelectItem(window(), find("HOST2"));
    // pressKey posts to the focused window, so the tree must have the focus first.
    SetFocus(window());
    pressKey(VK_SPACE);
    EXPECT_EQ(state("HOST2"), kTicked);
    EXPECT_EQ(picked(), (std::vector<std::string> {"HOST3", "HOST1", "HOST2"}));

    // Again: unticked and out.
    tick("HOST1");
    EXPECT_EQ(state("HOST1"), kUnticked);
    EXPECT_EQ(picked(), (std::vector<std::string> {"HOST3", "HOST2"}));

    // A press on the label selects but does not tick.
    RECT label {};
    TreeView_GetItemRect(window(), find("HOST1"), &label, TRUE);
    click({label.left + 4, (label.top + label.bottom) / 2});
    EXPECT_EQ(TreeView_GetSelection(window()), find("HOST1"));
    EXPECT_EQ(state("HOST1"), kUnticked);
}

TEST_F(NetworkBrowserTest, DomainBoxTicksItsComputersAndADoubleClickTogglesTwice)
{
    tree->SetbMultiSelect(true);
    browse();
    expand("CORP");
    // HOST2 is already picked, so ticking CORP keeps it first and appends the others in tree
    // order, giving HOST2, HOST1, HOST3.
    tick("HOST2");

    tick("CORP");
    EXPECT_EQ(state("CORP"), kTicked);
    for (const char* computer : {"HOST1", "HOST2", "HOST3"})
        EXPECT_EQ(state(computer), kTicked) << computer;
    EXPECT_EQ(picked(), (std::vector<std::string> {"HOST2", "HOST1", "HOST3"}));

    // Two quick presses on the box: ticked and unticked again, and the
    // domain neither collapses nor expands.
    click(checkBoxOf(find("CORP")), true);
    EXPECT_EQ(state("CORP"), kTicked);
    EXPECT_NE(TreeView_GetItemState(window(), find("CORP"), TVIS_EXPANDED) & TVIS_EXPANDED, 0u);

    tick("CORP");
    EXPECT_EQ(state("HOST1"), kUnticked);
    EXPECT_TRUE(picked().empty());

    // A domain without a box does nothing.
    tick("WORKGROUP");
    // WORKGROUP was never expanded in this test, so it has no box to toggle.
    EXPECT_EQ(state("WORKGROUP"), kNone);
    EXPECT_TRUE(picked().empty());
}

TEST_F(NetworkBrowserTest, SelectingPicksOneComputerInSingleSelection)
{
    // In single selection the selected computer is the only pick: a domain picks nothing, and each
    // newly selected computer replaces the last.
    browse();
    expand("CORP");
    TreeView_SelectItem(window(), find("CORP"));
    EXPECT_TRUE(picked().empty());
    TreeView_SelectItem(window(), find("HOST2"));
    EXPECT_EQ(picked(), std::vector<std::string> {"HOST2"});
    TreeView_SelectItem(window(), find("HOST3"));
    EXPECT_EQ(picked(), std::vector<std::string> {"HOST3"});
    // Browse empties it with the nodes.
    browse();
    EXPECT_EQ(tree->iComputerCount(), 0);
}

TEST_F(NetworkBrowserTest, EditingALabelChangesThePickedName)
{
    browse();
    expand("CORP");
    TreeView_SelectItem(window(), find("HOST2"));
    SetFocus(window());
    // Starting a label edit needs the focus on the tree; EndEditLabelNow with FALSE commits the
    // text and with TRUE cancels it, and pumpPending runs the resulting notifications.
    const HWND edit = TreeView_EditLabel(window(), find("HOST2"));
    ASSERT_NE(edit, nullptr);
    SetWindowTextA(edit, "RENAMED");
    TreeView_EndEditLabelNow(window(), FALSE);
    pumpPending();
    EXPECT_EQ(picked(), std::vector<std::string> {"RENAMED"});

    // A cancelled edit keeps the name.
    const HWND again = TreeView_EditLabel(window(), find("RENAMED"));
    ASSERT_NE(again, nullptr);
    SetWindowTextA(again, "DROPPED");
    TreeView_EndEditLabelNow(window(), TRUE);
    pumpPending();
    EXPECT_EQ(picked(), std::vector<std::string> {"RENAMED"});
}

TEST_F(NetworkBrowserTest, BrowseWhileADomainLoadsEndsItOnceAndDropsItsNodes)
{
    browse();
    net.hold("CORP");
    TreeView_Expand(window(), find("CORP"), TVE_EXPAND);
    // Waits until the worker has begun the held CORP list, so Browse below interrupts a load that
    // is really running.
    ASSERT_TRUE(pumpUntil([&] { return net.started("CORP") == 1; }));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);

    net.hold(FakeNetwork::kDomainList);
    // Stopping the load reports its end at once, inside Browse, and the tree is empty before the
    // new listing arrives.
    tree->Browse();
    EXPECT_EQ(ends, 2) << "the stopped load ends";
    EXPECT_EQ(begins, 1) << "a domain listing does not begin";
    EXPECT_TRUE(names(nullptr).empty());

    // The stopped load's worker finishes here; whatever it posts is run by pumpPending and must
    // add no nodes under the new CORP.
    net.release("CORP");
    ASSERT_TRUE(pumpUntil([&] { return net.finished("CORP") == 1; }));
    pumpPending();
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return idle(); }));
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(names(nullptr), (std::vector<std::string> {"WORKGROUP", "CORP", "EMPTY"}));
    EXPECT_TRUE(names(find("CORP")).empty()) << "the stopped load adds nothing";
}

// Its parent going takes the tree along while a load runs: no one hears of
// the stopped load (the listener may be half gone), and the load ends quietly.
TEST_F(NetworkBrowserTest, WindowGoingWhileADomainLoadsTellsNoOne)
{
    // Destroying the host destroys the tree's window with it; ends stays at the listing's 1, so
    // the running load never reports its end.
    browse();
    net.hold("CORP");
    TreeView_Expand(window(), find("CORP"), TVE_EXPAND);
    ASSERT_TRUE(pumpUntil([&] { return net.started("CORP") == 1; }));
    const auto dispatcher = tree->dispatcher();

    DestroyWindow(host.get());
    EXPECT_EQ(tree->Handle(), nullptr);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(dispatcher->isClosed());

    net.release("CORP");
    // 2 is the tree object, still alive in the fixture, and this local copy; the worker has let go
    // of its reference.
    ASSERT_TRUE(pumpUntil([&] { return net.finished("CORP") == 1 && dispatcher.use_count() == 2; }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(begins, 1);
}

TEST_F(NetworkBrowserTest, LoadsFiveThousandComputersInOneGo)
{
    // Names PC0000 to PC4999 from %04d.
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "PC%04d", i);
        many.emplace_back(name);
    }
    net.setComputers("CORP", many);
    tree->SetbMultiSelect(true);
    browse();

    // The load time is recorded as a test property and printed, not asserted.
    const auto start = std::chrono::steady_clock::now();
    expand("CORP");
    const auto took
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("load_5000_ms", static_cast<int>(took));
    std::printf("[ measured ] 5000 computers loaded in %lld ms\n", static_cast<long long>(took));

    // 3 domains plus 5000 computers, with the last name last, so order survives the large load.
    EXPECT_EQ(TreeView_GetCount(window()), 3u + 5000u);
    EXPECT_EQ(names(find("CORP")).back(), "PC4999");
    EXPECT_TRUE(IsWindowEnabled(window()));
}

} // namespace
