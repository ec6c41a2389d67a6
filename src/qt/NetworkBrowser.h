#pragma once

#include "forms/NetworkBrowserRules.h"
#include "forms/NetworkEnumeration.h"

#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class NetworkNodeDelegate;
class QKeyEvent;
class QMouseEvent;
class QtDispatcher;

// A tree of the network in two levels, domains and workgroups at the top and
// their computers below, filled in the background: the top level by Browse, a
// domain's computers when it is first expanded. One computer is picked by
// selecting it, or (bMultiSelect) several by ticking their check boxes.
//
// What the tree does lives in its rules (NetworkBrowserRules); this widget
// keeps the nodes, draws them, finds what a press hits and hands its events
// to the rules. Each node carries an image and a state image, indexes into
// the tree's image list (see the constants); a state image of 1 or more is
// drawn in front of the image, and -1 draws none.
class TNetworkBrowser : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(bool bMultiSelect READ bMultiSelect WRITE SetbMultiSelect)
    Q_PROPERTY(int iComputerCount READ iComputerCount)

public:
    // The image list: 0 a monitor with a globe, 1 a monitor, 2 a ticked and 3
    // an empty check box.
    static constexpr int kComputerImage = tollmere::forms::NetworkBrowserRules::kComputerImage;
    static constexpr int kDomainImage = tollmere::forms::NetworkBrowserRules::kDomainImage;
    static constexpr int kTicked = tollmere::forms::NetworkBrowserRules::kTicked;
    static constexpr int kUnticked = tollmere::forms::NetworkBrowserRules::kUnticked;
    static constexpr int kNoStateImage = tollmere::forms::NetworkBrowserRules::kNoStateImage;
    static constexpr int kImageSize = tollmere::forms::NetworkBrowserRules::kImageSize;

    explicit TNetworkBrowser(QWidget* parent = nullptr);
    ~TNetworkBrowser() override; // detaches a running enumeration without events

    // What the tree does.
    tollmere::forms::NetworkBrowserRules& Rules() { return m_rules; }

    bool bMultiSelect() const { return m_rules.bMultiSelect(); }
    // Only stores the value: nodes keep the check boxes they were added with.
    void SetbMultiSelect(bool value) { m_rules.SetbMultiSelect(value); }
    int iComputerCount() const { return m_rules.iComputerCount(); }

    void Browse() { m_rules.Browse(); }
    void BrowseDomain(QTreeWidgetItem* Node);
    void StopBrowsing() { m_rules.StopBrowsing(); }
    // The current text of the Index-th picked computer; Name is left alone when
    // there is none.
    void GetComputerName(int Index, QString& Name) const;
    void ShowBusyLook() { m_rules.ShowBusyLook(); }
    void ShowIdleLook() { m_rules.ShowIdleLook(); }

    // The image list for images and state images (16 x 16 each).
    void SetImages(const QList<QPixmap>& images);
    const QList<QPixmap>& Images() const;

    // Later enumerations use `enumeration`; a running one keeps its own.
    void SetEnumeration(tollmere::forms::NetworkEnumeration enumeration)
    {
        m_rules.SetEnumeration(std::move(enumeration));
    }

    // How browse threads reach this tree; they may hold it after the tree is gone.
    const std::shared_ptr<QtDispatcher>& dispatcher() const { return m_dispatcher; }

    // Whether a browse thread currently feeds the tree.
    bool isBrowsing() const { return m_rules.isBrowsing(); }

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
    void TreeKeyPress(char& Key) { m_rules.TreeKeyPress(Key); }
    void TreeChange(QTreeWidgetItem* Node);

    void ToggleSelected() { m_rules.ToggleSelected(); }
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
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    // The tree as its rules see it.
    class View;

    void forgetNodes(const QModelIndex& parent, int first, int last);
    void forgetAllNodes();

    NetworkNodeDelegate* m_delegate;
    std::shared_ptr<QtDispatcher> m_dispatcher;
    std::unique_ptr<View> m_view;
    tollmere::forms::NetworkBrowserRules m_rules;
    std::vector<QMetaObject::Connection> m_handlers;
    // Disabling a focused tree moves its focus on; it comes back when the
    // tree is idle again, unless the user has moved it meanwhile.
    bool m_hadFocus = false;
    QPointer<QWidget> m_focusMovedTo;
};
