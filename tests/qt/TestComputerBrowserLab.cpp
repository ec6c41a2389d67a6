// The computer browser on the lab's network, through the main window's "...":
// both workgroups are listed, LABNET expands into its computers, and OK puts
// the picked one into the computer name field. Run through `lab/lab exec`.

#include "qt/ComputerBrowserUnit.h"
#include "LabTools.h"
#include "qt/MainFormUnit.h"
#include "qt/NetworkBrowser.h"
#include "qt/QtDispatcher.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The browse masters need about 25 s after the lab starts; a listing that came
// too early is repeated by opening the dialog again.
constexpr int kBrowseListTimeout = 120000; // ms

QTreeWidgetItem* child(const QTreeWidgetItem* domain, const QString& name)
{
    for (int i = 0; i < domain->childCount(); ++i) {
        if (domain->child(i)->text(0) == name)
            return domain->child(i);
    }
    return nullptr;
}

} // namespace

class TestComputerBrowserLab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picksAComputerOfTheLab();
};

void TestComputerBrowserLab::initTestCase()
{
    if (!tollmere::labtest::inLab())
        QSKIP("not inside the lab (run through lab/lab exec)");
}

void TestComputerBrowserLab::picksAComputerOfTheLab()
{
    TMainForm window;
    TComputerBrowserForm dialog;
    window.SetComputerBrowserForm(&dialog);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* browseButton = window.findChild<QPushButton*>(QStringLiteral("ComputerBrowseButton"));
    TNetworkBrowser* tree = dialog.NetworkBrowser();
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ConnectButton"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cxButton2"));

    // One step per poll, as a user would: open, wait, expand LABNET, or start
    // again while the lab's browse lists are incomplete.
    auto labnetListed = [&] {
        if (!dialog.isVisible()) {
            QTest::mouseClick(browseButton, Qt::LeftButton);
            return false;
        }
        if (tree->isBrowsing())
            return false;
        const QList<QTreeWidgetItem*> labnet = tree->findItems(QStringLiteral("LABNET"), Qt::MatchExactly);
        const QList<QTreeWidgetItem*> othernet = tree->findItems(QStringLiteral("OTHERNET"), Qt::MatchExactly);
        if (labnet.isEmpty() || othernet.isEmpty()) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            return false;
        }
        QTreeWidgetItem* domain = labnet.first();
        if (domain->childCount() == 0 && TNetworkBrowser::HasChildren(domain)) {
            const QRect row = tree->visualItemRect(domain);
            QTest::mouseClick(
                tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree->indentation() / 2, row.center().y()));
            return false;
        }
        if (child(domain, QStringLiteral("HOST1")) == nullptr || child(domain, QStringLiteral("HOST2")) == nullptr) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(labnetListed(), kBrowseListTimeout);

    // HOST3 belongs to the other workgroup.
    QTreeWidgetItem* labnet = tree->findItems(QStringLiteral("LABNET"), Qt::MatchExactly).first();
    QCOMPARE(child(labnet, QStringLiteral("HOST3")), nullptr);
    for (int i = 0; i < labnet->childCount(); ++i)
        QCOMPARE(TNetworkBrowser::ImageIndex(labnet->child(i)), TNetworkBrowser::kComputerImage);

    const QRect row = tree->visualItemRect(child(labnet, QStringLiteral("HOST2")));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    QCOMPARE(tree->iComputerCount(), 1);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("ComputerNameEdit"))->text(), QStringLiteral("HOST2"));
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("SubmitButton"))->isEnabled());

    // Listings given up on the way are still out on the network: they end
    // before the program does.
    auto browseDispatcher = tree->dispatcher();
    QTRY_COMPARE_WITH_TIMEOUT(browseDispatcher.use_count(), 2, kBrowseListTimeout); // ours and the tree's
}

QTEST_MAIN(TestComputerBrowserLab)
#include "TestComputerBrowserLab.moc"
