// The computer browser dialog against a fake network: its form, the busy
// indicator and its timer, the results of OK, Cancel and the close box, and
// the main window's "..." button that opens it.

#include "FindControl.h"
#include "qt/ComputerBrowserUnit.h"
#include "FakeNetwork.h"
#include "qt/MainFormUnit.h"
#include "qt/NetworkBrowser.h"
#include "qt/ProgressBarXPUnit.h"
#include "qt/QtDispatcher.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test calls init before and cleanup after each test function and each data row, so every test
// gets a fresh fake network and a fresh dialog; the helpers below drive the tree by mouse clicks
// at points computed from row rectangles.
class TestComputerBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formHasTheDesignedControls_data();
    void formHasTheDesignedControls();
    void formLooksAsDesigned();
    void buttonsLookLikeOffice2003();
    void timerRunsFromCreation_data();
    void timerRunsFromCreation();
    void busyIndicatorFollowsDomainLoads();
    void okReturnsThePickedComputers_data();
    void okReturnsThePickedComputers();
    void cancelKeepsTheLastAnswer_data();
    void cancelKeepsTheLastAnswer();
    void enterClicksTheFocusedButton_data();
    void enterClicksTheFocusedButton();
    void eachShowingStartsAgain();
    void opensWhereItWasClosed();
    void browseButtonFillsTheNameField_data();
    void browseButtonFillsTheNameField();
    void emptyAnswerAfterAJobDisablesSubmit();

private:
    // Looks up a control of the dialog by object name; a missing one ends the run through
    // findControl.
    template <class T>
    T* control(const char* name) const
    {
        return findControl<T>(m_form.get(), name);
    }
    TNetworkBrowser* tree() const { return control<TNetworkBrowser>("NetworkBrowser"); }
    TProgressBarXP* bar() const { return control<TProgressBarXP>("ProgressBarXP"); }
    QLabel* busyLabel() const { return control<QLabel>("BusyLabel"); }
    // Returns the top-level item whose text is exactly the domain, or with a computer named, that
    // item's direct child of that name; either missing ends the run.
    QTreeWidgetItem* node(const QString& domain, const QString& computer = QString()) const;
    // Shows the dialog and waits until it is exposed and the domain listing has finished.
    void showAndList();
    void loadDomain(const QString& domain);
    void pick(const QString& domain, const QString& computer);
    void tick(QTreeWidgetItem* item);

    // Both are reset by hand in cleanup, the form before the network.
    std::unique_ptr<FakeNetwork> m_net;
    std::unique_ptr<TComputerBrowserForm> m_form;
};

void TestComputerBrowser::init()
{
    m_net = std::make_unique<FakeNetwork>();
    // EMPTY gets no computers; LABNET's three names are the answer when the whole domain is
    // ticked.
    m_net->setDomains({"LABNET", "OTHERNET", "EMPTY"});
    m_net->setComputers("LABNET", {"HOST1", "HOST2", "HOST4"});
    m_net->setComputers("OTHERNET", {"HOST3"});
    m_form = std::make_unique<TComputerBrowserForm>();
    // Set before any showing, so even the first domain listing reads the fake network.
    tree()->SetEnumeration(m_net->enumeration());
}

// No browse thread may outlive its test.
void TestComputerBrowser::cleanup()
{
    // Unblocks every held load, then takes a copy of the tree's dispatcher before the form, and
    // the tree with it, is destroyed.
    m_net->releaseAll();
    auto dispatcher = tree()->dispatcher();
    m_form.reset();
    // Once every browse thread has let go, this copy is the only owner left; waits up to ten
    // seconds for that.
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.use_count(), 1, 10000);
    // The network is destroyed only after no thread can still be reading it.
    m_net.reset();
}

QTreeWidgetItem* TestComputerBrowser::node(const QString& domain, const QString& computer) const
{
    // Only top-level items are searched, by exact text in column 0.
    const QList<QTreeWidgetItem*> domains = tree()->findItems(domain, Qt::MatchExactly);
    if (domains.isEmpty())
        qFatal("no domain %s", qPrintable(domain));
    if (computer.isEmpty())
        return domains.first();
    // Computers are looked for one level below their domain only.
    for (int i = 0; i < domains.first()->childCount(); ++i) {
        if (domains.first()->child(i)->text(0) == computer)
            return domains.first()->child(i);
    }
    // qFatal does not return, so no value is needed after it.
    qFatal("no computer %s", qPrintable(computer));
}

void TestComputerBrowser::showAndList()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // QTRY_VERIFY keeps processing events while it waits, which lets the listing's results reach
    // the tree.
    QTRY_VERIFY(!tree()->isBrowsing());
}

void TestComputerBrowser::loadDomain(const QString& domain)
{
    // Clicks half an indent to the left of the item's rectangle, on its branch indicator, so the
    // domain expands and loads its computers without being selected.
    const QRect row = tree()->visualItemRect(node(domain));
    QTest::mouseClick(
        tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree()->indentation() / 2, row.center().y()));
    QTRY_VERIFY(!tree()->isBrowsing());
}

// Selects a node by a click on its label.
void TestComputerBrowser::pick(const QString& domain, const QString& computer)
{
    const QRect row = tree()->visualItemRect(node(domain, computer));
    // 40 px into the row lands on the item's text, which selects it.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
}

void TestComputerBrowser::tick(QTreeWidgetItem* item)
{
    const QRect row = tree()->visualItemRect(item);
    // 8 px into the row lands at its very start, where the click ticks the item; used only in
    // multiple-selection mode.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
}

// ---------------------------------------------------------------- the form

void TestComputerBrowser::formHasTheDesignedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Empty text means no caption is checked: the image, the tree and the bar have none.
    QTest::addRow("Image1") << "Image1" << QRect(7, 0, 48, 48) << QString();
    QTest::addRow("Label1") << "Label1" << QRect(56, 12, 192, 22) << "Browse for a computer";
    QTest::addRow("BusyLabel") << "BusyLabel" << QRect(9, 46, 121, 13) << "Searching Network...";
    QTest::addRow("ConnectButton") << "ConnectButton" << QRect(127, 291, 79, 26) << "OK";
    QTest::addRow("cxButton2") << "cxButton2" << QRect(207, 291, 79, 26) << "Cancel";
    QTest::addRow("NetworkBrowser") << "NetworkBrowser" << QRect(8, 64, 275, 219) << QString();
    QTest::addRow("ProgressBarXP") << "ProgressBarXP" << QRect(135, 46, 148, 13) << QString();
}

void TestComputerBrowser::formHasTheDesignedControls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QWidget* widget = control<QWidget>(qPrintable(name));
    QCOMPARE(widget->geometry(), geometry);
    // A label's caption must show in full: its size hint may not be wider than the designed width.
    if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !text.isEmpty()) {
        QCOMPARE(label->text(), text);
        QVERIFY2(label->sizeHint().width() <= geometry.width(), "the text is cut off");
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
        // Neither is the default or the cancel button: the handlers set the result.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void TestComputerBrowser::formLooksAsDesigned()
{
    // Fixed size: the minimum and maximum sizes are equal, so the dialog cannot be resized.
    QCOMPARE(m_form->size(), QSize(291, 322));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(m_form->windowTitle().isEmpty());
    // The masked window type must be exactly Qt::Tool, and the close box must still be there.
    QCOMPARE(m_form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(m_form->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!m_form->isVisible()); // created hidden
    QCOMPARE(m_form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(m_form->font().pixelSize(), 11);

    const QFont title = control<QLabel>("Label1")->font();
    QCOMPARE(title.family(), QStringLiteral("Arial"));
    QCOMPARE(title.pixelSize(), 19);
    QVERIFY(busyLabel()->font().bold());
    QVERIFY(!control<QLabel>("Image1")->pixmap().isNull());
    QCOMPARE(control<QLabel>("Image1")->pixmap().size(), QSize(48, 48));

    // The tree: multiple selection and indent 19 as placed, four 16 x 16 images.
    QVERIFY(tree()->bMultiSelect());
    QCOMPARE(tree()->indentation(), 19);
    // Four images, each checked below to be 16 × 16.
    QCOMPARE(tree()->Images().size(), 4);
    for (const QPixmap& image : tree()->Images())
        QCOMPARE(image.size(), QSize(16, 16));

    QCOMPARE(bar()->MaxPosition(), 100);
    QCOMPARE(bar()->MinPosition(), 0);
    // isHidden rather than isVisible: the form is not shown yet, so nothing is visible, but
    // neither control was hidden on its own.
    QVERIFY(!bar()->isHidden());
    QVERIFY(!busyLabel()->isHidden());

    // Tab order: OK, Cancel, the tree.
    QCOMPARE(control<QWidget>("ConnectButton")->nextInFocusChain(), control<QWidget>("cxButton2"));
    // The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(control<QWidget>("cxButton2")->nextInFocusChain(), static_cast<QWidget*>(tree()));
}

// Blue faces in a dark blue frame for the dialog's two buttons; the main
// window's buttons keep the native look.
void TestComputerBrowser::buttonsLookLikeOffice2003()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    for (const char* name : {"ConnectButton", "cxButton2"}) {
        const QImage face = control<QPushButton>(name)->grab().toImage();
        // Pixels are sampled at logical points scaled by the device pixel ratio, so high-dpi
        // screens read the same places.
        const qreal scale = face.devicePixelRatio();
        const QColor top = face.pixelColor(qRound(40 * scale), qRound(3 * scale));
        const QColor bottom = face.pixelColor(qRound(40 * scale), qRound(22 * scale));
        const QColor frame = face.pixelColor(qRound(40 * scale), 0);
        // Top row near full blue, bottom row clearly more blue than red and darker than the top,
        // the frame row blue with little red.
        QVERIFY2(top.blue() > 230 && top.red() < top.blue(), name);
        QVERIFY2(bottom.blue() > bottom.red() + 50 && bottom.lightness() < top.lightness(), name);
        QVERIFY2(frame.blue() > 100 && frame.red() < 40, name);
    }
    // The main window's buttons must carry no style sheet at all.
    TMainForm window;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        QVERIFY2(button->styleSheet().isEmpty(), qPrintable(button->objectName()));
}

// Each tick moves the bar one step; both 99 and 100 go to 0, so once running it cycles through 0
// to 99.
void TestComputerBrowser::timerRunsFromCreation_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("next");
    QTest::addRow("as designed") << 100 << 0; // 100 lasts only until the first tick
    QTest::addRow("empty") << 0 << 1;
    QTest::addRow("middle") << 41 << 42;
    QTest::addRow("last step") << 98 << 99;
    QTest::addRow("wraps") << 99 << 0;
}

void TestComputerBrowser::timerRunsFromCreation()
{
    QFETCH(int, position);
    QFETCH(int, next);
    auto* timer = control<QTimer>("Timer");
    // The timer starts when the form is created, even though the form is still hidden.
    QVERIFY(timer->isActive()); // hidden, and running
    QCOMPARE(timer->interval(), 2);
    QVERIFY(!m_form->isVisible());
    const int seen = bar()->Position();
    // Waits until the position changes by itself, showing that the timer drives the bar.
    QTRY_VERIFY(bar()->Position() != seen);

    // Stopped, so only the direct TimerTimer call below moves the bar.
    timer->stop();
    bar()->SetPosition(position);
    m_form->TimerTimer();
    QCOMPARE(bar()->Position(), next);
}

// ---------------------------------------------------------------- showing and loading

void TestComputerBrowser::busyIndicatorFollowsDomainLoads()
{
    // First showing: there from the start, gone once the domains are listed.
    m_net->hold(FakeNetwork::kDomainList);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(bar()->isVisible());
    QVERIFY(busyLabel()->isVisible());
    // Once the held listing is released the bar and label go away.
    m_net->release(FakeNetwork::kDomainList);
    QTRY_VERIFY(!tree()->isBrowsing());
    QVERIFY(!bar()->isVisible());
    QVERIFY(!busyLabel()->isVisible());

    // A domain's computers bring it back.
    m_net->hold("LABNET");
    const QRect row = tree()->visualItemRect(node("LABNET"));
    QTest::mouseClick(
        tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree()->indentation() / 2, row.center().y()));
    QTRY_VERIFY(bar()->isVisible());
    QVERIFY(busyLabel()->isVisible());
    m_net->release("LABNET");
    QTRY_VERIFY(!bar()->isVisible());
    QVERIFY(!busyLabel()->isVisible());

    // Later showings list the domains without it; only the tree looks busy.
    m_form->close();
    // The second showing starts a second domain listing; the count of 2 includes the first
    // showing's.
    m_net->hold(FakeNetwork::kDomainList);
    m_form->show();
    QTRY_COMPARE(m_net->started(FakeNetwork::kDomainList), 2);
    // On later showings the bar and label stay hidden; the tree is disabled and shows a wait
    // cursor instead.
    QVERIFY(!bar()->isVisible());
    QVERIFY(!busyLabel()->isVisible());
    QVERIFY(!tree()->isEnabled());
    QCOMPARE(tree()->cursor().shape(), Qt::WaitCursor);
    m_net->release(FakeNetwork::kDomainList);
    QTRY_VERIFY(tree()->isEnabled());
}

void TestComputerBrowser::okReturnsThePickedComputers_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QStringList>("ticks"); // "DOMAIN" or "DOMAIN/COMPUTER"; single: the one selected
    QTest::addColumn<QString>("answer");

    // With ticks the answer joins the ticked computers with commas in tick order; a ticked domain
    // stands for all its computers; with single selection only a selected computer counts, and a
    // selected domain gives an empty answer.
    QTest::addRow("three ticked, in tick order")
        << true << QStringList {"OTHERNET/HOST3", "LABNET/HOST4", "LABNET/HOST1"} << "HOST3,HOST4,HOST1";
    QTest::addRow("one ticked") << true << QStringList {"LABNET/HOST2"} << "HOST2";
    QTest::addRow("a ticked domain") << true << QStringList {"LABNET"} << "HOST1,HOST2,HOST4";
    QTest::addRow("nothing ticked") << true << QStringList {} << "";
    QTest::addRow("single, a computer") << false << QStringList {"OTHERNET/HOST3"} << "HOST3";
    QTest::addRow("single, a domain") << false << QStringList {"LABNET"} << "";
    QTest::addRow("single, nothing") << false << QStringList {} << "";
}

void TestComputerBrowser::okReturnsThePickedComputers()
{
    QFETCH(bool, multi);
    QFETCH(QStringList, ticks);
    QFETCH(QString, answer);

    tree()->SetbMultiSelect(multi);
    QSignalSpy finished(m_form.get(), &QDialog::finished);
    // A stale answer is set first, so every row's answer, even an empty one, must replace it.
    m_form->SetSelectedComputers(QStringLiteral("stale"));
    showAndList();
    // Both domains are loaded, so every node the rows name exists.
    loadDomain("LABNET");
    loadDomain("OTHERNET");
    for (const QString& path : ticks) {
        // For a bare domain the second section is empty, so node returns the domain item itself.
        QTreeWidgetItem* item = node(path.section('/', 0, 0), path.section('/', 1));
        if (multi)
            tick(item);
        else
            pick(path.section('/', 0, 0), path.section('/', 1));
    }

    QTest::mouseClick(control<QPushButton>("ConnectButton"), Qt::LeftButton);
    QCOMPARE(m_form->SelectedComputers(), answer);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), TComputerBrowserForm::kModalResultOk);
    // finished carries kModalResultOk, while QDialog::result() reads 1.
    QCOMPARE(m_form->result(), 1);
}

void TestComputerBrowser::cancelKeepsTheLastAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("Cancel") << "cancel";
    QTest::addRow("close box") << "close";
}

void TestComputerBrowser::cancelKeepsTheLastAnswer()
{
    QFETCH(QString, how);
    showAndList();
    loadDomain("LABNET");
    tick(node("LABNET", "HOST1"));
    // The first round leaves "HOST1" as the answer.
    QTest::mouseClick(control<QPushButton>("ConnectButton"), Qt::LeftButton);
    QCOMPARE(m_form->SelectedComputers(), QStringLiteral("HOST1"));

    // The spy is made after the first round, so it counts only the second closing.
    QSignalSpy finished(m_form.get(), &QDialog::finished);
    showAndList();
    loadDomain("LABNET");
    tick(node("LABNET", "HOST2"));
    // Escape is no way out: neither button is the cancel button.
    QTest::keyClick(tree(), Qt::Key_Escape);
    QVERIFY(m_form->isVisible());
    // Either way out must keep the first round's answer and report kModalResultCancel.
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(control<QPushButton>("cxButton2"), Qt::LeftButton);
    else
        QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->SelectedComputers(), QStringLiteral("HOST1"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), TComputerBrowserForm::kModalResultCancel);
}

void TestComputerBrowser::enterClicksTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addRow("OK, Return") << "ConnectButton" << int(Qt::Key_Return) << TComputerBrowserForm::kModalResultOk;
    QTest::addRow("OK, Enter") << "ConnectButton" << int(Qt::Key_Enter) << TComputerBrowserForm::kModalResultOk;
    QTest::addRow("Cancel, Return") << "cxButton2" << int(Qt::Key_Return) << TComputerBrowserForm::kModalResultCancel;
}

// Neither button is the default one, so Enter goes to the focused control:
// on a button it clicks it, as space does.
void TestComputerBrowser::enterClicksTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, result);
    showAndList();
    loadDomain("LABNET");
    tick(node("LABNET", "HOST2"));
    QSignalSpy finished(m_form.get(), &QDialog::finished);
    auto* pushButton = control<QPushButton>(qPrintable(button));
    // The window is activated first, because focus only takes in the active window; QTRY waits for
    // the window system.
    m_form->activateWindow();
    pushButton->setFocus();
    QTRY_VERIFY(pushButton->hasFocus());
    QTest::keyClick(pushButton, Qt::Key(key));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    // The form is fresh from init, so after Cancel there is no earlier answer and the text is
    // empty.
    QCOMPARE(m_form->SelectedComputers(),
             result == TComputerBrowserForm::kModalResultOk ? QStringLiteral("HOST2") : QString());
}

// Each showing rebuilds the tree; a load still running when the dialog
// closes goes on in the hidden tree, and the next showing discards it.
void TestComputerBrowser::eachShowingStartsAgain()
{
    showAndList();
    loadDomain("OTHERNET");
    // LABNET's load is held, so it is still running when Cancel closes the dialog.
    m_net->hold("LABNET");
    loadDomain("OTHERNET"); // loaded already: nothing happens
    const QRect row = tree()->visualItemRect(node("LABNET"));
    QTest::mouseClick(
        tree()->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree()->indentation() / 2, row.center().y()));
    // Waits until the held load has really started before closing.
    QTRY_COMPARE(m_net->started("LABNET"), 1);
    QTest::mouseClick(control<QPushButton>("cxButton2"), Qt::LeftButton);
    QVERIFY(!m_form->isVisible());

    m_net->release("LABNET");
    QTRY_COMPARE(node("LABNET")->childCount(), 3); // filled while hidden
    QVERIFY(!tree()->isBrowsing());

    // The new showing lists three domains again, none with children and no computers counted.
    showAndList();
    QCOMPARE(tree()->topLevelItemCount(), 3);
    QCOMPARE(node("LABNET")->childCount(), 0);
    QCOMPARE(node("OTHERNET")->childCount(), 0);
    QCOMPARE(tree()->iComputerCount(), 0);
}

void TestComputerBrowser::opensWhereItWasClosed()
{
    showAndList();
    // The first showing is centred on the available area of the dialog's screen.
    const QRect screen = m_form->screen()->availableGeometry();
    // Within the frame's few pixels, which are not known before the first showing.
    QVERIFY((m_form->geometry().center() - screen.center()).manhattanLength() <= 8);

    // The position reached by move is read back, because the window system may adjust it.
    m_form->move(40, 50);
    const QPoint moved = m_form->pos();
    QTest::mouseClick(control<QPushButton>("cxButton2"), Qt::LeftButton);
    showAndList();
    QCOMPARE(m_form->pos(), moved);
}

// ---------------------------------------------------------------- the main window's "..."

void TestComputerBrowser::browseButtonFillsTheNameField_data()
{
    QTest::addColumn<QString>("pick");  // "DOMAIN/COMPUTER", "DOMAIN" or empty
    QTest::addColumn<QString>("close"); // "ok", "cancel", "close"
    QTest::addColumn<QString>("name");  // the name field afterwards
    QTest::addColumn<bool>("submit");

    QTest::addRow("OK with a computer") << "LABNET/HOST2"
                                        << "ok"
                                        << "HOST2" << true;
    QTest::addRow("OK with a domain") << "LABNET"
                                      << "ok"
                                      << "" << false;
    QTest::addRow("OK with nothing") << ""
                                     << "ok"
                                     << "" << false;
    QTest::addRow("Cancel") << "LABNET/HOST2"
                            << "cancel"
                            << "typed" << true;
    QTest::addRow("close box") << "LABNET/HOST2"
                               << "close"
                               << "typed" << true;
}

void TestComputerBrowser::browseButtonFillsTheNameField()
{
    QFETCH(QString, pick);
    QFETCH(QString, close);
    QFETCH(QString, name);
    QFETCH(bool, submit);

    TMainForm window;
    // The main window opens this test's dialog; cleanup still owns and destroys it.
    window.SetComputerBrowserForm(m_form.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* nameEdit = window.findChild<QLineEdit*>(QStringLiteral("ComputerNameEdit"));
    auto* submitButton = window.findChild<QPushButton*>(QStringLiteral("SubmitButton"));
    // "typed" goes in first, so the Cancel and close rows can show that the field is left alone.
    QTest::keyClicks(nameEdit, QStringLiteral("typed"));

    QVERIFY(tree()->bMultiSelect()); // as placed on the form; the main window picks one
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ComputerBrowseButton")), Qt::LeftButton);
    QTRY_VERIFY(m_form->isVisible());
    QCOMPARE(m_form->windowModality(), Qt::ApplicationModal);
    // The main window opens the dialog application-modal and switches the tree to single
    // selection.
    QVERIFY(!tree()->bMultiSelect());
    QTRY_VERIFY(!tree()->isBrowsing());
    loadDomain("LABNET");
    // this-> is needed because the local QString pick hides the member function.
    if (!pick.isEmpty())
        this->pick(pick.section('/', 0, 0), pick.section('/', 1));

    if (close == QLatin1String("ok"))
        QTest::mouseClick(control<QPushButton>("ConnectButton"), Qt::LeftButton);
    else if (close == QLatin1String("cancel"))
        QTest::mouseClick(control<QPushButton>("cxButton2"), Qt::LeftButton);
    else
        m_form->close();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(nameEdit->text(), name);
    QCOMPARE(submitButton->isEnabled(), submit);

    // The dialog is reused: a second "..." opens it again, and Cancel leaves
    // the answer of the first.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ComputerBrowseButton")), Qt::LeftButton);
    QTRY_VERIFY(m_form->isVisible());
    QTRY_VERIFY(!tree()->isBrowsing());
    QTest::mouseClick(control<QPushButton>("cxButton2"), Qt::LeftButton);
    QCOMPARE(nameEdit->text(), name);
}

// After a job Submit is enabled whatever the field holds; an empty answer
// counts as an edit of the name even when the field was empty already.
void TestComputerBrowser::emptyAnswerAfterAJobDisablesSubmit()
{
    TMainForm window;
    window.SetComputerBrowserForm(m_form.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* nameEdit = window.findChild<QLineEdit*>(QStringLiteral("ComputerNameEdit"));
    auto* submitButton = window.findChild<QPushButton*>(QStringLiteral("SubmitButton"));
    QTest::keyClicks(nameEdit, QStringLiteral("no such host")); // refused before anything goes on the wire
    // Submit starts a job; the field is cleared while it runs, and FWorker turning null shows the
    // job has ended.
    QTest::mouseClick(submitButton, Qt::LeftButton);
    nameEdit->clear();
    QTRY_VERIFY_WITH_TIMEOUT(window.FWorker == nullptr, 30000);
    // After the job Submit is enabled even though the field is empty.
    QVERIFY(submitButton->isEnabled());

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ComputerBrowseButton")), Qt::LeftButton);
    QTRY_VERIFY(m_form->isVisible());
    QTRY_VERIFY(!tree()->isBrowsing());
    // Nothing is picked, so OK gives an empty answer; it still counts as an edit of the name and
    // disables Submit.
    QTest::mouseClick(control<QPushButton>("ConnectButton"), Qt::LeftButton);
    QVERIFY(nameEdit->text().isEmpty());
    QVERIFY(!submitButton->isEnabled());

    auto dispatcher = window.dispatcher();
    // The count settles at 2 once the worker's reference is gone; waiting for it keeps the worker
    // from outliving the window.
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.use_count(), 2, 30000); // the worker has let go
}

// QTEST_MAIN creates the application and runs the private slots in declaration order, each data
// function's rows one by one, with init and cleanup around each.
QTEST_MAIN(TestComputerBrowser)
#include "TestComputerBrowser.moc"
