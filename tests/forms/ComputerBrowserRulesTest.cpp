// The computer browser dialog's rules against fake views and a fake network:
// the answer of OK, Cancel keeping the last one, the busy indicator following
// the tree's loads, and the timer's tick.

#include "FakeNetwork.h"
#include "FakeNetworkBrowserView.h"

#include "forms/ComputerBrowserRules.h"
#include "forms/ComputerBrowserView.h"
#include "forms/Keys.h"
#include "forms/NetworkBrowserRules.h"
#include "forms/ProgressBarXPRules.h"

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

using Names = std::vector<std::string>;

// Stands for the dialog's form. Each SetVisible is logged as text in shows, each Close result is
// appended to results, and the bar keeps its position in a ProgressBarXPPositions.
class FakeComputerBrowserView final : public ComputerBrowserView
{
public:
    // Position is delegated to ProgressBarXPPositions, so TimerTick checks the positions that type
    // keeps rather than a plain int.
    class Bar final : public BusyBar
    {
    public:
        int Position() const override { return positions.Position(); }
        void SetPosition(int value) override { positions.SetPosition(value); }
        ProgressBarXPPositions positions;
    };

    void SetVisible(ComputerBrowserControl control, bool visible) override
    {
        // Any control other than ProgressBarXP is taken to be the busy label.
        const bool bar = control == ComputerBrowserControl::ProgressBarXP;
        (bar ? barVisible : labelVisible) = visible;
        // Gives entries such as "ProgressBarXP hidden" or "BusyLabel shown", in call order.
        shows.push_back(std::string(bar ? "ProgressBarXP" : "BusyLabel") + (visible ? " shown" : " hidden"));
    }
    BusyBar& ProgressBarXP() override { return bar; }
    void Close(int ModalResult) override { results.push_back(ModalResult); }

    // Both visible on the form from the start.
    bool barVisible = true;
    bool labelVisible = true;
    std::vector<std::string> shows;
    std::vector<int> results;
    Bar bar;
};

class ComputerBrowserRulesTest : public testing::Test
{
protected:
    ComputerBrowserRulesTest()
    {
        // EMPTY is listed as a domain but is given no computers.
        net.setDomains({"LABNET", "OTHERNET", "EMPTY"});
        net.setComputers("LABNET", {"HOST1", "HOST2", "HOST4"});
        net.setComputers("OTHERNET", {"HOST3"});
        // Wired as the form wires it. The tree reports its events to the tree rules, and its
        // OnBegin/OnEnd reach the dialog, so the tree's loads drive the dialog's busy indicator.
        treeView.rules = &tree;
        treeView.onBegin = [&] { dialog.NetworkBrowserBegin(); };
        treeView.onEnd = [&] { dialog.NetworkBrowserEnd(); };
        tree.SetEnumeration(net.enumeration());
        tree.SetbMultiSelect(true); // as placed on the form
    }

    void TearDown() override
    {
        // Held listings are let go first, so browse threads can finish. Then queued calls are
        // pumped until the fixture's pointer is the only owner of the dispatcher left.
        net.releaseAll();
        EXPECT_TRUE(dispatcher->pumpUntil([&] { return dispatcher.use_count() == 1; }, 30s));
    }

    bool pumpUntilIdle()
    {
        // Runs queued calls on the test thread until the tree stops browsing. Returns false after
        // 30 s.
        return dispatcher->pumpUntil([&] { return !tree.isBrowsing(); }, 30s);
    }

    void showAndList()
    {
        // FormShow starts the domain listing, and the pump lets its result arrive.
        dialog.FormShow();
        ASSERT_TRUE(pumpUntilIdle());
    }

    void loadDomain(const std::string& domain)
    {
        // Expanding goes through TreeExpanding, which may start loading the domain's computers.
        treeView.expand(treeView.node(domain));
        ASSERT_TRUE(pumpUntilIdle());
    }

    // Selects the node, and in multiple selection ticks it with space.
    void pick(const std::string& path)
    {
        treeView.select(treeView.node(path));
        // TreeKeyPress takes the key by reference, so it needs a variable rather than a constant.
        char key = kSpace;
        tree.TreeKeyPress(key);
    }

    // Member order matters. tree is built on treeView and dispatcher, and dialog on view and tree.
    // Members are destroyed in reverse order, so each one outlives its users.
    std::shared_ptr<QueueDispatcher> dispatcher = std::make_shared<QueueDispatcher>();
    FakeNetwork net;
    FakeNetworkBrowserView treeView;
    NetworkBrowserRules tree {treeView, dispatcher};
    FakeComputerBrowserView view;
    ComputerBrowserRules dialog {view, tree};
};

struct AnswerCase {
    bool multi;
    Names picks; // "DOMAIN" or "DOMAIN/COMPUTER"; single: selected in turn
    // The value SelectedComputers is expected to hold after OK.
    std::string answer;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to describe the parameter in
// failure output.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.picks.size() << " picks, " << (c.multi ? "multiple" : "single");
}

class OkAnswer : public ComputerBrowserRulesTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(OkAnswer, JoinsThePickedNamesInPickOrder)
{
    const AnswerCase& c = GetParam();
    tree.SetbMultiSelect(c.multi);
    // A stale value proves that OK overwrites the answer even when the new answer is empty.
    dialog.SelectedComputers = "stale";
    showAndList();
    // Both domains are loaded so that their computers exist as nodes that pick can find.
    loadDomain("LABNET");
    loadDomain("OTHERNET");
    for (const std::string& path : c.picks)
        pick(path);

    // ConnectButtonClick is the OK button: it writes the answer and closes with kModalResultOk.
    dialog.ConnectButtonClick();
    EXPECT_EQ(dialog.SelectedComputers, c.answer);
    EXPECT_EQ(view.results, std::vector<int> {kModalResultOk});
}

// In multiple selection, ticked computers are joined by commas in tick order, and a ticked domain
// gives its computers in listing order. In single selection only the last selected node counts,
// and a domain gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Picks,
    OkAnswer,
    testing::Values(AnswerCase {true, {"OTHERNET/HOST3", "LABNET/HOST4", "LABNET/HOST1"}, "HOST3,HOST4,HOST1"},
                    AnswerCase {true, {"LABNET/HOST2"}, "HOST2"},
                    AnswerCase {true, {"LABNET"}, "HOST1,HOST2,HOST4"},
                    AnswerCase {true, {}, ""},
                    AnswerCase {false, {"LABNET/HOST2", "OTHERNET/HOST3"}, "HOST3"},
                    AnswerCase {false, {"LABNET"}, ""},
                    AnswerCase {false, {}, ""}));

// Before the domains are listed there is nothing to pick.
TEST_F(ComputerBrowserRulesTest, OkWhileListingAnswersNothing)
{
    dialog.SelectedComputers = "stale";
    // The domain list never completes during this test, so the tree has no nodes when OK is
    // pressed.
    net.hold(FakeNetwork::kDomainList);
    dialog.FormShow();
    dialog.ConnectButtonClick();
    EXPECT_EQ(dialog.SelectedComputers, "");
    EXPECT_EQ(view.results, std::vector<int> {kModalResultOk});
}

TEST_F(ComputerBrowserRulesTest, CancelKeepsTheLastAnswer)
{
    showAndList();
    loadDomain("LABNET");
    pick("LABNET/HOST1");
    dialog.ConnectButtonClick();
    ASSERT_EQ(dialog.SelectedComputers, "HOST1");

    // Second showing of the same dialog. The answer from the first OK must survive the Cancel
    // below.
    showAndList();
    loadDomain("LABNET");
    pick("LABNET/HOST2");
    // cxButton2Click acts as Cancel: it closes with kModalResultCancel and leaves
    // SelectedComputers alone.
    dialog.cxButton2Click();
    EXPECT_EQ(dialog.SelectedComputers, "HOST1");
    EXPECT_EQ(view.results, (std::vector<int> {kModalResultOk, kModalResultCancel}));
}

// The bar first, then the label, both ways; the domain listing of a showing
// brings neither back, a domain's computers do.
TEST_F(ComputerBrowserRulesTest, BusyIndicatorFollowsDomainLoads)
{
    // While the first domain listing is held, FormShow must not touch either indicator.
    net.hold(FakeNetwork::kDomainList);
    dialog.FormShow();
    EXPECT_TRUE(view.shows.empty());
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntilIdle());
    // Hiding happens only when the listing ends, with the bar first and then the label.
    EXPECT_EQ(view.shows, (Names {"ProgressBarXP hidden", "BusyLabel hidden"}));

    view.shows.clear();
    net.hold("LABNET");
    treeView.expand(treeView.node("LABNET"));
    // The indicators show as soon as the expansion starts, before the held listing is released.
    EXPECT_EQ(view.shows, (Names {"ProgressBarXP shown", "BusyLabel shown"}));
    net.release("LABNET");
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_FALSE(view.barVisible);
    EXPECT_FALSE(view.labelVisible);

    view.shows.clear();
    net.hold(FakeNetwork::kDomainList);
    dialog.FormShow();
    EXPECT_TRUE(view.shows.empty());
    EXPECT_FALSE(treeView.Enabled()); // only the tree looks busy
    net.release(FakeNetwork::kDomainList);
    ASSERT_TRUE(pumpUntilIdle());
    // After the second showing's listing ends, the bar stays hidden as well.
    EXPECT_FALSE(view.barVisible);
}

struct TickCase {
    int position;
    int next;
};

void PrintTo(const TickCase& c, std::ostream* out)
{
    *out << c.position << " -> " << c.next;
}

class TimerTick : public ComputerBrowserRulesTest, public testing::WithParamInterface<TickCase>
{
};

TEST_P(TimerTick, MovesTheBarOnAndWraps)
{
    // The position is set directly, so each case checks exactly one tick.
    view.bar.SetPosition(GetParam().position);
    dialog.TimerTimer();
    EXPECT_EQ(view.bar.Position(), GetParam().next);
}

// 99 wraps to 0, and 100 also goes to 0 rather than to 101.
INSTANTIATE_TEST_SUITE_P(Positions,
                         TimerTick,
                         testing::Values(TickCase {100, 0}, // 100 lasts only until the first tick
                                         TickCase {0, 1},
                                         TickCase {41, 42},
                                         TickCase {98, 99},
                                         TickCase {99, 0}));

} // namespace
