#pragma once

#include "forms/NetworkBrowserView.h"
#include "forms/NetworkEnumeration.h"

#include "engine/Dispatcher.h"
#include "engine/WorkerThread.h"

#include <memory>
#include <string>
#include <vector>

namespace tollmere::forms {

class NetworkBrowserRules;

// One enumeration for a tree: the domain list, or the computers of one domain.
// Reports through the dispatcher it is started with; once detached (FBrowser
// cleared) its callbacks do nothing, so a stopped enumeration never adds
// nodes. Releases itself when its run ends.
class TBrowseThread final : public engine::WorkerThread
{
public:
    // What a tree and the thread it feeds share, on the main thread only. Once
    // resumed the thread object belongs to its own run and may be released at
    // any moment (a closed dispatcher ends the run without a callback), so the
    // tree reaches the thread through this part alone, which both keep.
    class Attachment
    {
    public:
        // Main thread: the tree stops listening, looks idle and hears OnEnd.
        void Detach();

        NetworkBrowserRules* FBrowser = nullptr; // nothing once detached or finished
        TreeNode FParentNode = TreeNode::None;
    };

    // Creates the thread suspended, attached to Browser, and resumes it. Throws
    // when no thread can be started (nothing is attached then), also when the
    // dispatcher is gone.
    static std::shared_ptr<Attachment> Start(const std::shared_ptr<engine::Dispatcher>& dispatcher,
                                             NetworkBrowserRules& Browser,
                                             bool ListComputers,
                                             std::string Domain,
                                             TreeNode ParentNode,
                                             NetworkEnumeration Enumeration);

    ~TBrowseThread() override;

protected:
    void Execute() override;

private:
    TBrowseThread(std::shared_ptr<Attachment> attachment,
                  bool ListComputers,
                  std::string Domain,
                  NetworkEnumeration Enumeration);
    friend class engine::WorkerThread; // create<T>

    void SyncAddNodes();
    void SyncFinished();

    std::shared_ptr<Attachment> m_attachment;
    // Filled by the thread body before the callbacks read them.
    std::vector<std::string> FNames;
    bool FListComputers;
    std::string FDomain;
    int FImageIndex;
    NetworkEnumeration m_enumeration;
};

} // namespace tollmere::forms
