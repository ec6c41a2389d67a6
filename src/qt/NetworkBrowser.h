#pragma once

#include "engine/WorkerThread.h"

#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QtDispatcher;
class TBrowseThread;

// Where the tree's names come from: the domains and workgroups the workstation
// sees, and the computers of one domain, each an ordered list of 8-bit names in
// the system's code page. Called on browse threads, several at once; the
// result only tells whether the listing worked, and the tree ignores it.
struct NetworkEnumeration {
    std::function<bool(std::vector<std::string>& List)> domains;
    std::function<bool(const std::string& Domain, std::vector<std::string>& List)> computers;
};

// The network's own names (EnumDomains, EnumComputers); both list nothing in a
// build without the network enumeration.
NetworkEnumeration networkEnumeration();

// A tree of the network in two levels, domains and workgroups at the top and
// their computers below, filled in the background: the top level by Browse, a
// domain's computers when it is first expanded. One computer is picked by
// selecting it, or (bMultiSelect) several by ticking their check boxes.
//
// Each node carries an image and a state image, indexes into the tree's image
// list (see the constants); a state image of 1 or more is drawn in front of
// the image, and -1 draws none. While a browse thread is attached the tree
// looks busy and takes no input.
class TNetworkBrowser : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(bool bMultiSelect READ bMultiSelect WRITE SetbMultiSelect)
    Q_PROPERTY(int iComputerCount READ iComputerCount)

public:
    // The image list: 0 a monitor with a globe, 1 a monitor, 2 a ticked and 3
    // an empty check box.
    static constexpr int kComputerImage = 0;
    static constexpr int kDomainImage = 1;
    static constexpr int kTicked = 2;
    static constexpr int kUnticked = 3;
    static constexpr int kNoStateImage = -1;
    static constexpr int kImageSize = 16;

    explicit TNetworkBrowser(QWidget* parent = nullptr);
    ~TNetworkBrowser() override; // detaches a running enumeration without events

    bool bMultiSelect() const { return FbMultiSelect; }
    // Only stores the value: nodes keep the check boxes they were added with.
    void SetbMultiSelect(bool value) { FbMultiSelect = value; }
    int iComputerCount() const { return static_cast<int>(FSelectedNodes.size()); }

    // Starts again from the domain list: stops a running enumeration, removes
    // every node and the selection.
    void Browse();
    // Loads the computers of a top-level node.
    void BrowseDomain(QTreeWidgetItem* Node);
    void StopBrowsing();
    // The current text of the Index-th picked computer; Name is left alone when
    // there is none.
    void GetComputerName(int Index, QString& Name) const;
    void ShowBusyLook();
    void ShowIdleLook();

    // The image list for images and state images (16 x 16 each).
    void SetImages(const QList<QPixmap>& images);
    const QList<QPixmap>& Images() const { return m_images; }

    // Later enumerations use `enumeration`; a running one keeps its own.
    void SetEnumeration(NetworkEnumeration enumeration);

    // How browse threads reach this tree; they may hold it after the tree is gone.
    const std::shared_ptr<QtDispatcher>& dispatcher() const { return m_dispatcher; }

    // Whether a browse thread currently feeds the tree.
    bool isBrowsing() const { return FBrowseThread != nullptr; }

    static int ImageIndex(const QTreeWidgetItem* Node);
    static int StateIndex(const QTreeWidgetItem* Node);
    static void SetStateIndex(QTreeWidgetItem* Node, int Index);
    // Shows an expand button, whether or not children are loaded.
    static bool HasChildren(const QTreeWidgetItem* Node);
    static int Level(const QTreeWidgetItem* Node);
    // The selected node: the current one, as the tree's focus shows it.
    QTreeWidgetItem* Selected() const { return currentItem(); }

    // Handlers, bound in the constructor.
    void TreeExpanding(QTreeWidgetItem* Node);
    void TreeMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void TreeKeyPress(char& Key);
    void TreeChange(QTreeWidgetItem* Node);

    void ToggleSelected();
    void AddComputerNode(QTreeWidgetItem* N);
    void RemoveComputerNode(QTreeWidgetItem* N);

signals:
    // The computers of a domain start loading.
    void OnBegin(TNetworkBrowser* Sender);
    // An enumeration ended or was stopped.
    void OnEnd(TNetworkBrowser* Sender);

protected:
    using QTreeWidget::edit;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class TBrowseThread;

    void startThread(bool ListComputers, QTreeWidgetItem* ParentNode);
    void forgetNodes(const QModelIndex& parent, int first, int last);
    void forgetAllNodes();
    bool inCheckColumn(const QTreeWidgetItem* node, const QPoint& position) const;

    TBrowseThread* FBrowseThread = nullptr;
    bool FbMultiSelect = false;
    QList<QTreeWidgetItem*> FSelectedNodes;

    QList<QPixmap> m_images;
    NetworkEnumeration m_enumeration;
    std::shared_ptr<QtDispatcher> m_dispatcher;
    std::vector<QMetaObject::Connection> m_handlers;
    // Disabling a focused tree moves its focus on; it comes back when the
    // tree is idle again, unless the user has moved it meanwhile.
    bool m_hadFocus = false;
    QPointer<QWidget> m_focusMovedTo;
};

// One enumeration for a tree: the domain list, or the computers of one domain.
// Reports through the tree's dispatcher; once detached (FBrowser cleared) its
// callbacks do nothing, so a stopped enumeration never adds nodes. Releases
// itself when its run ends.
class TBrowseThread final : public tollmere::engine::WorkerThread {
public:
    TBrowseThread(TNetworkBrowser* Browser, bool ListComputers, std::string Domain, QTreeWidgetItem* ParentNode,
                  NetworkEnumeration Enumeration);
    ~TBrowseThread() override;

    // GUI thread: the tree stops listening, looks idle and hears OnEnd.
    void Detach();

protected:
    void Execute() override;

private:
    friend class TNetworkBrowser;

    void SyncAddNodes();
    void SyncFinished();

    // Read and written on the GUI thread only.
    TNetworkBrowser* FBrowser;
    std::vector<std::string> FNames;
    bool FListComputers;
    std::string FDomain;
    QTreeWidgetItem* FParentNode;
    int FImageIndex = TNetworkBrowser::kDomainImage;
    NetworkEnumeration m_enumeration;
};
