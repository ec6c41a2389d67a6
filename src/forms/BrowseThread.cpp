#include "forms/BrowseThread.h"

#include "forms/NetworkBrowserRules.h"

#include <utility>

namespace tollmere::forms {

std::shared_ptr<TBrowseThread::Attachment> TBrowseThread::Start(const std::shared_ptr<engine::Dispatcher>& dispatcher,
                                                                NetworkBrowserRules& Browser,
                                                                bool ListComputers,
                                                                std::string Domain,
                                                                TreeNode ParentNode,
                                                                NetworkEnumeration Enumeration)
{
    if (dispatcher == nullptr)
        throw engine::DispatcherClosed(); // no one would hear the results
    auto attachment = std::make_shared<Attachment>();
    attachment->FBrowser = &Browser;
    attachment->FParentNode = ParentNode;
    TBrowseThread* thread = engine::WorkerThread::create<TBrowseThread>(
        dispatcher, attachment, ListComputers, std::move(Domain), std::move(Enumeration));
    // A thread that cannot start takes its object with it.
    thread->Resume();
    return attachment;
}

TBrowseThread::TBrowseThread(std::shared_ptr<Attachment> attachment,
                             bool ListComputers,
                             std::string Domain,
                             NetworkEnumeration Enumeration)
    : m_attachment(std::move(attachment))
    , FListComputers(ListComputers)
    , FDomain(std::move(Domain))
    , FImageIndex(NetworkBrowserRules::kDomainImage)
    , m_enumeration(std::move(Enumeration))
{
    // No one ever waits for a browse thread, however its run ends.
    FreeOnTerminate = true;
}

TBrowseThread::~TBrowseThread() = default;

void TBrowseThread::Execute()
{
    try {
        if (!FListComputers) {
            FImageIndex = NetworkBrowserRules::kDomainImage;
            m_enumeration.domains(FNames);
        } else {
            FImageIndex = NetworkBrowserRules::kComputerImage;
            m_enumeration.computers(FDomain, FNames);
        }
    } catch (...) {
        FNames.clear(); // a failed listing yields no names
    }

    // Finished in every case: a tree left busy would take no input until the next browse.
    try {
        Synchronize([this] { SyncAddNodes(); });
    } catch (const engine::DispatcherClosed&) {
        return; // the tree or the program is gone
    } catch (...) {
        // The nodes added so far stay.
    }
    try {
        Synchronize([this] { SyncFinished(); });
    } catch (...) {
        // SyncFinished lets go of the tree before anything in it can throw.
    }
}

void TBrowseThread::SyncAddNodes()
{
    NetworkBrowserRules* tree = m_attachment->FBrowser;
    if (tree == nullptr)
        return;
    NetworkBrowserView& view = tree->m_view;
    const TreeNode parent = m_attachment->FParentNode;
    const bool multiSelect = tree->bMultiSelect();

    std::vector<NewTreeNode> nodes;
    nodes.reserve(FNames.size());
    for (const std::string& name : FNames) {
        NewTreeNode& node = nodes.emplace_back();
        node.Text = name;
        node.ImageIndex = FImageIndex;
        // A domain shows its expand button before anything is loaded below it.
        node.HasChildren = parent == TreeNode::None;
        node.StateIndex = parent != TreeNode::None && multiSelect ? NetworkBrowserRules::kUnticked
                                                                  : NetworkBrowserRules::kNoStateImage;
    }
    // One insertion: a domain of thousands of computers must not cost thousands of layouts.
    view.AddNodes(parent, nodes);
    if (parent == TreeNode::None)
        return;
    view.ExpandAll(parent);
    if (view.Children(parent).empty())
        view.SetHasChildren(parent, false);
    else if (multiSelect)
        view.SetStateIndex(parent, NetworkBrowserRules::kUnticked);
}

void TBrowseThread::SyncFinished()
{
    // Both references go before the tree hears of the end: an OnEnd handler may
    // browse again, and that new thread must stay attached.
    NetworkBrowserRules* tree = std::exchange(m_attachment->FBrowser, nullptr);
    if (tree == nullptr)
        return;
    tree->FBrowseThread = nullptr;
    tree->ShowIdleLook();
    tree->m_view.FireOnEnd();
}

void TBrowseThread::Attachment::Detach()
{
    NetworkBrowserRules* tree = std::exchange(FBrowser, nullptr);
    if (tree == nullptr)
        return;
    tree->ShowIdleLook();
    tree->m_view.FireOnEnd();
}

} // namespace tollmere::forms
