#pragma once

#include "forms/BrowseThread.h"
#include "forms/NetworkBrowserView.h"
#include "forms/NetworkEnumeration.h"

#include "engine/Dispatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace tollmere::forms {

// The network tree's behaviour: two levels, domains and workgroups at the top
// and their computers below, filled in the background: the top level by
// Browse, a domain's computers when it is first expanded. One computer is
// picked by selecting it, or (bMultiSelect) several by ticking their check
// boxes. While a browse thread is attached the tree looks busy and takes no
// input.
class NetworkBrowserRules final
{
public:
    // The image list, for images and state images: 0 a monitor with a globe,
    // 1 a monitor, 2 a ticked and 3 an empty check box; a state image n of 1
    // or more shows image n, -1 none.
    static constexpr int kComputerImage = 0;
    static constexpr int kDomainImage = 1;
    static constexpr int kTicked = 2;
    static constexpr int kUnticked = 3;
    static constexpr int kNoStateImage = -1;
    // Every image is this wide and high, the check box column too.
    static constexpr int kImageSize = 16;

    // Browse threads reach the main thread through dispatcher; the front end
    // keeps it, and threads hold it for as long as they run.
    NetworkBrowserRules(NetworkBrowserView& view, std::weak_ptr<engine::Dispatcher> dispatcher);
    // A thread still attached stops listening; the view hears nothing of it.
    ~NetworkBrowserRules();

    NetworkBrowserRules(const NetworkBrowserRules&) = delete;
    NetworkBrowserRules& operator=(const NetworkBrowserRules&) = delete;

    bool bMultiSelect() const { return FbMultiSelect; }
    // Only stores the value: nodes keep the check boxes they were added with.
    void SetbMultiSelect(bool value) { FbMultiSelect = value; }
    int iComputerCount() const { return static_cast<int>(FSelectedNodes.size()); }

    // Later enumerations use `enumeration`; a running one keeps its own.
    void SetEnumeration(NetworkEnumeration enumeration);
    // Whether a browse thread currently feeds the tree.
    bool isBrowsing() const { return FBrowseThread != nullptr; }

    // Starts again from the domain list: stops a running enumeration, removes
    // every node and the selection.
    void Browse();
    // Loads the computers of a top-level node.
    void BrowseDomain(TreeNode Node);
    void StopBrowsing();
    // The current text of the Index-th picked computer; Name is left alone
    // when there is none.
    void GetComputerName(int Index, std::string& Name) const;
    void ShowBusyLook();
    void ShowIdleLook();

    // Handlers of the tree's own events.
    void TreeExpanding(TreeNode Node, bool& AllowExpansion);
    void TreeMouseDown(MouseButton Button, ShiftState Shift, int X, int Y);
    // The second press of a double click. True when it went to a check box:
    // the front end must then not also expand or collapse the node.
    bool TreeDoubleClick(MouseButton Button, ShiftState Shift, int X, int Y);
    void TreeKeyPress(char& Key);
    void TreeChange(TreeNode Node);
    // Nodes the front end is about to remove, each with everything below it,
    // whoever removes them; the view still holds them.
    void NodesRemoving(const std::vector<TreeNode>& Nodes);

    void ToggleSelected();
    void AddComputerNode(TreeNode N);
    void RemoveComputerNode(TreeNode N);

    // 0 for a domain, 1 for a computer.
    int Level(TreeNode Node) const;

private:
    friend class TBrowseThread;
    friend class TBrowseThread::Attachment;

    void startThread(bool ListComputers, TreeNode ParentNode);
    // Whether a press at X, Y falls in the selected node's check box column.
    bool InCheckColumn(int X, int Y) const;

    NetworkBrowserView& m_view;
    std::weak_ptr<engine::Dispatcher> m_dispatcher;
    NetworkEnumeration m_enumeration;

    std::shared_ptr<TBrowseThread::Attachment> FBrowseThread;
    bool FbMultiSelect = false;
    std::vector<TreeNode> FSelectedNodes;
};

} // namespace tollmere::forms
