// The network tree against a fake network: what the listings add, when the
// tree is busy, the selection rules of both modes driven by real mouse and key
// events, and what a stopped or failed listing leaves behind.

#include "FakeNetwork.h"
#include "qt/NetworkBrowser.h"
#include "qt/QtDispatcher.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// The image list, one plain colour each, so a grab shows which one is drawn.
const QColor kImageColours[] = {QColor(0, 160, 0), QColor(0, 0, 200), QColor(220, 0, 0), QColor(240, 200, 0)};

QList<QPixmap> plainImages()
{
    QList<QPixmap> images;
    for (const QColor& colour : kImageColours) {
        QPixmap image(16, 16);
        image.fill(colour);
        images.append(image);
    }
    return images;
}

QColor buttonFace()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

} // namespace

class TestNetworkBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void browseListsDomainsInOrder();
    void treeIsBusyWhileListing();
    void expandingLoadsComputers_data();
    void expandingLoadsComputers();
    void expandingAgainDoesNotReload();
    void busyTreeStartsNoSecondLoad();
    void multipleSelection_data();
    void multipleSelection();
    void singleSelection_data();
    void singleSelection();
    void nodesKeepTheBoxesOfTheirMode();
    void drawsStateImageWhereTheClickCounts();
    void doubleClickInTheCheckColumn_data();
    void doubleClickInTheCheckColumn();
    void drawsLinesBetweenTheNodes();
    void browseWhileDomainLoadsDetachesIt();
    void failedListingsStillEnd_data();
    void failedListingsStillEnd();
    void removingALoadingDomainStopsItsLoad();
    void editingALabelChangesTheName_data();
    void editingALabelChangesTheName();
    void keyboardExpansionKeepsTheFocus();
    void treeGoneWhileListing();

private:
    QTreeWidgetItem* node(const QString& path) const;
    QStringList names() const;
    QString states() const;
    void listDomains();
    void clickExpander(QTreeWidgetItem* item);
    void loadDomain(const QString& domain);
    QPoint checkBoxOf(QTreeWidgetItem* item) const;
    QPoint labelOf(QTreeWidgetItem* item) const;
    void act(const QString& action);
    bool threadsGone() const { return m_tree->dispatcher().use_count() == 1; }
    bool editorOpen() const
    {
        const auto* editor = m_tree->findChild<QLineEdit*>();
        return editor != nullptr && editor->isVisible();
    }

    std::unique_ptr<FakeNetwork> m_net;
    std::unique_ptr<TNetworkBrowser> m_tree;
    std::unique_ptr<QSignalSpy> m_begins;
    std::unique_ptr<QSignalSpy> m_ends;
};

void TestNetworkBrowser::init()
{
    m_net = std::make_unique<FakeNetwork>();
    m_net->setDomains({"LABNET", "OTHERNET", "EMPTY"});
    m_net->setComputers("LABNET", {"HOST1", "HOST2", "HOST4"});
    m_net->setComputers("OTHERNET", {"HOST3"});
    m_tree = std::make_unique<TNetworkBrowser>();
    m_tree->SetEnumeration(m_net->enumeration());
    m_tree->SetImages(plainImages());
    m_tree->setIndentation(19);
    m_tree->resize(275, 219);
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
    m_begins = std::make_unique<QSignalSpy>(m_tree.get(), &TNetworkBrowser::OnBegin);
    m_ends = std::make_unique<QSignalSpy>(m_tree.get(), &TNetworkBrowser::OnEnd);
}

// No browse thread may outlive its test: it would report into the next one.
void TestNetworkBrowser::cleanup()
{
    m_net->releaseAll();
    auto dispatcher = m_tree->dispatcher();
    m_begins.reset();
    m_ends.reset();
    m_tree.reset();
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.use_count(), 1, 10000);
    m_net.reset();
}

// "LABNET" or "LABNET/HOST1".
QTreeWidgetItem* TestNetworkBrowser::node(const QString& path) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && found == nullptr; ++i) {
        if (m_tree->topLevelItem(i)->text(0) == parts.at(0))
            found = m_tree->topLevelItem(i);
    }
    if (found != nullptr && parts.size() == 2) {
        QTreeWidgetItem* domain = found;
        found = nullptr;
        for (int i = 0; i < domain->childCount() && found == nullptr; ++i) {
            if (domain->child(i)->text(0) == parts.at(1))
                found = domain->child(i);
        }
    }
    if (found == nullptr)
        qFatal("no node %s", qPrintable(path));
    return found;
}

// The picked computers, as GetComputerName returns them.
QStringList TestNetworkBrowser::names() const
{
    QStringList picked;
    for (int i = 0; i < m_tree->iComputerCount(); ++i) {
        QString name;
        m_tree->GetComputerName(i, name);
        picked << name;
    }
    return picked;
}

// Every node's state image in tree order: "LABNET=3 HOST1=2 ...".
QString TestNetworkBrowser::states() const
{
    QStringList all;
    for (QTreeWidgetItemIterator it(m_tree.get()); *it != nullptr; ++it)
        all << (*it)->text(0) + QLatin1Char('=') + QString::number(TNetworkBrowser::StateIndex(*it));
    return all.join(QLatin1Char(' '));
}

void TestNetworkBrowser::listDomains()
{
    m_tree->Browse();
    QTRY_VERIFY(!m_tree->isBrowsing());
}

// The expand button sits in the indentation left of the node.
void TestNetworkBrowser::clickExpander(QTreeWidgetItem* item)
{
    const QRect row = m_tree->visualItemRect(item);
    QTest::mouseClick(
        m_tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() - m_tree->indentation() / 2, row.center().y()));
}

void TestNetworkBrowser::loadDomain(const QString& domain)
{
    clickExpander(node(domain));
    QTRY_VERIFY(!m_tree->isBrowsing());
}

QPoint TestNetworkBrowser::checkBoxOf(QTreeWidgetItem* item) const
{
    const QRect row = m_tree->visualItemRect(item);
    return QPoint(row.left() + 8, row.center().y());
}

QPoint TestNetworkBrowser::labelOf(QTreeWidgetItem* item) const
{
    const QRect row = m_tree->visualItemRect(item);
    return QPoint(row.left() + 2 * 16 + 10, row.center().y());
}

// One user action: "box:LABNET/HOST1" (a click on its check box), "right:…"
// (the same with the right button), "double:…" (a double click there),
// "label:…", "space:…" (select by label, then space), "below" (a click in the
// check box column of a computer, below every node).
void TestNetworkBrowser::act(const QString& action)
{
    const QString verb = action.section(QLatin1Char(':'), 0, 0);
    QWidget* view = m_tree->viewport();
    if (verb == QLatin1String("below")) {
        const QRect last = m_tree->visualItemRect(m_tree->topLevelItem(m_tree->topLevelItemCount() - 1));
        QVERIFY(last.bottom() + 20 < view->height());
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2 * m_tree->indentation() + 8, last.bottom() + 20));
        return;
    }
    QTreeWidgetItem* item = node(action.section(QLatin1Char(':'), 1));
    if (verb == QLatin1String("box")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, checkBoxOf(item));
    } else if (verb == QLatin1String("right")) {
        QTest::mouseClick(view, Qt::RightButton, {}, checkBoxOf(item));
    } else if (verb == QLatin1String("double")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, checkBoxOf(item));
        QTest::mouseDClick(view, Qt::LeftButton, {}, checkBoxOf(item));
        QTest::mouseRelease(view, Qt::LeftButton, {}, checkBoxOf(item));
    } else if (verb == QLatin1String("label")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, labelOf(item));
    } else if (verb == QLatin1String("space")) {
        QTest::mouseClick(view, Qt::LeftButton, {}, labelOf(item));
        QTest::keyClick(m_tree.get(), Qt::Key_Space);
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
    QVERIFY(!editorOpen());
}

// ---------------------------------------------------------------- listing

void TestNetworkBrowser::browseListsDomainsInOrder()
{
    m_net->setDomains({"LABNET", "OTHERNET", "LABNET"}); // a domain two providers name comes twice
    listDomains();

    QCOMPARE(m_tree->topLevelItemCount(), 3);
    QStringList texts;
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* domain = m_tree->topLevelItem(i);
        texts << domain->text(0);
        QCOMPARE(TNetworkBrowser::ImageIndex(domain), TNetworkBrowser::kDomainImage);
        QCOMPARE(TNetworkBrowser::StateIndex(domain), TNetworkBrowser::kNoStateImage);
        QVERIFY(TNetworkBrowser::HasChildren(domain)); // an expand button before anything is loaded
        QCOMPARE(domain->childCount(), 0);
    }
    QCOMPARE(texts, QStringList({"LABNET", "OTHERNET", "LABNET"}));
    QCOMPARE(m_begins->count(), 0); // listing domains is no begin
    QCOMPARE(m_ends->count(), 1);
    QCOMPARE(m_ends->at(0).at(0).value<TNetworkBrowser*>(), m_tree.get());
    QCOMPARE(m_net->started("LABNET"), 0); // nothing loads on its own
}

void TestNetworkBrowser::treeIsBusyWhileListing()
{
    m_net->hold(FakeNetwork::kDomainList);
    m_tree->Browse();
    QTRY_COMPARE(m_net->started(FakeNetwork::kDomainList), 1);
    QVERIFY(m_tree->isBrowsing());
    QVERIFY(!m_tree->isEnabled());
    QCOMPARE(m_tree->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(m_tree->palette().color(QPalette::Base), buttonFace());
    QCOMPARE(m_tree->palette().color(QPalette::Text),
             QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    QCOMPARE(m_tree->topLevelItemCount(), 0);

    m_net->release(FakeNetwork::kDomainList);
    QTRY_VERIFY(m_tree->isEnabled());
    QVERIFY(!m_tree->isBrowsing());
    QCOMPARE(m_tree->cursor().shape(), Qt::ArrowCursor);
    const QPalette system = QGuiApplication::palette();
    QCOMPARE(m_tree->palette().color(QPalette::Base), system.color(QPalette::Active, QPalette::Base));
    QCOMPARE(m_tree->palette().color(QPalette::Text), system.color(QPalette::Active, QPalette::Text));
    QCOMPARE(m_tree->topLevelItemCount(), 3);
    QCOMPARE(m_ends->count(), 1);
}

void TestNetworkBrowser::expandingLoadsComputers_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QStringList>("computers");
    QTest::addColumn<int>("domainState");
    QTest::addColumn<int>("computerState");

    QTest::addRow("multiple, three computers") << true << "LABNET" << QStringList {"HOST1", "HOST2", "HOST4"}
                                               << TNetworkBrowser::kUnticked << TNetworkBrowser::kUnticked;
    QTest::addRow("single, three computers") << false << "LABNET" << QStringList {"HOST1", "HOST2", "HOST4"}
                                             << TNetworkBrowser::kNoStateImage << TNetworkBrowser::kNoStateImage;
    // No box for a domain until loading found one of its computers.
    QTest::addRow("multiple, empty") << true << "EMPTY" << QStringList {} << TNetworkBrowser::kNoStateImage
                                     << TNetworkBrowser::kNoStateImage;
    QTest::addRow("single, empty") << false << "EMPTY" << QStringList {} << TNetworkBrowser::kNoStateImage
                                   << TNetworkBrowser::kNoStateImage;
}

void TestNetworkBrowser::expandingLoadsComputers()
{
    QFETCH(bool, multi);
    QFETCH(QString, domain);
    QFETCH(QStringList, computers);
    QFETCH(int, domainState);
    QFETCH(int, computerState);

    m_tree->SetbMultiSelect(multi);
    listDomains();
    m_ends->clear();
    loadDomain(domain);

    QTreeWidgetItem* parent = node(domain);
    QStringList loaded;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* computer = parent->child(i);
        loaded << computer->text(0);
        QCOMPARE(TNetworkBrowser::ImageIndex(computer), TNetworkBrowser::kComputerImage);
        QCOMPARE(TNetworkBrowser::StateIndex(computer), computerState);
        QVERIFY(!TNetworkBrowser::HasChildren(computer));
        QVERIFY(m_tree->visualItemRect(computer).isValid()); // shown: the domain is expanded
    }
    QCOMPARE(loaded, computers);
    QCOMPARE(TNetworkBrowser::StateIndex(parent), domainState);
    // An empty domain loses its expand button.
    QCOMPARE(TNetworkBrowser::HasChildren(parent), !computers.isEmpty());
    QCOMPARE(m_begins->count(), 1);
    QCOMPARE(m_begins->at(0).at(0).value<TNetworkBrowser*>(), m_tree.get());
    QCOMPARE(m_ends->count(), 1);
    QCOMPARE(m_tree->iComputerCount(), 0); // loading picks nothing
}

void TestNetworkBrowser::expandingAgainDoesNotReload()
{
    listDomains();
    loadDomain("LABNET");
    node("LABNET")->setExpanded(false);
    clickExpander(node("LABNET"));
    QVERIFY(node("LABNET")->isExpanded());
    QVERIFY(!m_tree->isBrowsing());
    QCOMPARE(node("LABNET")->childCount(), 3);

    // An empty domain cannot be loaded again: it has no button left.
    loadDomain("EMPTY");
    clickExpander(node("EMPTY"));
    node("EMPTY")->setExpanded(false);
    node("EMPTY")->setExpanded(true);
    QVERIFY(!m_tree->isBrowsing());
    QCOMPARE(m_net->started("LABNET"), 1);
    QCOMPARE(m_net->started("EMPTY"), 1);
    QCOMPARE(m_begins->count(), 2);
}

void TestNetworkBrowser::busyTreeStartsNoSecondLoad()
{
    listDomains();
    m_net->hold("LABNET");
    clickExpander(node("LABNET"));
    QTRY_COMPARE(m_net->started("LABNET"), 1);
    QVERIFY(!m_tree->isEnabled());
    QCOMPARE(m_tree->cursor().shape(), Qt::WaitCursor);

    clickExpander(node("OTHERNET"));     // a disabled tree takes no clicks
    node("OTHERNET")->setExpanded(true); // nor does an expansion from elsewhere start a load
    m_net->release("LABNET");
    QTRY_VERIFY(!m_tree->isBrowsing());
    QCOMPARE(m_net->started("OTHERNET"), 0);
    QCOMPARE(node("LABNET")->childCount(), 3);
    QCOMPARE(m_begins->count(), 1);
    QCOMPARE(m_ends->count(), 2); // the domain list, then LABNET
}

// ---------------------------------------------------------------- selection

void TestNetworkBrowser::multipleSelection_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QString>("states"); // after the actions

    const QString none = "LABNET=3 HOST1=3 HOST2=3 HOST4=3 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("boxes tick in click order")
        << QStringList {"box:LABNET/HOST2", "box:LABNET/HOST1"} << QStringList {"HOST2", "HOST1"}
        << "LABNET=3 HOST1=2 HOST2=2 HOST4=3 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("second click unticks")
        << QStringList {"box:LABNET/HOST1", "box:LABNET/HOST1"} << QStringList {} << none;
    QTest::addRow("right button ticks too") << QStringList {"right:LABNET/HOST4"} << QStringList {"HOST4"}
                                            << "LABNET=3 HOST1=3 HOST2=3 HOST4=2 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("double click ticks twice") << QStringList {"double:LABNET/HOST1"} << QStringList {} << none;
    QTest::addRow("label selects without ticking") << QStringList {"label:LABNET/HOST1"} << QStringList {} << none;
    QTest::addRow("space ticks the selected node") << QStringList {"space:LABNET/HOST2"} << QStringList {"HOST2"}
                                                   << "LABNET=3 HOST1=3 HOST2=2 HOST4=3 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("domain ticks its unticked computers in tree order")
        << QStringList {"box:LABNET/HOST4", "box:LABNET"} << QStringList {"HOST4", "HOST1", "HOST2"}
        << "LABNET=2 HOST1=2 HOST2=2 HOST4=2 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("unticking the domain unticks all")
        << QStringList {"box:LABNET/HOST1", "box:LABNET", "box:LABNET"} << QStringList {} << none;
    QTest::addRow("space on the domain") << QStringList {"space:LABNET"} << QStringList {"HOST1", "HOST2", "HOST4"}
                                         << "LABNET=2 HOST1=2 HOST2=2 HOST4=2 OTHERNET=-1 EMPTY=-1";
    // The domain's box does not follow its computers, either way.
    QTest::addRow("every computer by hand leaves the domain unticked")
        << QStringList {"box:LABNET/HOST1", "box:LABNET/HOST2", "box:LABNET/HOST4"}
        << QStringList {"HOST1", "HOST2", "HOST4"} << "LABNET=3 HOST1=2 HOST2=2 HOST4=2 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("unticking one leaves the domain ticked")
        << QStringList {"box:LABNET", "box:LABNET/HOST2"} << QStringList {"HOST1", "HOST4"}
        << "LABNET=2 HOST1=2 HOST2=3 HOST4=2 OTHERNET=-1 EMPTY=-1";
    QTest::addRow("unloaded domain has no box to click")
        << QStringList {"box:OTHERNET", "space:OTHERNET"} << QStringList {} << none;
    QTest::addRow("empty domain has no box to click")
        << QStringList {"box:EMPTY", "space:EMPTY"} << QStringList {} << none;
    // A press below every node selects nothing, so it ticks nothing either.
    QTest::addRow("click below the nodes") << QStringList {"label:LABNET/HOST1", "below"} << QStringList {} << none;
}

void TestNetworkBrowser::multipleSelection()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, picked);
    QFETCH(QString, states);

    m_tree->SetbMultiSelect(true);
    listDomains();
    loadDomain("LABNET");
    loadDomain("EMPTY");
    QCOMPARE(this->states(), QStringLiteral("LABNET=3 HOST1=3 HOST2=3 HOST4=3 OTHERNET=-1 EMPTY=-1"));

    for (const QString& action : actions)
        act(action);
    QCOMPARE(names(), picked);
    QCOMPARE(this->states(), states);

    // Out of range leaves the name alone.
    QString name = QStringLiteral("unchanged");
    m_tree->GetComputerName(-1, name);
    m_tree->GetComputerName(m_tree->iComputerCount(), name);
    QCOMPARE(name, QStringLiteral("unchanged"));
}

void TestNetworkBrowser::singleSelection_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("picked");

    QTest::addRow("a computer") << QStringList {"label:LABNET/HOST2"} << QStringList {"HOST2"};
    QTest::addRow("the last computer selected")
        << QStringList {"label:LABNET/HOST2", "label:OTHERNET/HOST3"} << QStringList {"HOST3"};
    QTest::addRow("a domain empties the pick")
        << QStringList {"label:LABNET/HOST2", "label:OTHERNET"} << QStringList {};
    // Boxes and space belong to multiple selection; the press still selects.
    QTest::addRow("space does not untick") << QStringList {"space:LABNET/HOST1"} << QStringList {"HOST1"};
    QTest::addRow("a press left of the label selects") << QStringList {"box:LABNET/HOST4"} << QStringList {"HOST4"};
}

void TestNetworkBrowser::singleSelection()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, picked);

    listDomains();
    loadDomain("LABNET");
    loadDomain("OTHERNET");
    for (const QString& action : actions)
        act(action);
    QCOMPARE(names(), picked);
    QCOMPARE(states(), QStringLiteral("LABNET=-1 HOST1=-1 HOST2=-1 HOST4=-1 OTHERNET=-1 HOST3=-1 EMPTY=-1"));
}

// Switching the mode changes the rules, not the boxes.
void TestNetworkBrowser::nodesKeepTheBoxesOfTheirMode()
{
    listDomains();
    loadDomain("OTHERNET"); // single: no boxes
    m_tree->SetbMultiSelect(true);
    loadDomain("LABNET"); // multiple: boxes
    QCOMPARE(states(), QStringLiteral("LABNET=3 HOST1=3 HOST2=3 HOST4=3 OTHERNET=-1 HOST3=-1 EMPTY=-1"));

    act("space:OTHERNET/HOST3"); // no box: nothing to tick
    QCOMPARE(names(), QStringList {});

    m_tree->SetbMultiSelect(false);
    act("label:LABNET/HOST1"); // single selection now, although HOST1 has a box
    QCOMPARE(names(), QStringList {"HOST1"});
    QCOMPARE(TNetworkBrowser::StateIndex(node("LABNET/HOST1")), TNetworkBrowser::kUnticked);

    // Back to multiple: ticking the picked node does not list it twice.
    m_tree->SetbMultiSelect(true);
    act("box:LABNET/HOST1");
    QCOMPARE(names(), QStringList {"HOST1"});
    act("box:LABNET/HOST1");
    QCOMPARE(names(), QStringList {});
}

// The column that TreeMouseDown tests is where the box is drawn, at every level.
void TestNetworkBrowser::drawsStateImageWhereTheClickCounts()
{
    m_tree->SetbMultiSelect(true);
    listDomains();
    loadDomain("LABNET");
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);

    auto colourAt = [&](QTreeWidgetItem* item, int dx) {
        const QImage shot = m_tree->viewport()->grab().toImage();
        const QRect row = m_tree->visualItemRect(item);
        const qreal scale = shot.devicePixelRatio();
        return shot.pixelColor(qRound((m_tree->indentation() * (TNetworkBrowser::Level(item) + 1) + dx) * scale),
                               qRound(row.center().y() * scale));
    };
    for (const char* path : {"LABNET", "LABNET/HOST1"}) {
        QTreeWidgetItem* item = node(path);
        QCOMPARE(colourAt(item, 8), kImageColours[TNetworkBrowser::kUnticked]);
        QCOMPARE(colourAt(item, 16 + 8), kImageColours[TNetworkBrowser::ImageIndex(item)]);
    }
    act("box:LABNET/HOST1");
    QCOMPARE(colourAt(node("LABNET/HOST1"), 8), kImageColours[TNetworkBrowser::kTicked]);
    // Without a box the image takes the box's place.
    QCOMPARE(colourAt(node("OTHERNET"), 8), kImageColours[TNetworkBrowser::kDomainImage]);
}

void TestNetworkBrowser::doubleClickInTheCheckColumn_data()
{
    QTest::addColumn<QString>("domain");

    // A box: it toggles twice, and the domain stays expanded.
    QTest::addRow("loaded domain with a box") << "LABNET";
    // No box: an ordinary double click, which expands and loads the domain.
    QTest::addRow("unloaded domain without a box") << "OTHERNET";
}

// Either way the domain ends up loaded once, expanded, with an unticked box.
void TestNetworkBrowser::doubleClickInTheCheckColumn()
{
    QFETCH(QString, domain);
    m_tree->SetbMultiSelect(true);
    listDomains();
    loadDomain("LABNET");

    act("double:" + domain);
    QTRY_COMPARE(m_net->started(domain.toStdString()), 1);
    QTRY_VERIFY(!m_tree->isBrowsing());
    QVERIFY(node(domain)->isExpanded());
    QVERIFY(node(domain)->childCount() > 0);
    QCOMPARE(TNetworkBrowser::StateIndex(node(domain)), TNetworkBrowser::kUnticked);
    QCOMPARE(m_tree->iComputerCount(), 0);
}

// Lines as on Windows: each node joined to its siblings and its parent, a
// line through the parent's column while more domains follow, none below
// the last node; a plus on a collapsed domain, a minus on an expanded one.
void TestNetworkBrowser::drawsLinesBetweenTheNodes()
{
    listDomains();
    loadDomain("LABNET");
    const QImage shot = m_tree->viewport()->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const QColor background = m_tree->palette().color(QPalette::Base);
    auto drawnIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (shot.pixelColor(qRound(x * scale), qRound(y * scale)) != background)
                    return true;
            }
        }
        return false;
    };
    const int indent = m_tree->indentation();
    auto middleY = [&](QTreeWidgetItem* item) {
        const QRect row = m_tree->visualItemRect(item);
        return row.top() + row.height() / 2;
    };

    const QRect first = m_tree->visualItemRect(node("LABNET/HOST1"));
    const int own = indent + indent / 2; // the middle of a computer's own column
    QVERIFY(drawnIn(
        QRect(QPoint(own + 2, middleY(node("LABNET/HOST1"))), QPoint(2 * indent - 1, middleY(node("LABNET/HOST1"))))));
    QVERIFY(drawnIn(QRect(QPoint(own, first.top()), QPoint(own, middleY(node("LABNET/HOST1")) - 1))));
    QVERIFY(drawnIn(QRect(QPoint(indent / 2, first.top()), QPoint(indent / 2, first.bottom()))));

    const QRect last = m_tree->visualItemRect(node("LABNET/HOST4"));
    QVERIFY(!drawnIn(QRect(QPoint(own, middleY(node("LABNET/HOST4")) + 1), QPoint(own, last.bottom()))));
    QVERIFY(!drawnIn(QRect(QPoint(indent + 1, first.top()), QPoint(own - 2, last.bottom()))));

    const QColor sign = m_tree->palette().color(QPalette::Text);
    auto above = [&](const char* path) {
        return shot.pixelColor(qRound(indent / 2 * scale), qRound((middleY(node(path)) - 2) * scale));
    };
    QCOMPARE(above("OTHERNET"), sign);
    QCOMPARE(above("LABNET"), background);
}

// ---------------------------------------------------------------- stopping and failing

void TestNetworkBrowser::browseWhileDomainLoadsDetachesIt()
{
    m_tree->SetbMultiSelect(true);
    listDomains();
    loadDomain("OTHERNET");
    act("box:OTHERNET/HOST3");
    QCOMPARE(m_tree->iComputerCount(), 1);
    m_net->hold("LABNET");
    clickExpander(node("LABNET"));
    QTRY_COMPARE(m_net->started("LABNET"), 1);
    m_begins->clear();
    m_ends->clear();

    m_net->hold(FakeNetwork::kDomainList);
    m_tree->Browse();
    QCOMPARE(m_ends->count(), 1); // for the stopped load, at once
    QCOMPARE(m_begins->count(), 0);
    QCOMPARE(m_tree->topLevelItemCount(), 0);
    QCOMPARE(m_tree->iComputerCount(), 0);
    QVERIFY(!m_tree->isEnabled()); // busy again with the new listing
    QTRY_COMPARE(m_net->started(FakeNetwork::kDomainList), 2);

    // The new list arrives first; the stopped load ends later and adds nothing.
    m_net->release(FakeNetwork::kDomainList);
    QTRY_VERIFY(!m_tree->isBrowsing());
    QCOMPARE(m_tree->topLevelItemCount(), 3);
    m_net->release("LABNET");
    QTRY_COMPARE(m_net->finished("LABNET"), 1);
    QTRY_VERIFY(threadsGone());
    QCOMPARE(node("LABNET")->childCount(), 0);
    QVERIFY(TNetworkBrowser::HasChildren(node("LABNET")));
    QCOMPARE(m_ends->count(), 2);
    QCOMPARE(m_begins->count(), 0);
    QVERIFY(m_tree->isEnabled());
}

void TestNetworkBrowser::failedListingsStillEnd_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addRow("domain list") << QString::fromStdString(FakeNetwork::kDomainList);
    QTest::addRow("computers") << "LABNET";
}

// A listing that throws yields no names; the tree ends it as any other and
// does not stay busy.
void TestNetworkBrowser::failedListingsStillEnd()
{
    QFETCH(QString, failing);
    m_net->fail(failing.toStdString());
    m_tree->Browse();
    QTRY_VERIFY(!m_tree->isBrowsing());
    QVERIFY(m_tree->isEnabled());
    QCOMPARE(m_ends->count(), 1);
    if (failing.toStdString() == FakeNetwork::kDomainList) {
        QCOMPARE(m_tree->topLevelItemCount(), 0);
        return;
    }
    loadDomain("LABNET");
    QVERIFY(m_tree->isEnabled());
    QCOMPARE(m_ends->count(), 2);
    QCOMPARE(node("LABNET")->childCount(), 0);
    QVERIFY(!TNetworkBrowser::HasChildren(node("LABNET")));
}

// Nodes removed behind the tree's back: a loading domain among them stops its
// load, and the selection does not keep them.
void TestNetworkBrowser::removingALoadingDomainStopsItsLoad()
{
    m_tree->SetbMultiSelect(true);
    listDomains();
    loadDomain("OTHERNET");
    act("box:OTHERNET/HOST3");
    m_net->hold("LABNET");
    clickExpander(node("LABNET"));
    QTRY_COMPARE(m_net->started("LABNET"), 1);
    m_ends->clear();

    delete node("LABNET");
    QCOMPARE(m_ends->count(), 1);
    QVERIFY(m_tree->isEnabled());
    delete node("OTHERNET/HOST3");
    QCOMPARE(m_tree->iComputerCount(), 0);

    m_net->release("LABNET");
    QTRY_VERIFY(threadsGone());
    QCOMPARE(m_tree->topLevelItemCount(), 2);
    QCOMPARE(m_ends->count(), 1);
}

// ---------------------------------------------------------------- editing and focus

void TestNetworkBrowser::editingALabelChangesTheName_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("byClick"); // a slow second click on the label; else F2
    QTest::addRow("multiple, F2") << true << false;
    QTest::addRow("multiple, click") << true << true;
    QTest::addRow("single, F2") << false << false;
    QTest::addRow("single, click") << false << true;
}

void TestNetworkBrowser::editingALabelChangesTheName()
{
    QFETCH(bool, multi);
    QFETCH(bool, byClick);
    m_tree->SetbMultiSelect(multi);
    listDomains();
    loadDomain("LABNET");
    QTreeWidgetItem* host = node("LABNET/HOST2");
    act(multi ? "box:LABNET/HOST2" : "label:LABNET/HOST2");
    QCOMPARE(names(), QStringList {"HOST2"});

    // A click on the selected node's box does not open its label.
    act("box:LABNET/HOST2");
    if (multi)
        act("box:LABNET/HOST2");
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QVERIFY(!editorOpen());

    if (byClick)
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, labelOf(host));
    else
        QTest::keyClick(m_tree.get(), Qt::Key_F2);
    QTRY_VERIFY(editorOpen());
    QLineEdit* editor = m_tree->findChild<QLineEdit*>();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("FILESERVER"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(host->text(0), QStringLiteral("FILESERVER"));
    QCOMPARE(names(), QStringList {"FILESERVER"});
}

// Disabling the focused tree moves the focus away; a keyboard user who
// expands a domain gets it back, so space ticks in the tree and not elsewhere.
void TestNetworkBrowser::keyboardExpansionKeepsTheFocus()
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* after = new QLineEdit(&window);
    m_tree->setParent(&window);
    const auto giveBack = qScopeGuard([&] { m_tree->setParent(nullptr); }); // the fixture owns it
    QWidget::setTabOrder(before, m_tree.get());
    QWidget::setTabOrder(m_tree.get(), after);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    m_tree->SetbMultiSelect(true);
    listDomains();

    m_tree->setFocus();
    QTRY_VERIFY(m_tree->hasFocus());
    m_tree->setCurrentItem(node("LABNET"));
    m_net->hold("LABNET");
    QTest::keyClick(m_tree.get(), Qt::Key_Right);
    QTRY_COMPARE(m_net->started("LABNET"), 1);
    QVERIFY(after->hasFocus()); // where Qt moves it from a disabled widget
    m_net->release("LABNET");
    QTRY_VERIFY(!m_tree->isBrowsing());
    QVERIFY(m_tree->hasFocus());
    QTest::keyClick(m_tree.get(), Qt::Key_Down);
    QTest::keyClick(m_tree.get(), Qt::Key_Space);
    QCOMPARE(names(), QStringList {"HOST1"});

    // Moved on by the user meanwhile: the focus stays where the user put it.
    m_tree->setCurrentItem(node("OTHERNET"));
    m_net->hold("OTHERNET");
    QTest::keyClick(m_tree.get(), Qt::Key_Right);
    QTRY_COMPARE(m_net->started("OTHERNET"), 1);
    before->setFocus();
    m_net->release("OTHERNET");
    QTRY_VERIFY(!m_tree->isBrowsing());
    QVERIFY(before->hasFocus());
}

// Destroying the tree while a thread lists: the thread finishes on its own,
// adds nothing and releases itself.
void TestNetworkBrowser::treeGoneWhileListing()
{
    listDomains();
    m_net->hold("LABNET");
    clickExpander(node("LABNET"));
    QTRY_COMPARE(m_net->started("LABNET"), 1);
    auto dispatcher = m_tree->dispatcher();
    m_begins.reset();
    m_ends.reset();
    m_tree.reset();
    QVERIFY(dispatcher->isClosed());
    m_net->release("LABNET");
    QTRY_COMPARE(m_net->finished("LABNET"), 1);
    QTRY_COMPARE(dispatcher.use_count(), 1);
    m_tree = std::make_unique<TNetworkBrowser>(); // for cleanup
}

QTEST_MAIN(TestNetworkBrowser)
#include "TestNetworkBrowser.moc"
