// The network tree's rules against a fake tree and a fake network: what the
// listings add, the busy and idle looks, the selection rules of both modes,
// and what a stopped, failed or unstartable listing leaves behind.

#include "FakeNetwork.h"
#include "FakeNetworkBrowserView.h"

#include "forms/Keys.h"
#include "forms/NetworkBrowserRules.h"

#include "engine/QueueDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace tollmere::forms;
using tollmere::engine::QueueDispatcher;

namespace {

using Calls = std::vector<std::string>;
using Names = std::vector<std::string>;

const Calls kBusyLook = {"cursor HourGlass", "colour ButtonFace", "enabled 0", "font GrayText"};
const Calls kIdleLook = {"cursor Arrow", "colour Window", "enabled 1", "font WindowText"};

Calls operator+(Calls first, const Calls& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

constexpr auto kNoShift = ShiftState::None;

std::string joined(const Names& names)
{
    std::string all;
    for (const std::string& name : names)
        all += (all.empty() ? "" : ", ") + name;
    return "{" + all + "}";
}

class NetworkBrowserRulesTest : public testing::Test
{
protected:
    NetworkBrowserRulesTest()
    {
        net.setDomains({"LABNET", "OTHERNET", "EMPTY"});
        net.setComputers("LABNET", {"HOST1", "HOST2", "HOST4"});
        net.setComputers("OTHERNET", {"HOST3"});
        view.rules = &rules;
        rules.SetEnumeration(net.enumeration());
    }

    // No browse thread may outlive its test: it would report into the next one.
    void TearDown() override
    {
        net.releaseAll();
        EXPECT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    }

    bool pumpUntil(const std::function<bool()>& done) { return dispatcher->pumpUntil(done, 30s); }

    void listDomains()
    {
        rules.Browse();
        ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    }

    // With the expand button, as a user does.
    void loadDomain(const std::string& domain)
    {
        view.expand(view.node(domain));
        ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    }

    TreeNode node(const std::string& path) const { return view.node(path); }

    // The check box column of a node's level, and its label.
    int boxX(TreeNode item) const { return view.indent * (rules.Level(item) + 1) + 8; }
    int labelX(TreeNode item) const { return view.indent * (rules.Level(item) + 1) + 2 * 16 + 10; }

    // A press as the platform's tree delivers it: a left press has selected
    // the node under it already, a right press leaves the selection alone.
    void press(MouseButton button, int x, int y, ShiftState shift = kNoShift)
    {
        if (button == MouseButton::Left && view.NodeAt(y) != TreeNode::None)
            view.select(view.NodeAt(y));
        rules.TreeMouseDown(button, shift, x, y);
    }

    // A double click on a node: its first press, then the second, which the
    // tree itself takes as expand or collapse unless the rules took it.
    bool doubleClick(int x, TreeNode item)
    {
        const int y = view.middleOf(item);
        press(MouseButton::Left, x, y);
        const bool taken = rules.TreeDoubleClick(MouseButton::Left, kNoShift, x, y);
        if (!taken && view.at(item).expanded)
            view.collapse(item);
        else if (!taken)
            view.expand(item);
        return taken;
    }

    void space()
    {
        char key = kSpace;
        rules.TreeKeyPress(key);
    }

    // One user action: "box:LABNET/HOST1" (a left press on its check box),
    // "box@40:…" (the same at X 40), "right:…" and "right@40:…" (with the
    // right button), "ctrl:…" (with Ctrl held), "double:…" (a double click on
    // the box), "label:…", "space:…" (select by label, then space), "below"
    // and "rightbelow" (a press in a computer's check box column, below every
    // node).
    void act(const std::string& action)
    {
        SCOPED_TRACE(action);
        const int computerBox = 2 * view.indent + 8;
        if (action == "below" || action == "rightbelow") {
            press(action == "below" ? MouseButton::Left : MouseButton::Right, computerBox, view.belowTheNodes());
            return;
        }
        const std::string verb = action.substr(0, action.find(':'));
        const TreeNode item = node(action.substr(action.find(':') + 1));
        const std::string how = verb.substr(0, verb.find('@'));
        const int x = verb.find('@') != std::string::npos ? std::stoi(verb.substr(verb.find('@') + 1)) : boxX(item);
        const int y = view.middleOf(item);
        if (how == "box")
            press(MouseButton::Left, x, y);
        else if (how == "right")
            press(MouseButton::Right, x, y);
        else if (how == "ctrl")
            press(MouseButton::Left, x, y, ShiftState::Ctrl);
        else if (how == "double")
            doubleClick(x, item);
        else if (how == "label")
            press(MouseButton::Left, labelX(item), y);
        else if (how == "space") {
            press(MouseButton::Left, labelX(item), y);
            space();
        } else
            FAIL() << "unknown action " << action;
    }

    // The picked computers, as GetComputerName returns them.
    Names names() const
    {
        Names picked;
        for (int i = 0; i < rules.iComputerCount(); ++i) {
            std::string name;
            rules.GetComputerName(i, name);
            picked.push_back(name);
        }
        return picked;
    }

    std::shared_ptr<QueueDispatcher> dispatcher = std::make_shared<QueueDispatcher>();
    FakeNetwork net;
    FakeNetworkBrowserView view;
    NetworkBrowserRules rules {view, dispatcher};
};

// ---------------------------------------------------------------- listing

class DomainListing : public NetworkBrowserRulesTest, public testing::WithParamInterface<bool>
{
};

// Domains carry no box in either mode, and an expand button before anything
// is loaded below them.
TEST_P(DomainListing, ListsDomainsInOrderInOneInsertion)
{
    rules.SetbMultiSelect(GetParam());
    net.setDomains({"LABNET", "OTHERNET", "LABNET"}); // a domain two providers name comes twice
    listDomains();

    EXPECT_EQ(view.texts(TreeNode::None), (Names {"LABNET", "OTHERNET", "LABNET"}));
    for (const TreeNode domain : view.Children(TreeNode::None)) {
        EXPECT_EQ(view.at(domain).image, NetworkBrowserRules::kDomainImage);
        EXPECT_EQ(view.at(domain).state, NetworkBrowserRules::kNoStateImage);
        EXPECT_TRUE(view.at(domain).hasChildren);
        EXPECT_TRUE(view.at(domain).children.empty());
    }
    EXPECT_EQ(view.insertions, 1);
    EXPECT_EQ(view.count("OnBegin"), 0); // listing domains is no begin
    EXPECT_EQ(view.count("OnEnd"), 1);
    EXPECT_EQ(net.started("LABNET"), 0); // nothing loads on its own
}

INSTANTIATE_TEST_SUITE_P(Modes, DomainListing, testing::Bool());

// Each look in its four steps, and the events around them.
TEST_F(NetworkBrowserRulesTest, LooksBusyStepByStepWhileListing)
{
    net.hold(FakeNetwork::kDomainList);
    rules.Browse();
    EXPECT_EQ(view.calls, kBusyLook);
    EXPECT_TRUE(rules.isBrowsing());
    view.calls.clear();
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    EXPECT_EQ(view.calls, kIdleLook + Calls {"OnEnd"});

    view.calls.clear();
    net.hold("LABNET");
    view.expand(node("LABNET"));
    EXPECT_EQ(view.calls, kBusyLook + Calls {"OnBegin"});
    view.calls.clear();
    net.release("LABNET");
    ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    EXPECT_EQ(view.calls, kIdleLook + Calls {"OnEnd"});
}

struct LoadCase {
    bool multi;
    std::string domain;
    Names computers;
    int domainState;
    int computerState;
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << c.domain << (c.multi ? ", multiple" : ", single");
}

class DomainLoad : public NetworkBrowserRulesTest, public testing::WithParamInterface<LoadCase>
{
};

TEST_P(DomainLoad, ExpandingLoadsComputers)
{
    const LoadCase& c = GetParam();
    rules.SetbMultiSelect(c.multi);
    listDomains();
    view.calls.clear();
    loadDomain(c.domain);

    const TreeNode parent = node(c.domain);
    EXPECT_EQ(view.texts(parent), c.computers);
    for (const TreeNode computer : view.Children(parent)) {
        EXPECT_EQ(view.at(computer).image, NetworkBrowserRules::kComputerImage);
        EXPECT_EQ(view.at(computer).state, c.computerState);
        EXPECT_FALSE(view.HasChildren(computer));
    }
    EXPECT_TRUE(view.at(parent).expanded);
    EXPECT_EQ(view.at(parent).state, c.domainState);
    // An empty domain loses its expand button.
    EXPECT_EQ(view.HasChildren(parent), !c.computers.empty());
    EXPECT_EQ(view.insertions, 2);
    EXPECT_EQ(view.count("OnBegin"), 1);
    EXPECT_EQ(view.count("OnEnd"), 1);
    EXPECT_EQ(rules.iComputerCount(), 0); // loading picks nothing
    // The expansion that adding the nodes performs starts no second load.
    EXPECT_EQ(net.started(c.domain), 1);
}

INSTANTIATE_TEST_SUITE_P(Domains,
                         DomainLoad,
                         testing::Values(LoadCase {true, "LABNET", {"HOST1", "HOST2", "HOST4"}, 3, 3},
                                         LoadCase {false, "LABNET", {"HOST1", "HOST2", "HOST4"}, -1, -1},
                                         // No box for a domain until loading found one of its computers.
                                         LoadCase {true, "EMPTY", {}, -1, -1},
                                         LoadCase {false, "EMPTY", {}, -1, -1}));

struct ExpandCase {
    std::string node;
    bool whileLoading; // another domain is loading meanwhile
    bool loads;
};

void PrintTo(const ExpandCase& c, std::ostream* out)
{
    *out << c.node << (c.whileLoading ? ", while another loads" : "");
}

class ExpandGuard : public NetworkBrowserRulesTest, public testing::WithParamInterface<ExpandCase>
{
};

// Only an idle tree loads, only a domain, and only once: a loaded or empty
// domain, a computer and a busy tree start nothing.
TEST_P(ExpandGuard, ExpandingLoadsOnlyAnUnloadedDomain)
{
    const ExpandCase& c = GetParam();
    net.setDomains({"LABNET", "OTHERNET", "EMPTY", "SPARE"});
    listDomains();
    loadDomain("LABNET");
    loadDomain("EMPTY");
    if (c.whileLoading) {
        net.hold("SPARE");
        view.expand(node("SPARE"));
        ASSERT_TRUE(pumpUntil([&] { return net.started("SPARE") == 1; }));
    }
    const int begins = view.count("OnBegin");

    bool allow = true;
    rules.TreeExpanding(node(c.node), allow);
    EXPECT_TRUE(allow);
    net.release("SPARE");
    ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    EXPECT_EQ(view.count("OnBegin") - begins, c.loads ? 1 : 0);
    const std::string domain = c.node.substr(0, c.node.find('/'));
    EXPECT_EQ(net.started(domain), domain == "OTHERNET" ? (c.loads ? 1 : 0) : 1);
    EXPECT_TRUE(view.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Nodes,
                         ExpandGuard,
                         testing::Values(ExpandCase {"OTHERNET", false, true},
                                         ExpandCase {"LABNET", false, false},
                                         ExpandCase {"EMPTY", false, false},
                                         ExpandCase {"LABNET/HOST1", false, false},
                                         ExpandCase {"OTHERNET", true, false}));

// ---------------------------------------------------------------- selection

struct SelectionCase {
    Names actions;
    Names picked;
    std::string states; // after the actions
};

void PrintTo(const SelectionCase& c, std::ostream* out)
{
    *out << joined(c.actions);
}

class MultipleSelection : public NetworkBrowserRulesTest, public testing::WithParamInterface<SelectionCase>
{
};

TEST_P(MultipleSelection, TicksFollowPressesAndSpace)
{
    const SelectionCase& c = GetParam();
    rules.SetbMultiSelect(true);
    listDomains();
    loadDomain("LABNET");
    loadDomain("EMPTY");
    ASSERT_EQ(view.states(), "LABNET=3 HOST1=3 HOST2=3 HOST4=3 OTHERNET=-1 EMPTY=-1");

    for (const std::string& action : c.actions)
        act(action);
    EXPECT_EQ(names(), c.picked);
    EXPECT_EQ(view.states(), c.states);

    // Out of range leaves the name alone.
    std::string name = "unchanged";
    rules.GetComputerName(-1, name);
    rules.GetComputerName(rules.iComputerCount(), name);
    EXPECT_EQ(name, "unchanged");
}

const std::string kNoneTicked = "LABNET=3 HOST1=3 HOST2=3 HOST4=3 OTHERNET=-1 EMPTY=-1";
const std::string kAllTicked = "LABNET=2 HOST1=2 HOST2=2 HOST4=2 OTHERNET=-1 EMPTY=-1";

INSTANTIATE_TEST_SUITE_P(
    Actions,
    MultipleSelection,
    testing::Values(
        SelectionCase {{"box:LABNET/HOST2", "box:LABNET/HOST1"},
                       {"HOST2", "HOST1"},
                       "LABNET=3 HOST1=2 HOST2=2 HOST4=3 OTHERNET=-1 EMPTY=-1"},
        SelectionCase {{"box:LABNET/HOST1", "box:LABNET/HOST1"}, {}, kNoneTicked},
        // Whatever the button or the shift keys.
        SelectionCase {{"label:LABNET/HOST4", "right:LABNET/HOST4"},
                       {"HOST4"},
                       "LABNET=3 HOST1=3 HOST2=3 HOST4=2 OTHERNET=-1 EMPTY=-1"},
        SelectionCase {{"ctrl:LABNET/HOST2"}, {"HOST2"}, "LABNET=3 HOST1=3 HOST2=2 HOST4=3 OTHERNET=-1 EMPTY=-1"},
        // A right press leaves the selection: the box column of another row
        // toggles the node selected.
        SelectionCase {{"label:LABNET/HOST1", "right:LABNET/HOST4"},
                       {"HOST1"},
                       "LABNET=3 HOST1=2 HOST2=3 HOST4=3 OTHERNET=-1 EMPTY=-1"},
        // The column is the selected node's, whichever row is pressed.
        SelectionCase {{"label:LABNET", "right@46:LABNET/HOST2"}, {}, kNoneTicked},
        SelectionCase {{"label:LABNET", "right@27:LABNET/HOST2"}, {"HOST1", "HOST2", "HOST4"}, kAllTicked},
        // The column's edges, the box being 16 pixels from 2 x 19.
        SelectionCase {{"box@37:LABNET/HOST1", "box@55:LABNET/HOST2"}, {}, kNoneTicked},
        SelectionCase {{"box@38:LABNET/HOST1", "box@54:LABNET/HOST2"},
                       {"HOST1", "HOST2"},
                       "LABNET=3 HOST1=2 HOST2=2 HOST4=3 OTHERNET=-1 EMPTY=-1"},
        SelectionCase {{"double:LABNET/HOST1"}, {}, kNoneTicked},
        SelectionCase {{"label:LABNET/HOST1"}, {}, kNoneTicked},
        SelectionCase {{"space:LABNET/HOST2"}, {"HOST2"}, "LABNET=3 HOST1=3 HOST2=2 HOST4=3 OTHERNET=-1 EMPTY=-1"},
        // A domain ticks its unticked computers in tree order.
        SelectionCase {{"box:LABNET/HOST4", "box:LABNET"}, {"HOST4", "HOST1", "HOST2"}, kAllTicked},
        SelectionCase {{"box:LABNET/HOST1", "box:LABNET", "box:LABNET"}, {}, kNoneTicked},
        SelectionCase {{"space:LABNET"}, {"HOST1", "HOST2", "HOST4"}, kAllTicked},
        // The domain's box does not follow its computers, either way.
        SelectionCase {{"box:LABNET/HOST1", "box:LABNET/HOST2", "box:LABNET/HOST4"},
                       {"HOST1", "HOST2", "HOST4"},
                       "LABNET=3 HOST1=2 HOST2=2 HOST4=2 OTHERNET=-1 EMPTY=-1"},
        SelectionCase {{"box:LABNET", "box:LABNET/HOST2"},
                       {"HOST1", "HOST4"},
                       "LABNET=2 HOST1=2 HOST2=3 HOST4=2 OTHERNET=-1 EMPTY=-1"},
        // No box until loading found a computer.
        SelectionCase {{"box:OTHERNET", "space:OTHERNET"}, {}, kNoneTicked},
        SelectionCase {{"box:EMPTY", "space:EMPTY"}, {}, kNoneTicked},
        // A press below every node points at none, with either button.
        SelectionCase {{"label:LABNET/HOST1", "below"}, {}, kNoneTicked},
        SelectionCase {{"label:LABNET/HOST1", "rightbelow"}, {}, kNoneTicked}));

struct DoubleClickCase {
    bool multi;
    std::string node;
    bool taken;    // the second press went to a box
    bool expanded; // afterwards
};

void PrintTo(const DoubleClickCase& c, std::ostream* out)
{
    *out << c.node << (c.multi ? ", multiple" : ", single");
}

class DoubleClick : public NetworkBrowserRulesTest, public testing::WithParamInterface<DoubleClickCase>
{
};

// The second press on a box toggles it back and does not collapse the
// domain; where there is no box a double click expands as usual.
TEST_P(DoubleClick, InTheCheckColumn)
{
    const DoubleClickCase& c = GetParam();
    rules.SetbMultiSelect(c.multi);
    listDomains();
    loadDomain("LABNET");

    const TreeNode item = node(c.node);
    EXPECT_EQ(doubleClick(boxX(item), item), c.taken);
    ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    EXPECT_EQ(view.at(item).expanded, c.expanded);
    EXPECT_EQ(rules.iComputerCount(), 0);
    EXPECT_EQ(view.at(item).state, c.multi && !view.at(item).children.empty() ? 3 : -1);
    EXPECT_EQ(net.started("OTHERNET"), c.node == "OTHERNET" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Nodes,
                         DoubleClick,
                         testing::Values(DoubleClickCase {true, "LABNET", true, true},
                                         DoubleClickCase {true, "OTHERNET", false, true},
                                         DoubleClickCase {false, "OTHERNET", false, true},
                                         DoubleClickCase {false, "LABNET", false, false}));

TEST_F(NetworkBrowserRulesTest, DoubleClickOnAComputersBoxTicksTwice)
{
    rules.SetbMultiSelect(true);
    listDomains();
    loadDomain("LABNET");
    const TreeNode host = node("LABNET/HOST2");
    EXPECT_TRUE(doubleClick(boxX(host), host));
    EXPECT_EQ(view.at(host).state, NetworkBrowserRules::kUnticked);
    EXPECT_FALSE(doubleClick(labelX(host), host)); // on the label: the tree's own
    EXPECT_EQ(view.at(host).state, NetworkBrowserRules::kUnticked);
}

struct SingleCase {
    Names actions;
    Names picked;
};

void PrintTo(const SingleCase& c, std::ostream* out)
{
    *out << joined(c.actions);
}

class SingleSelection : public NetworkBrowserRulesTest, public testing::WithParamInterface<SingleCase>
{
};

TEST_P(SingleSelection, TheSelectedComputerIsThePick)
{
    listDomains();
    loadDomain("LABNET");
    loadDomain("OTHERNET");
    for (const std::string& action : GetParam().actions)
        act(action);
    EXPECT_EQ(names(), GetParam().picked);
    EXPECT_EQ(view.states(), "LABNET=-1 HOST1=-1 HOST2=-1 HOST4=-1 OTHERNET=-1 HOST3=-1 EMPTY=-1");
}

INSTANTIATE_TEST_SUITE_P(Actions,
                         SingleSelection,
                         testing::Values(SingleCase {{"label:LABNET/HOST2"}, {"HOST2"}},
                                         SingleCase {{"label:LABNET/HOST2", "label:OTHERNET/HOST3"}, {"HOST3"}},
                                         SingleCase {{"label:LABNET/HOST2", "label:OTHERNET"}, {}},
                                         // Boxes and space belong to multiple selection.
                                         SingleCase {{"space:LABNET/HOST1"}, {"HOST1"}},
                                         SingleCase {{"box:LABNET/HOST4"}, {"HOST4"}},
                                         SingleCase {{"label:LABNET/HOST1", "right:LABNET/HOST4"}, {"HOST1"}}));

// Switching the mode changes the rules, not the boxes.
TEST_F(NetworkBrowserRulesTest, NodesKeepTheBoxesOfTheirMode)
{
    listDomains();
    loadDomain("OTHERNET"); // single: no boxes
    rules.SetbMultiSelect(true);
    loadDomain("LABNET"); // multiple: boxes
    EXPECT_EQ(view.states(), "LABNET=3 HOST1=3 HOST2=3 HOST4=3 OTHERNET=-1 HOST3=-1 EMPTY=-1");

    act("space:OTHERNET/HOST3"); // no box: nothing to tick
    EXPECT_EQ(names(), Names {});

    rules.SetbMultiSelect(false);
    act("label:LABNET/HOST1"); // single selection now, although HOST1 has a box
    EXPECT_EQ(names(), Names {"HOST1"});
    EXPECT_EQ(view.at(node("LABNET/HOST1")).state, NetworkBrowserRules::kUnticked);

    // Back to multiple: ticking the picked node does not list it twice.
    rules.SetbMultiSelect(true);
    act("box:LABNET/HOST1");
    EXPECT_EQ(names(), Names {"HOST1"});
    act("box:LABNET/HOST1");
    EXPECT_EQ(names(), Names {});
}

// The label is the node's text: an edit in place renames the pick.
TEST_F(NetworkBrowserRulesTest, EditingALabelChangesTheName)
{
    listDomains();
    loadDomain("LABNET");
    act("label:LABNET/HOST2");
    view.at(node("LABNET/HOST2")).text = "FILESERVER";
    EXPECT_EQ(names(), Names {"FILESERVER"});
}

// ---------------------------------------------------------------- stopping and failing

TEST_F(NetworkBrowserRulesTest, BrowseWhileDomainLoadsDetachesIt)
{
    rules.SetbMultiSelect(true);
    listDomains();
    loadDomain("OTHERNET");
    act("box:OTHERNET/HOST3");
    ASSERT_EQ(rules.iComputerCount(), 1);
    net.hold("LABNET");
    view.expand(node("LABNET"));
    ASSERT_TRUE(pumpUntil([&] { return net.started("LABNET") == 1; }));
    view.calls.clear();

    net.hold(FakeNetwork::kDomainList);
    rules.Browse();
    // OnEnd for the stopped load at once, no OnBegin, and busy again.
    EXPECT_EQ(view.calls, kIdleLook + Calls {"OnEnd"} + kBusyLook);
    EXPECT_TRUE(view.Children(TreeNode::None).empty());
    EXPECT_EQ(rules.iComputerCount(), 0);
    ASSERT_TRUE(pumpUntil([&] { return net.started(FakeNetwork::kDomainList) == 2; }));

    // The new list arrives first; the stopped load ends later and adds nothing.
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    EXPECT_EQ(view.texts(TreeNode::None), (Names {"LABNET", "OTHERNET", "EMPTY"}));
    const int insertions = view.insertions;
    net.release("LABNET");
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    EXPECT_EQ(view.insertions, insertions);
    EXPECT_TRUE(view.at(node("LABNET")).children.empty());
    EXPECT_TRUE(view.HasChildren(node("LABNET")));
    EXPECT_EQ(view.count("OnEnd"), 2);
    EXPECT_EQ(view.count("OnBegin"), 0);
    EXPECT_TRUE(view.Enabled());
}

// An OnEnd handler may browse again: the thread that ended has let go of the
// tree by then, so the new one stays attached.
TEST_F(NetworkBrowserRulesTest, OnEndMayBrowseAgain)
{
    bool again = true;
    view.onEnd = [&] {
        if (std::exchange(again, false)) {
            net.hold(FakeNetwork::kDomainList);
            rules.Browse();
        }
    };
    rules.Browse();
    ASSERT_TRUE(pumpUntil([&] { return !again; }));
    EXPECT_TRUE(rules.isBrowsing());
    EXPECT_FALSE(view.Enabled());
    ASSERT_TRUE(pumpUntil([&] { return net.started(FakeNetwork::kDomainList) == 2; }));
    dispatcher->pump(50ms);
    EXPECT_TRUE(rules.isBrowsing()); // the first thread's end did not clear the second

    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return !rules.isBrowsing(); }));
    EXPECT_TRUE(view.Enabled());
    EXPECT_EQ(view.count("OnEnd"), 2);
    EXPECT_EQ(view.texts(TreeNode::None).size(), 3U);
}

struct FailureCase {
    std::string failing; // a listing, or "adding" the nodes
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.failing;
}

class FailedListing : public NetworkBrowserRulesTest, public testing::WithParamInterface<FailureCase>
{
};

// A listing that throws yields no names, and nodes that cannot be added stay
// out; either way the tree ends as always and does not stay busy.
TEST_P(FailedListing, StillEnds)
{
    const std::string& failing = GetParam().failing;
    if (failing == FakeNetwork::kDomainList) {
        net.fail(failing);
        listDomains();
        EXPECT_TRUE(view.Children(TreeNode::None).empty());
        EXPECT_TRUE(view.Enabled());
        EXPECT_EQ(view.calls, kBusyLook + kIdleLook + Calls {"OnEnd"});
        return;
    }
    listDomains();
    view.calls.clear();
    if (failing == "adding")
        view.failAdding = true;
    else
        net.fail(failing);
    loadDomain("LABNET");
    EXPECT_EQ(view.calls, kBusyLook + Calls {"OnBegin"} + kIdleLook + Calls {"OnEnd"});
    EXPECT_TRUE(view.at(node("LABNET")).children.empty());
    // A failed listing is an empty one; nodes that did not arrive leave the button.
    EXPECT_EQ(view.HasChildren(node("LABNET")), failing == "adding");
}

INSTANTIATE_TEST_SUITE_P(Listings,
                         FailedListing,
                         testing::Values(FailureCase {FakeNetwork::kDomainList},
                                         FailureCase {"LABNET"},
                                         FailureCase {"adding"}));

class ThreadCannotStart : public testing::TestWithParam<bool>
{
};

// Without a thread nothing is loading: the tree looks idle again, its owner
// hears the end, and a domain keeps its expand button for another try.
TEST_P(ThreadCannotStart, TreeIsLeftIdle)
{
    const bool domain = GetParam();
    FakeNetworkBrowserView view;
    NetworkBrowserRules rules(view, std::weak_ptr<tollmere::engine::Dispatcher>()); // no thread can report
    view.rules = &rules;
    if (domain) {
        view.AddNodes(TreeNode::None, {NewTreeNode {"LABNET", NetworkBrowserRules::kDomainImage, -1, true}});
        view.expand(view.node("LABNET"));
        EXPECT_EQ(view.calls, kBusyLook + Calls {"OnBegin"} + kIdleLook + Calls {"OnEnd"});
        EXPECT_TRUE(view.HasChildren(view.node("LABNET")));
    } else {
        rules.Browse();
        EXPECT_EQ(view.calls, kBusyLook + kIdleLook + Calls {"OnEnd"});
    }
    EXPECT_FALSE(rules.isBrowsing());
    EXPECT_TRUE(view.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Browses, ThreadCannotStart, testing::Bool());

// Nodes removed behind the rules' back: a loading domain among them stops its
// load, others leave it running, and the selection does not keep them.
TEST_F(NetworkBrowserRulesTest, RemovingALoadingDomainStopsItsLoad)
{
    rules.SetbMultiSelect(true);
    listDomains();
    loadDomain("OTHERNET");
    act("box:OTHERNET/HOST3");
    net.hold("LABNET");
    view.expand(node("LABNET"));
    ASSERT_TRUE(pumpUntil([&] { return net.started("LABNET") == 1; }));
    view.calls.clear();

    view.remove(node("EMPTY"));
    EXPECT_TRUE(rules.isBrowsing());
    view.remove(node("OTHERNET/HOST3"));
    EXPECT_EQ(rules.iComputerCount(), 0);
    EXPECT_TRUE(view.calls.empty());

    view.remove(node("LABNET"));
    EXPECT_EQ(view.calls, kIdleLook + Calls {"OnEnd"});
    EXPECT_FALSE(rules.isBrowsing());
    const int insertions = view.insertions;
    net.release("LABNET");
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    EXPECT_EQ(view.insertions, insertions);
    EXPECT_EQ(view.count("OnEnd"), 1);
}

// The tree gone while a thread lists: the thread finishes on its own, reaches
// into nothing and releases itself.
TEST_F(NetworkBrowserRulesTest, TreeGoneWhileListing)
{
    FakeNetworkBrowserView gone;
    auto tree = std::make_unique<NetworkBrowserRules>(gone, dispatcher);
    gone.rules = tree.get();
    tree->SetEnumeration(net.enumeration());
    net.hold(FakeNetwork::kDomainList);
    tree->Browse();
    ASSERT_TRUE(pumpUntil([&] { return net.started(FakeNetwork::kDomainList) == 1; }));
    gone.calls.clear();
    gone.rules = nullptr;
    tree.reset();
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return dispatcher.use_count() == 1; }));
    EXPECT_EQ(gone.insertions, 0);
    EXPECT_TRUE(gone.calls.empty());
}

// A dispatcher that closes (the program ending) ends its threads without a
// callback; stopping later still returns the tree to idle, and touches no
// thread that is gone.
TEST_F(NetworkBrowserRulesTest, DispatcherClosedWhileListing)
{
    auto closing = std::make_shared<QueueDispatcher>();
    FakeNetworkBrowserView other;
    NetworkBrowserRules tree(other, closing);
    other.rules = &tree;
    tree.SetEnumeration(net.enumeration());
    net.hold(FakeNetwork::kDomainList);
    tree.Browse();
    ASSERT_TRUE(pumpUntil([&] { return net.started(FakeNetwork::kDomainList) == 1; }));
    closing->close();
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntil([&] { return closing.use_count() == 1; }));
    EXPECT_TRUE(tree.isBrowsing()); // it never heard the end
    other.calls.clear();

    tree.StopBrowsing();
    EXPECT_EQ(other.calls, kIdleLook + Calls {"OnEnd"});
    EXPECT_FALSE(tree.isBrowsing());
    EXPECT_EQ(other.insertions, 0);
}

} // namespace
