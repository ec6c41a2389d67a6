#include "forms/NetworkBrowserRules.h"

#include "forms/Keys.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

namespace tollmere::forms {

NetworkBrowserRules::NetworkBrowserRules(NetworkBrowserView& view, std::weak_ptr<engine::Dispatcher> dispatcher)
    : m_view(view)
    , m_dispatcher(std::move(dispatcher))
    , m_enumeration(networkEnumeration())
{
}

NetworkBrowserRules::~NetworkBrowserRules()
{
    if (FBrowseThread != nullptr)
        FBrowseThread->FBrowser = nullptr;
}

void NetworkBrowserRules::SetEnumeration(NetworkEnumeration enumeration)
{
    m_enumeration = std::move(enumeration);
}

void NetworkBrowserRules::Browse()
{
    StopBrowsing();
    m_view.RemoveAllNodes();
    FSelectedNodes.clear();
    ShowBusyLook();
    startThread(false, TreeNode::None);
}

void NetworkBrowserRules::BrowseDomain(TreeNode Node)
{
    if (Node == TreeNode::None)
        return;
    m_view.FireOnBegin();
    StopBrowsing();
    startThread(true, Node);
}

void NetworkBrowserRules::startThread(bool ListComputers, TreeNode ParentNode)
{
    try {
        FBrowseThread = TBrowseThread::Start(m_dispatcher.lock(),
                                             *this,
                                             ListComputers,
                                             ParentNode != TreeNode::None ? m_view.Text(ParentNode) : std::string(),
                                             ParentNode,
                                             m_enumeration);
    } catch (const std::exception&) {
        // No thread could be started: nothing is loading, so the tree must not
        // stay busy. A domain keeps its expand button and can be tried again.
        FBrowseThread = nullptr;
        ShowIdleLook();
        m_view.FireOnEnd();
    }
}

void NetworkBrowserRules::StopBrowsing()
{
    // Cleared first: an OnEnd handler that browses again attaches a new thread.
    const std::shared_ptr<TBrowseThread::Attachment> thread = std::exchange(FBrowseThread, nullptr);
    if (thread != nullptr)
        thread->Detach();
}

void NetworkBrowserRules::GetComputerName(int Index, std::string& Name) const
{
    if (Index >= 0 && Index < iComputerCount())
        Name = m_view.Text(FSelectedNodes[static_cast<std::size_t>(Index)]);
}

void NetworkBrowserRules::ShowBusyLook()
{
    m_view.SetCursor(TreeCursor::HourGlass);
    m_view.SetColour(SystemColour::ButtonFace);
    m_view.SetEnabled(false);
    m_view.SetFontColour(SystemColour::GrayText);
}

void NetworkBrowserRules::ShowIdleLook()
{
    m_view.SetCursor(TreeCursor::Arrow);
    m_view.SetColour(SystemColour::Window);
    m_view.SetEnabled(true);
    m_view.SetFontColour(SystemColour::WindowText);
}

// ---------------------------------------------------------------- handlers

void NetworkBrowserRules::TreeExpanding(TreeNode Node, bool& AllowExpansion)
{
    // Disabled while a thread is attached: the expansion that adding nodes
    // performs starts no second load. A domain that turned out empty has no
    // expand button, and expanding it from elsewhere does not load it again.
    if (!m_view.Enabled() || Node == TreeNode::None || Level(Node) != 0 || !m_view.Children(Node).empty()
        || !m_view.HasChildren(Node))
        return;
    ShowBusyLook();
    BrowseDomain(Node);
    AllowExpansion = true;
}

// The column is found by the selected node's level and X alone: a press in
// another row, which does not move the selection everywhere (a right click on
// Windows), still toggles the selected node. A press on no row at all (below
// the last node) points at nothing, so it toggles nothing.
bool NetworkBrowserRules::InCheckColumn(int X, int Y) const
{
    const TreeNode selected = m_view.Selected();
    if (selected == TreeNode::None || m_view.NodeAt(Y) == TreeNode::None)
        return false;
    const int t = m_view.Indent() * (Level(selected) + 1) - m_view.HorizontalOffset();
    return t <= X && X <= t + kImageSize;
}

void NetworkBrowserRules::TreeMouseDown(MouseButton /*Button*/, ShiftState /*Shift*/, int X, int Y)
{
    if (FbMultiSelect && InCheckColumn(X, Y))
        ToggleSelected();
}

// Two quick clicks on a box toggle it twice and leave the node as it was
// expanded; in the column of a node without a box a double click is an
// ordinary one, so a domain expands as usual.
bool NetworkBrowserRules::TreeDoubleClick(MouseButton Button, ShiftState Shift, int X, int Y)
{
    const TreeNode selected = m_view.Selected();
    if (!FbMultiSelect || selected == TreeNode::None || m_view.StateIndex(selected) == kNoStateImage
        || !InCheckColumn(X, Y))
        return false;
    TreeMouseDown(Button, Shift, X, Y);
    return true;
}

void NetworkBrowserRules::TreeKeyPress(char& Key)
{
    if (!FbMultiSelect || m_view.Selected() == TreeNode::None || Key != kSpace)
        return;
    ToggleSelected();
    Key = kNoKey;
}

void NetworkBrowserRules::TreeChange(TreeNode Node)
{
    if (FbMultiSelect || Node == TreeNode::None)
        return;
    FSelectedNodes.clear();
    if (Level(Node) > 0)
        FSelectedNodes.push_back(Node);
}

void NetworkBrowserRules::NodesRemoving(const std::vector<TreeNode>& Nodes)
{
    std::unordered_set<TreeNode> going;
    std::vector<TreeNode> pending(Nodes);
    while (!pending.empty()) {
        const TreeNode node = pending.back();
        pending.pop_back();
        if (node == TreeNode::None || !going.insert(node).second)
            continue;
        const std::vector<TreeNode> children = m_view.Children(node);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    std::erase_if(FSelectedNodes, [&](TreeNode node) { return going.contains(node); });
    // The nodes of a loading domain would go to a node that is no more.
    if (FBrowseThread != nullptr && going.contains(FBrowseThread->FParentNode))
        StopBrowsing();
}

void NetworkBrowserRules::ToggleSelected()
{
    const TreeNode S = m_view.Selected();
    if (S == TreeNode::None || m_view.StateIndex(S) == kNoStateImage)
        return;
    int state = kUnticked;
    if (m_view.StateIndex(S) == kUnticked) {
        AddComputerNode(S);
        state = kTicked;
    } else {
        RemoveComputerNode(S);
    }
    m_view.SetStateIndex(S, state);
    if (Level(S) != 0)
        return;
    // A domain's box acts on its loaded computers once; it does not follow them.
    for (const TreeNode child : m_view.Children(S)) {
        if (state == kTicked && m_view.StateIndex(child) == kUnticked)
            AddComputerNode(child);
        else if (state == kUnticked && m_view.StateIndex(child) == kTicked)
            RemoveComputerNode(child);
        m_view.SetStateIndex(child, state);
    }
}

void NetworkBrowserRules::AddComputerNode(TreeNode N)
{
    // Never twice: a node picked in single selection may be ticked later.
    if (Level(N) != 0 && std::find(FSelectedNodes.begin(), FSelectedNodes.end(), N) == FSelectedNodes.end())
        FSelectedNodes.push_back(N);
}

void NetworkBrowserRules::RemoveComputerNode(TreeNode N)
{
    if (Level(N) == 0)
        return;
    if (const auto found = std::find(FSelectedNodes.begin(), FSelectedNodes.end(), N); found != FSelectedNodes.end())
        FSelectedNodes.erase(found);
}

int NetworkBrowserRules::Level(TreeNode Node) const
{
    int level = 0;
    for (TreeNode up = m_view.Parent(Node); up != TreeNode::None; up = m_view.Parent(up))
        ++level;
    return level;
}

} // namespace tollmere::forms
