/*
 * Adapts a QTreeWidget to the toolkit-neutral network browser rules. The nested View implements
 * NetworkBrowserView by turning TreeNode handles into QTreeWidgetItem pointers and back, and
 * TNetworkBrowser hands Qt events (expansion, current-item changes, presses, double clicks, keys)
 * to NetworkBrowserRules after converting buttons, modifiers and text. The constructor builds the
 * delegate, dispatcher, view and rules in member order, because the rules are given the view and
 * the dispatcher. Row removals and model resets are reported to the rules while the items still
 * exist. The destructor disconnects those handlers, blocks signals, stops browsing and closes the
 * dispatcher.
 */
#include "qt/NetworkBrowser.h"

#include "qt/LabelSelectionStyle.h"
#include "qt/NetworkNodeDelegate.h"
#include "qt/QtDispatcher.h"
#include "qt/SystemColors.h"
#include "qt/TreeLines.h"

#include "forms/Keys.h"
#include "forms/NetworkBrowserView.h"

#include <QApplication>
#include <QByteArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <cstdint>
#include <utility>

using tollmere::forms::MouseButton;
using tollmere::forms::NewTreeNode;
using tollmere::forms::ShiftState;
using tollmere::forms::SystemColour;
using tollmere::forms::TreeCursor;
using tollmere::forms::TreeNode;

namespace {

// A TreeNode is the item's address held as an integer, so toItem gives back the same pointer and a
// null item maps to zero.
TreeNode toNode(const QTreeWidgetItem* item)
{
    return static_cast<TreeNode>(reinterpret_cast<std::uintptr_t>(item));
}

QTreeWidgetItem* toItem(TreeNode node)
{
    return reinterpret_cast<QTreeWidgetItem*>(static_cast<std::uintptr_t>(node));
}

// Both directions use the local 8-bit encoding and pass explicit sizes, so an embedded zero byte
// does not cut the text short.
QString fromAnsi(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toAnsi(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Any button other than right or middle, including extra buttons, is reported as Left.
MouseButton toButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}

// Builds the flag set one bit at a time: Shift+Ctrl gives Shift|Ctrl, and Meta is dropped.
ShiftState toShift(Qt::KeyboardModifiers modifiers)
{
    unsigned shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= static_cast<unsigned>(ShiftState::Shift);
    if (modifiers & Qt::AltModifier)
        shift |= static_cast<unsigned>(ShiftState::Alt);
    if (modifiers & Qt::ControlModifier)
        shift |= static_cast<unsigned>(ShiftState::Ctrl);
    return static_cast<ShiftState>(shift);
}

// Copies the palette, changes one role and sets it back, so other roles keep their colours.
void setRoleColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour); // every colour group: the busy tree is disabled
    widget->setPalette(palette);
}

} // namespace

// ---------------------------------------------------------------- the view

class TNetworkBrowser::View final : public tollmere::forms::NetworkBrowserView
{
public:
    explicit View(TNetworkBrowser& tree)
        : m_tree(tree)
    {
    }

    // Each item is editable in place, keeps its image and state indexes in item data, and shows an
    // expand arrow when HasChildren is set even though it has no children yet, so a domain can be
    // expanded to load them.
    void AddNodes(TreeNode Parent, const std::vector<NewTreeNode>& Nodes) override
    {
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(Nodes.size()));
        for (const NewTreeNode& node : Nodes) {
            // The items are owned by the tree once they are added below.
            auto* item = new QTreeWidgetItem(QStringList {fromAnsi(node.Text)});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, kNodeImageRole, node.ImageIndex);
            TNetworkBrowser::SetStateIndex(item, node.StateIndex);
            if (node.HasChildren)
                item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            items.append(item);
        }
        // One call however many: each insertion would cost the view a layout.
        if (Parent == TreeNode::None)
            m_tree.addTopLevelItems(items);
        else
            toItem(Parent)->addChildren(items);
    }

    void RemoveAllNodes() override { m_tree.clear(); }

    std::string Text(TreeNode Node) const override { return toAnsi(toItem(Node)->text(0)); }
    TreeNode Parent(TreeNode Node) const override { return toNode(toItem(Node)->parent()); }

    // None stands for the invisible root, whose children are the top-level items; otherwise the
    // item's own children are listed in display order.
    std::vector<TreeNode> Children(TreeNode Node) const override
    {
        std::vector<TreeNode> children;
        if (Node == TreeNode::None) {
            children.reserve(static_cast<std::size_t>(m_tree.topLevelItemCount()));
            for (int i = 0; i < m_tree.topLevelItemCount(); ++i)
                children.push_back(toNode(m_tree.topLevelItem(i)));
            return children;
        }
        const QTreeWidgetItem* item = toItem(Node);
        children.reserve(static_cast<std::size_t>(item->childCount()));
        for (int i = 0; i < item->childCount(); ++i)
            children.push_back(toNode(item->child(i)));
        return children;
    }

    int StateIndex(TreeNode Node) const override { return TNetworkBrowser::StateIndex(toItem(Node)); }
    void SetStateIndex(TreeNode Node, int Index) override { TNetworkBrowser::SetStateIndex(toItem(Node), Index); }
    bool HasChildren(TreeNode Node) const override { return TNetworkBrowser::HasChildren(toItem(Node)); }

    void SetHasChildren(TreeNode Node, bool HasChildren) override
    {
        toItem(Node)->setChildIndicatorPolicy(HasChildren ? QTreeWidgetItem::ShowIndicator
                                                          : QTreeWidgetItem::DontShowIndicator);
    }

    void ExpandAll(TreeNode Node) override { m_tree.expandRecursively(m_tree.indexFromItem(toItem(Node))); }
    TreeNode Selected() const override { return toNode(m_tree.currentItem()); }
    // Looks at x 0, so only the vertical position picks the row; a position below the last row
    // gives a null node.
    TreeNode NodeAt(int Y) const override { return toNode(m_tree.itemAt(0, Y)); }
    int Indent() const override { return m_tree.indentation(); }
    int HorizontalOffset() const override { return m_tree.horizontalOffset(); }

    void SetCursor(TreeCursor Cursor) override
    {
        m_tree.setCursor(Cursor == TreeCursor::HourGlass ? Qt::WaitCursor : Qt::ArrowCursor);
    }

    void SetColour(SystemColour Colour) override { setRoleColour(&m_tree, QPalette::Base, systemColor(Colour)); }

    // Disabling an already disabled tree skips this branch, sets it disabled again and returns
    // without touching the remembered focus.
    void SetEnabled(bool Enabled) override
    {
        if (!Enabled && m_tree.isEnabled()) {
            // Read before disabling, since a disabled tree loses focus.
            m_tree.m_hadFocus = m_tree.hasFocus();
            m_tree.setEnabled(false);
            // Read after disabling, so it names the widget Qt moved focus to.
            m_tree.m_focusMovedTo = m_tree.m_hadFocus ? QApplication::focusWidget() : nullptr;
            return;
        }
        m_tree.setEnabled(Enabled);
        if (!Enabled)
            return;
        // Example: focus went to a button when the tree was disabled; if that button still has it,
        // the tree takes focus back, but if the user clicked elsewhere meanwhile, focus stays
        // there. Both pieces of state are cleared either way.
        if (m_tree.m_hadFocus && QApplication::focusWidget() == m_tree.m_focusMovedTo)
            m_tree.setFocus();
        m_tree.m_hadFocus = false;
        m_tree.m_focusMovedTo = nullptr;
    }

    bool Enabled() const override { return m_tree.isEnabled(); }
    void SetFontColour(SystemColour Colour) override { setRoleColour(&m_tree, QPalette::Text, systemColor(Colour)); }
    void FireOnBegin() override { emit m_tree.OnBegin(&m_tree); }
    void FireOnEnd() override { emit m_tree.OnEnd(&m_tree); }

private:
    TNetworkBrowser& m_tree;
};

// ---------------------------------------------------------------- TNetworkBrowser

TNetworkBrowser::TNetworkBrowser(QWidget* parent)
    : QTreeWidget(parent)
    , m_delegate(new NetworkNodeDelegate(this))
    , m_dispatcher(QtDispatcher::create(this))
    , m_view(std::make_unique<View>(*this))
    , m_rules(*m_view, m_dispatcher)
{
    // One unnamed column holds the label; sorting stays off so nodes keep the order the rules add
    // them in.
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Labels are edited in place: a click on the selected label, or F2.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(m_delegate);
    setIconSize(QSize(kImageSize, kImageSize));
    // A child of the tree created after its viewport and scroll bars: it goes after them.
    auto* style = new LabelSelectionStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);

    // Kept so the destructor can disconnect exactly these connections.
    m_handlers = {
        connect(this, &QTreeWidget::itemExpanded, this, &TNetworkBrowser::TreeExpanding),
        connect(this,
                &QTreeWidget::currentItemChanged,
                this,
                [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeChange(current); }),
        // Nodes removed by anyone: the selection and a loading domain must not
        // keep them.
        connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &TNetworkBrowser::forgetNodes),
        connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, &TNetworkBrowser::forgetAllNodes),
    };
}

TNetworkBrowser::~TNetworkBrowser()
{
    // The rules are destroyed before the QTreeWidget base deletes its items, and that deletion
    // would otherwise call forgetNodes on rules that are already gone.
    for (const auto& handler : m_handlers)
        disconnect(handler);
    // Whoever listens may be half destroyed already (the tree's own window).
    blockSignals(true);
    // Stops the rules' browse while the tree is still whole; signals are blocked, so no OnEnd
    // reaches half-destroyed listeners. The dispatcher is closed afterwards, since browse threads
    // may still hold it.
    m_rules.StopBrowsing();
    m_dispatcher->close();
}

// The delegate paints the images, so the viewport is redrawn to show the new list.
void TNetworkBrowser::SetImages(const QList<QPixmap>& images)
{
    m_delegate->SetImages(images);
    viewport()->update();
}

const QList<QPixmap>& TNetworkBrowser::Images() const
{
    return m_delegate->Images();
}

// Null items and items of another tree are ignored, so the rules only ever get handles to this
// tree's nodes.
void TNetworkBrowser::BrowseDomain(QTreeWidgetItem* Node)
{
    if (Node != nullptr && Node->treeWidget() == this)
        m_rules.BrowseDomain(toNode(Node));
}

// The bounds check keeps out-of-range indices from reaching the rules.
void TNetworkBrowser::GetComputerName(int Index, QString& Name) const
{
    if (Index < 0 || Index >= iComputerCount())
        return; // Name is left alone
    std::string text;
    m_rules.GetComputerName(Index, text);
    Name = fromAnsi(text);
}

// Gives -1 for an item that has no image index set.
int TNetworkBrowser::ImageIndex(const QTreeWidgetItem* Node)
{
    const QVariant index = Node->data(0, kNodeImageRole);
    return index.isValid() ? index.toInt() : -1;
}

int TNetworkBrowser::StateIndex(const QTreeWidgetItem* Node)
{
    const QVariant index = Node->data(0, kNodeStateImageRole);
    return index.isValid() ? index.toInt() : kNoStateImage;
}

void TNetworkBrowser::SetStateIndex(QTreeWidgetItem* Node, int Index)
{
    Node->setData(0, kNodeStateImageRole, Index);
}

// A domain not yet expanded has no children but shows its arrow, so it counts as having children.
bool TNetworkBrowser::HasChildren(const QTreeWidgetItem* Node)
{
    return Node->childCount() > 0 || Node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

// Counts ancestors: a top-level domain is 0, a computer below it is 1.
int TNetworkBrowser::Level(const QTreeWidgetItem* Node)
{
    int level = 0;
    for (const QTreeWidgetItem* up = Node->parent(); up != nullptr; up = up->parent())
        ++level;
    return level;
}

// ---------------------------------------------------------------- handlers

// Qt reports an expansion once it has happened; the rules always allow it.
void TNetworkBrowser::TreeExpanding(QTreeWidgetItem* Node)
{
    // allow is only there to fit the rules' signature; its result is ignored because Qt has
    // already expanded the node.
    bool allow = true;
    m_rules.TreeExpanding(toNode(Node), allow);
}

// X and Y are viewport positions, as the mouse handlers below pass them.
void TNetworkBrowser::TreeMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    m_rules.TreeMouseDown(toButton(Button), toShift(Shift), X, Y);
}

void TNetworkBrowser::TreeChange(QTreeWidgetItem* Node)
{
    m_rules.TreeChange(toNode(Node));
}

void TNetworkBrowser::AddComputerNode(QTreeWidgetItem* N)
{
    m_rules.AddComputerNode(toNode(N));
}

void TNetworkBrowser::RemoveComputerNode(QTreeWidgetItem* N)
{
    m_rules.RemoveComputerNode(toNode(N));
}

void TNetworkBrowser::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event); // selects the node under the mouse first
    if (QTreeWidgetItem* selected = Selected(); selected != nullptr && !selected->isSelected())
        selected->setSelected(true); // a Ctrl+click does not leave the tree without a selection
    const QPoint position = event->position().toPoint();
    TreeMouseDown(event->button(), event->modifiers(), position.x(), position.y());
}

// Qt delivers the second press of a double click as a double click.
void TNetworkBrowser::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // When the rules take the double click, the base handler is skipped, so Qt does not also
    // expand, collapse or edit the node.
    if (m_rules.TreeDoubleClick(toButton(event->button()), toShift(event->modifiers()), position.x(), position.y())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TNetworkBrowser::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only a single ASCII character goes to the rules; keys with no text, such as arrows or F2,
    // and non-ASCII text go straight to Qt. If the rules set Key to kNoKey the key is consumed;
    // any other value lets Qt handle the original event unchanged.
    if (text.size() == 1 && text.at(0).unicode() < 0x80) {
        char Key = static_cast<char>(text.at(0).unicode());
        TreeKeyPress(Key);
        if (Key == tollmere::forms::kNoKey) {
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// A click on the selected label edits it; a click on its check box or image
// does not.
bool TNetworkBrowser::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Example: the row starts at x 20 and the delegate puts the label 36 further on, so a press at
    // x 30 falls on the check box or image and starts no edit.
    if (trigger == SelectedClicked && event != nullptr
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const int label = visualRect(index).left() + m_delegate->labelOffset(index);
        if (static_cast<QMouseEvent*>(event)->position().x() < label)
            return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

// Qt's own styles draw no lines between the nodes; the tree has them.
void TNetworkBrowser::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    drawTreeLines(*painter, *this, rect, index);
}

// Collects the rows first to last under parent while they still exist, so the rules can drop any
// handle to them before the items are deleted.
void TNetworkBrowser::forgetNodes(const QModelIndex& parent, int first, int last)
{
    std::vector<TreeNode> going;
    const QTreeWidgetItem* up = itemFromIndex(parent);
    for (int row = first; row <= last; ++row) {
        // An invalid parent index gives no item, so the rows are top-level items.
        if (const QTreeWidgetItem* node = up != nullptr ? up->child(row) : topLevelItem(row))
            going.push_back(toNode(node));
    }
    m_rules.NodesRemoving(going);
}

void TNetworkBrowser::forgetAllNodes()
{
    // A reset removes every node, so all top-level nodes are reported; their children go with
    // them.
    m_rules.NodesRemoving(m_view->Children(TreeNode::None));
}
