#include "NetworkBrowser.h"

#include "QtDispatcher.h"

#ifdef TOLLMERE_HAVE_NETAPI
#include "netbrowse/NetAPI.h"
#endif

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Where a node keeps its image and state image.
constexpr int kImageRole = Qt::UserRole;
constexpr int kStateImageRole = Qt::UserRole + 1;

QString fromAnsi(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toAnsi(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The system colours of the two looks: on Windows the application palette
// carries GetSysColor's values.
QColor systemColour(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(group, role);
}

void setRoleColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour); // every colour group: the busy tree is disabled
    widget->setPalette(palette);
}

// Draws a node's state image in front of its image and label, as the
// platform's tree does, and keeps the label editor beside them.
class NodeDelegate final : public QStyledItemDelegate {
public:
    explicit NodeDelegate(TNetworkBrowser* tree)
        : QStyledItemDelegate(tree)
        , m_tree(tree)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QPixmap state = stateImage(index);
        if (state.isNull()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect box = stateRect(option.rect);
        painter->drawPixmap(box.topLeft(), state);
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(box.right() + 1);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!stateImage(index).isNull()) {
            size.rwidth() += TNetworkBrowser::kImageSize;
            size.setHeight(std::max(size.height(), TNetworkBrowser::kImageSize));
        }
        return size;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        QStyleOptionViewItem rest(option);
        if (!stateImage(index).isNull())
            rest.rect.setLeft(option.rect.left() + TNetworkBrowser::kImageSize);
        QStyledItemDelegate::updateEditorGeometry(editor, rest, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QPixmap image = listImage(index.data(kImageRole));
        if (image.isNull())
            return;
        option->icon = QIcon(image);
        option->decorationSize = image.size();
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    static QRect stateRect(const QRect& row)
    {
        const int size = TNetworkBrowser::kImageSize;
        return QRect(row.left(), row.top() + (row.height() - size) / 2, size, size);
    }

    QPixmap listImage(const QVariant& index) const
    {
        bool ok = false;
        const int i = index.toInt(&ok);
        const QList<QPixmap>& images = m_tree->Images();
        return ok && i >= 0 && i < images.size() ? images.at(i) : QPixmap();
    }

    // A state image n of 1 or more shows image n of the list.
    QPixmap stateImage(const QModelIndex& index) const
    {
        const QVariant state = index.data(kStateImageRole);
        return state.isValid() && state.toInt() >= 1 ? listImage(state) : QPixmap();
    }

    TNetworkBrowser* m_tree;
};

// Highlights only a selected node's label, as the platform's tree does, not
// its row up to the left edge.
class LabelSelectionStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

NetworkEnumeration networkEnumeration()
{
#ifdef TOLLMERE_HAVE_NETAPI
    return {
        [](std::vector<std::string>& List) { return tollmere::netbrowse::EnumDomains(List); },
        [](const std::string& Domain, std::vector<std::string>& List) {
            return tollmere::netbrowse::EnumComputers(Domain, List);
        },
    };
#else
    return {
        [](std::vector<std::string>& List) {
            List.clear();
            return false;
        },
        [](const std::string& /*Domain*/, std::vector<std::string>& List) {
            List.clear();
            return false;
        },
    };
#endif
}

// ---------------------------------------------------------------- TNetworkBrowser

TNetworkBrowser::TNetworkBrowser(QWidget* parent)
    : QTreeWidget(parent)
    , m_enumeration(networkEnumeration())
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Labels are edited in place: a click on the selected label, or F2.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new NodeDelegate(this));
    setIconSize(QSize(kImageSize, kImageSize));
    // A child of the tree created after its viewport and scroll bars: it goes after them.
    auto* style = new LabelSelectionStyle(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);

    m_dispatcher = QtDispatcher::create(this);

    m_handlers = {
        connect(this, &QTreeWidget::itemExpanded, this, &TNetworkBrowser::TreeExpanding),
        connect(this, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeChange(current); }),
        // Nodes removed by anyone: the selection and a loading domain must not
        // keep them.
        connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &TNetworkBrowser::forgetNodes),
        connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, &TNetworkBrowser::forgetAllNodes),
    };
}

TNetworkBrowser::~TNetworkBrowser()
{
    for (const auto& handler : m_handlers)
        disconnect(handler);
    // Whoever listens may be half destroyed already (the tree's own window).
    blockSignals(true);
    StopBrowsing();
    FSelectedNodes.clear();
    m_dispatcher->close();
}

void TNetworkBrowser::SetImages(const QList<QPixmap>& images)
{
    m_images = images;
    viewport()->update();
}

void TNetworkBrowser::SetEnumeration(NetworkEnumeration enumeration)
{
    m_enumeration = std::move(enumeration);
}

int TNetworkBrowser::ImageIndex(const QTreeWidgetItem* Node)
{
    const QVariant index = Node->data(0, kImageRole);
    return index.isValid() ? index.toInt() : -1;
}

int TNetworkBrowser::StateIndex(const QTreeWidgetItem* Node)
{
    const QVariant index = Node->data(0, kStateImageRole);
    return index.isValid() ? index.toInt() : kNoStateImage;
}

void TNetworkBrowser::SetStateIndex(QTreeWidgetItem* Node, int Index)
{
    Node->setData(0, kStateImageRole, Index);
}

bool TNetworkBrowser::HasChildren(const QTreeWidgetItem* Node)
{
    return Node->childCount() > 0 || Node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

int TNetworkBrowser::Level(const QTreeWidgetItem* Node)
{
    int level = 0;
    for (const QTreeWidgetItem* up = Node->parent(); up != nullptr; up = up->parent())
        ++level;
    return level;
}

void TNetworkBrowser::Browse()
{
    StopBrowsing();
    clear();
    FSelectedNodes.clear();
    ShowBusyLook();
    startThread(false, nullptr);
}

void TNetworkBrowser::BrowseDomain(QTreeWidgetItem* Node)
{
    if (Node == nullptr || Node->treeWidget() != this)
        return;
    emit OnBegin(this);
    StopBrowsing();
    startThread(true, Node);
}

void TNetworkBrowser::startThread(bool ListComputers, QTreeWidgetItem* ParentNode)
{
    auto* thread = tollmere::engine::WorkerThread::create<TBrowseThread>(
        m_dispatcher, this, ListComputers, ParentNode != nullptr ? toAnsi(ParentNode->text(0)) : std::string(),
        ParentNode, m_enumeration);
    FBrowseThread = thread;
    try {
        thread->Resume();
    } catch (const std::exception&) {
        // No thread could be started (the object went with it): nothing is
        // loading, so the tree must not stay busy. A domain keeps its expand
        // button and can be tried again.
        FBrowseThread = nullptr;
        ShowIdleLook();
        emit OnEnd(this);
    }
}

void TNetworkBrowser::StopBrowsing()
{
    // Cleared first: an OnEnd handler that browses again attaches a new thread.
    TBrowseThread* thread = std::exchange(FBrowseThread, nullptr);
    if (thread == nullptr)
        return;
    if (m_dispatcher->isClosed()) {
        // The program is ending: the thread was told so and may be gone already.
        ShowIdleLook();
        emit OnEnd(this);
        return;
    }
    thread->Detach();
}

void TNetworkBrowser::GetComputerName(int Index, QString& Name) const
{
    if (Index >= 0 && Index < FSelectedNodes.size())
        Name = FSelectedNodes.at(Index)->text(0);
}

void TNetworkBrowser::ShowBusyLook()
{
    m_hadFocus = hasFocus();
    setCursor(Qt::WaitCursor);
    setRoleColour(this, QPalette::Base, systemColour(QPalette::Active, QPalette::Button));
    setEnabled(false);
    setRoleColour(this, QPalette::Text, systemColour(QPalette::Disabled, QPalette::Text));
    m_focusMovedTo = m_hadFocus ? QApplication::focusWidget() : nullptr;
}

void TNetworkBrowser::ShowIdleLook()
{
    setCursor(Qt::ArrowCursor);
    setRoleColour(this, QPalette::Base, systemColour(QPalette::Active, QPalette::Base));
    setEnabled(true);
    setRoleColour(this, QPalette::Text, systemColour(QPalette::Active, QPalette::Text));
    if (m_hadFocus && QApplication::focusWidget() == m_focusMovedTo)
        setFocus();
    m_hadFocus = false;
    m_focusMovedTo = nullptr;
}

// ---------------------------------------------------------------- handlers

void TNetworkBrowser::TreeExpanding(QTreeWidgetItem* Node)
{
    // Disabled while a thread is attached: the expansion that adding nodes
    // performs starts no second load. A domain that turned out empty has no
    // expand button, and expanding it from elsewhere does not load it again.
    if (!isEnabled() || Node == nullptr || Level(Node) != 0 || Node->childCount() != 0 || !HasChildren(Node))
        return;
    ShowBusyLook();
    BrowseDomain(Node);
}

void TNetworkBrowser::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event); // selects the node under the mouse first
    if (QTreeWidgetItem* selected = Selected(); selected != nullptr && !selected->isSelected())
        selected->setSelected(true); // a Ctrl+click does not leave the tree without a selection
    const QPoint position = event->position().toPoint();
    TreeMouseDown(event->button(), event->modifiers(), position.x(), position.y());
}

// The second press of a double click is a press too: two quick clicks on a
// check box toggle it twice, and do not expand a domain.
void TNetworkBrowser::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (FbMultiSelect && Selected() != nullptr && inCheckColumn(Selected(), position)) {
        TreeMouseDown(event->button(), event->modifiers(), position.x(), position.y());
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

// The check box column of a node's level, on that node's own row. A press
// beside every node (below the last one) is not a press on the selected one.
bool TNetworkBrowser::inCheckColumn(const QTreeWidgetItem* node, const QPoint& position) const
{
    const int t = indentation() * (Level(node) + 1) - horizontalOffset();
    if (position.x() < t || position.x() > t + kImageSize)
        return false;
    const QRect row = visualItemRect(node);
    return position.y() >= row.top() && position.y() <= row.bottom();
}

void TNetworkBrowser::TreeMouseDown(Qt::MouseButton /*Button*/, Qt::KeyboardModifiers /*Shift*/, int X, int Y)
{
    if (!FbMultiSelect)
        return;
    const QTreeWidgetItem* selected = Selected();
    if (selected != nullptr && inCheckColumn(selected, QPoint(X, Y)))
        ToggleSelected();
}

void TNetworkBrowser::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() < 0x80) {
        char Key = static_cast<char>(text.at(0).unicode());
        TreeKeyPress(Key);
        if (Key == 0) {
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TNetworkBrowser::TreeKeyPress(char& Key)
{
    if (!FbMultiSelect || Selected() == nullptr || Key != ' ')
        return;
    ToggleSelected();
    Key = 0;
}

void TNetworkBrowser::TreeChange(QTreeWidgetItem* Node)
{
    if (FbMultiSelect || Node == nullptr)
        return;
    FSelectedNodes.clear();
    if (Level(Node) > 0)
        FSelectedNodes.append(Node);
}

// A click on the selected label edits it; a click on its check box or image
// does not.
bool TNetworkBrowser::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == SelectedClicked && event != nullptr
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const QTreeWidgetItem* node = itemFromIndex(index);
        int label = visualRect(index).left();
        if (node != nullptr && StateIndex(node) >= 1)
            label += kImageSize;
        if (node != nullptr && ImageIndex(node) >= 0 && ImageIndex(node) < m_images.size())
            label += kImageSize;
        if (static_cast<QMouseEvent*>(event)->position().x() < label)
            return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TNetworkBrowser::ToggleSelected()
{
    QTreeWidgetItem* S = Selected();
    if (S == nullptr || StateIndex(S) == kNoStateImage)
        return;
    int state = 0;
    if (StateIndex(S) == kUnticked) {
        AddComputerNode(S);
        state = kTicked;
    } else {
        RemoveComputerNode(S);
        state = kUnticked;
    }
    SetStateIndex(S, state);
    if (Level(S) != 0)
        return;
    // A domain's box acts on its loaded computers once; it does not follow them.
    for (int i = 0; i < S->childCount(); ++i) {
        QTreeWidgetItem* child = S->child(i);
        if (state == kTicked && StateIndex(child) == kUnticked)
            AddComputerNode(child);
        else if (state == kUnticked && StateIndex(child) == kTicked)
            RemoveComputerNode(child);
        SetStateIndex(child, state);
    }
}

void TNetworkBrowser::AddComputerNode(QTreeWidgetItem* N)
{
    // Never twice: a node picked in single selection may be ticked later.
    if (Level(N) != 0 && !FSelectedNodes.contains(N))
        FSelectedNodes.append(N);
}

void TNetworkBrowser::RemoveComputerNode(QTreeWidgetItem* N)
{
    if (Level(N) != 0)
        FSelectedNodes.removeOne(N);
}

void TNetworkBrowser::forgetNodes(const QModelIndex& parent, int first, int last)
{
    QSet<const QTreeWidgetItem*> going;
    const std::function<void(const QTreeWidgetItem*)> collect = [&](const QTreeWidgetItem* node) {
        going.insert(node);
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
    };
    const QTreeWidgetItem* up = itemFromIndex(parent);
    for (int row = first; row <= last; ++row) {
        if (const QTreeWidgetItem* node = up != nullptr ? up->child(row) : topLevelItem(row))
            collect(node);
    }
    FSelectedNodes.removeIf([&](const QTreeWidgetItem* node) { return going.contains(node); });
    if (FBrowseThread != nullptr && FBrowseThread->FParentNode != nullptr && going.contains(FBrowseThread->FParentNode))
        StopBrowsing();
}

void TNetworkBrowser::forgetAllNodes()
{
    FSelectedNodes.clear();
    if (FBrowseThread != nullptr && FBrowseThread->FParentNode != nullptr)
        StopBrowsing();
}

// ---------------------------------------------------------------- TBrowseThread

TBrowseThread::TBrowseThread(TNetworkBrowser* Browser, bool ListComputers, std::string Domain,
                             QTreeWidgetItem* ParentNode, NetworkEnumeration Enumeration)
    : FBrowser(Browser)
    , FListComputers(ListComputers)
    , FDomain(std::move(Domain))
    , FParentNode(ParentNode)
    , m_enumeration(std::move(Enumeration))
{
}

TBrowseThread::~TBrowseThread() = default;

void TBrowseThread::Execute()
{
    try {
        if (!FListComputers) {
            FImageIndex = TNetworkBrowser::kDomainImage;
            m_enumeration.domains(FNames);
        } else {
            FImageIndex = TNetworkBrowser::kComputerImage;
            m_enumeration.computers(FDomain, FNames);
        }
    } catch (...) {
        FNames.clear(); // a failed listing yields no names
    }

    // Finished in every case: a tree left busy would take no input until the next browse.
    try {
        Synchronize([this] { SyncAddNodes(); });
    } catch (const tollmere::engine::DispatcherClosed&) {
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
    if (FBrowser == nullptr)
        return;
    TNetworkBrowser* tree = FBrowser;
    const bool multiSelect = tree->bMultiSelect();

    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(FNames.size()));
    for (const std::string& name : FNames) {
        auto* node = new QTreeWidgetItem(QStringList{fromAnsi(name)});
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        node->setData(0, kImageRole, FImageIndex);
        if (FParentNode == nullptr)
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator); // expandable before loading
        else if (multiSelect)
            TNetworkBrowser::SetStateIndex(node, TNetworkBrowser::kUnticked);
        nodes.append(node);
    }
    // One insertion: a domain of thousands of computers must not cost thousands of layouts.
    if (FParentNode == nullptr) {
        tree->addTopLevelItems(nodes);
        return;
    }
    FParentNode->addChildren(nodes);
    FParentNode->setExpanded(true);
    for (int i = 0; i < FParentNode->childCount(); ++i)
        FParentNode->child(i)->setExpanded(true);
    if (FParentNode->childCount() == 0)
        FParentNode->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    else if (multiSelect)
        TNetworkBrowser::SetStateIndex(FParentNode, TNetworkBrowser::kUnticked);
}

void TBrowseThread::SyncFinished()
{
    if (FBrowser == nullptr)
        return;
    // Both references go before the tree hears of the end: an OnEnd handler may
    // browse again, and that new thread must stay attached.
    TNetworkBrowser* tree = std::exchange(FBrowser, nullptr);
    tree->FBrowseThread = nullptr;
    FreeOnTerminate = true;
    tree->ShowIdleLook();
    emit tree->OnEnd(tree);
}

void TBrowseThread::Detach()
{
    TNetworkBrowser* tree = std::exchange(FBrowser, nullptr);
    FreeOnTerminate = true;
    // From here on this object may be released at any time.
    if (tree == nullptr)
        return;
    tree->ShowIdleLook();
    emit tree->OnEnd(tree);
}
