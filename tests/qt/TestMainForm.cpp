/*
 * Drives the main window with Qt Test as a user would, finding controls by object name, clicking
 * and typing, then checking how the account fields, Submit and Cancel, the status label, the
 * progress bar and its timer, the pictures, the links and the tab order respond. Each test gets a
 * new, shown window from init(). Jobs are started with a computer name the platform rejects
 * locally, so they end in an error without a network. The form's dispatcher is shared with its
 * workers, so its use count shows whether any worker still holds it, and cleanup() waits on that
 * before the next test. Direct calls to ShowStatus, ShowError, CancelChange and ProgressTimerTimer
 * check the callbacks and ticks without waiting for a worker or the timer.
 */
#include "FindControl.h"
#include "qt/MainFormUnit.h"
#include "qt/ProgressBarXPUnit.h"
#include "qt/QtDispatcher.h"

#include "engine/BeaconryThread.h"
#ifndef Q_OS_WIN
#include "platform/linux/Shell.h"
#endif

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <memory>

// Names that the platform refuses before anything goes on the wire: a job with
// them ends quickly in an error, without a network.
namespace {

// Used as the computer name by every test that starts a job; the busy status then reads "Updating
// (no such host)".
const QString kLocalFailure = QStringLiteral("no such host");
// Blue is the colour of plain status and of Label5; red is the colour of errors and of Label4.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Reads the WindowText role, which is the role the colour checks against kBlue and kRed expect the
// form to set.
QColor textColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// The Base role tells an account edit's state: button face while disabled, window colour while
// enabled.
QColor baseColour(const QWidget* widget)
{
    return widget->palette().color(QPalette::Base);
}

// The Active Button colour of the application palette, the expected grey of panels and disabled
// edits.
QColor buttonFace()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor windowColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

// Each slot runs between init() and cleanup(), so every test starts from a new window with No and
// Enable checked and no job.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsIdleWithNoChecked();
    void paintsWhiteWindowAndGreyPanels();
    void textsFitBesideTheirNeighbours();
    void tabRunsThroughTheSteps();
    void submitFollowsTheTrimmedName_data();
    void submitFollowsTheTrimmedName();
    void credentialsFollowTheAnswer_data();
    void credentialsFollowTheAnswer();
    void passwordShowsStars();
    void enterKeyFlow_data();
    void enterKeyFlow();
    void enterClicksTheFocusedButton_data();
    void enterClicksTheFocusedButton();
    void jobGoesBusyThenReportsAndIdles();
    void statusShowsWorkerTexts_data();
    void statusShowsWorkerTexts();
    void cancelDetachesTheJob();
    void submitAfterJobWhateverTheName();
    void enterInDomainSubmitsWhileBusy();
    void progressTimerSweeps();
    void linksOpenTheMakersPages_data();
    void linksOpenTheMakersPages();
    void showsItsPictures();
    void bannerIsProgressiveJpeg();
    void iconHasThreeSizesInTwoDepths();
    void windowGoneWhileJobWaits();
    void savesScreenshotsForReview();

private:
    // Every lookup goes through the current m_form, so the helpers always reach the window made by
    // the latest init(), including one recreated inside a test.
    template <class T>
    T* control(const char* name) const
    {
        return findControl<T>(m_form.get(), name);
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QRadioButton* radio(const char* name) const { return control<QRadioButton>(name); }
    QLabel* status() const { return control<QLabel>("StatusLabel"); }
    TProgressBarXP* bar() const { return control<TProgressBarXP>("StatusProgressBar"); }
    QTimer* timer() const { return control<QTimer>("ProgressTimer"); }
    bool isIdle() const;
    // True once the form's own copy of the dispatcher is the only one left, that is, no worker
    // still holds it.
    bool noWorkerLeft() const { return m_form->dispatcher().use_count() == 1; }

    // A unique_ptr so that a test can destroy the window mid-job and put a new one in its place.
    std::unique_ptr<TMainForm> m_form;
};

bool TestMainForm::isIdle() const
{
    // All five conditions must hold at once; tests wrap this in QTRY_VERIFY because the worker
    // reports back later on the event loop.
    return m_form->FWorker == nullptr && !button("CancelButton")->isEnabled() && bar()->isHidden()
           && !timer()->isActive() && bar()->Position() == 0;
}

void TestMainForm::init()
{
    // Shown and exposed before the test, so focus, grabs and mouse clicks act on a real on-screen
    // window.
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// No worker may outlive its test: it would report into the next one.
void TestMainForm::cleanup()
{
    // The copy is taken before the form goes, so the count can still be watched afterwards; it
    // reaches 1 once every worker has let go, within at most 30 s.
    auto dispatcher = m_form->dispatcher();
    m_form.reset();
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.use_count(), 1, 30000);
}

void TestMainForm::startsIdleWithNoChecked()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Quorvane Tollmere"));
    // Minimum equal to maximum makes the window a fixed 428 by 398, and only the minimize button
    // is offered.
    QCOMPARE(m_form->size(), QSize(428, 398));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));

    QVERIFY(radio("NoRadioButton")->isChecked());
    QVERIFY(!radio("YesRadioButton")->isChecked());
    // No is checked at start, so every account label and edit starts disabled.
    for (const char* name :
         {"UserNameLabel", "UserNameEdit", "PasswordLabel", "PasswordEdit", "DomainLabel", "DomainEdit"})
        QVERIFY2(!control<QWidget>(name)->isEnabled(), name);
    for (const char* name : {"UserNameEdit", "PasswordEdit", "DomainEdit"})
        QCOMPARE(baseColour(edit(name)), buttonFace());
    QVERIFY(edit("ComputerNameEdit")->text().isEmpty());
    QVERIFY(edit("ComputerNameEdit")->font().bold());

    QVERIFY(!button("SubmitButton")->isEnabled());
    QVERIFY(!button("CancelButton")->isEnabled());
    QVERIFY(isIdle());
    // With two points per tick, a full sweep of 50 ticks at 20 ms takes one second.
    QCOMPARE(timer()->interval(), 20);
    QVERIFY(status()->text().isEmpty());

    QVERIFY(radio("EnableRadioButton")->isChecked());
    QVERIFY(!control<QCheckBox>("RebootCheckBox")->isChecked());
    // Push buttons leave Enter and Escape to the focused control.
    for (QPushButton* push : m_form->findChildren<QPushButton*>())
        QVERIFY2(!push->isDefault() && !push->autoDefault(), qPrintable(push->objectName()));
}

void TestMainForm::paintsWhiteWindowAndGreyPanels()
{
    // The grab is in device pixels, so at() scales logical coordinates; on a 2x screen at(426,
    // 300) reads pixel (852, 600).
    const QImage shot = m_form->grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return shot.pixelColor(qRound(x * scale), qRound(y * scale)); };
    QCOMPARE(at(4, 145), QColor(Qt::white)); // between the first two panels
    QCOMPARE(at(426, 300), QColor(Qt::white));
    QCOMPARE(at(9 + 400, 88 + 50), buttonFace());  // step 1
    QCOMPARE(at(9 + 400, 147 + 90), buttonFace()); // step 2
    QCOMPARE(at(9 + 400, 247 + 60), buttonFace()); // step 3

    // Label4 is red and Label5 is blue, underlined and bold, the look of a link.
    QCOMPARE(textColour(control<QLabel>("Label4")), kRed);
    QCOMPARE(textColour(control<QLabel>("Label5")), kBlue);
    QVERIFY(control<QLabel>("Label5")->font().underline());
    QVERIFY(control<QLabel>("Label5")->font().bold());
    QCOMPARE(textColour(status()), kRed);
}

// The window has fixed pixel sizes: a wider font than the one it was made for
// pushes labels into the edits beside them and cuts texts off.
void TestMainForm::textsFitBesideTheirNeighbours()
{
    // Labels without text are skipped; every other label must lie inside its parent, be at least
    // as wide as its size hint and overlap no sibling that is not itself a label.
    for (QLabel* label : m_form->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QWidget* parent = label->parentWidget();
        QVERIFY2(parent->rect().contains(label->geometry()), qPrintable(label->objectName()));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == label || qobject_cast<const QLabel*>(sibling) != nullptr)
                continue;
            QVERIFY2(!label->geometry().intersects(sibling->geometry()),
                     qPrintable(label->objectName() + " overlaps " + sibling->objectName()));
        }
    }
    // The text must leave more than 16 pixels of the button's width free: an 80 pixel button
    // allows text up to 63 pixels wide.
    for (const char* name :
         {"ExitButton", "SubmitButton", "CancelButton", "EnableRadioButton", "DisableRadioButton", "RebootCheckBox"}) {
        const auto* widget = control<QAbstractButton>(name);
        const int textWidth = widget->fontMetrics().horizontalAdvance(widget->text());
        QVERIFY2(textWidth < widget->width() - 16, name);
    }
}

void TestMainForm::tabRunsThroughTheSteps()
{
    // Checking Yes enables the account edits, and a non-empty name enables Submit, so every step
    // has a focusable control.
    QTest::mouseClick(radio("YesRadioButton"), Qt::LeftButton); // every account field takes part
    QTRY_VERIFY(edit("UserNameEdit")->isEnabled());
    edit("ComputerNameEdit")->setText(QStringLiteral("x")); // Submit takes part too
    edit("ComputerNameEdit")->setFocus();
    QTRY_VERIFY(edit("ComputerNameEdit")->hasFocus());

    QStringList visited {QStringLiteral("ComputerNameEdit")};
    // Twelve tabs give thirteen entries: after ExitButton focus wraps to ComputerNameEdit and the
    // first two stops repeat; Cancel is disabled while idle and never visited.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    // A radio group is one stop: its checked button.
    const QStringList expected {"ComputerNameEdit",
                                "ComputerBrowseButton",
                                "YesRadioButton",
                                "UserNameEdit",
                                "PasswordEdit",
                                "DomainEdit",
                                "SubmitButton",
                                "EnableRadioButton",
                                "RebootCheckBox",
                                "ExitButton",
                                "ComputerNameEdit",
                                "ComputerBrowseButton",
                                "YesRadioButton"};
    QCOMPARE(visited, expected);
}

void TestMainForm::submitFollowsTheTrimmedName_data()
{
    // Names made only of blanks or tabs leave Submit disabled; anything that survives trimming,
    // even one punctuation mark, enables it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addRow("blanks only") << QStringLiteral("   ") << false;
    QTest::addRow("tab") << QStringLiteral("\t") << false;
    QTest::addRow("one letter") << QStringLiteral("A") << true;
    QTest::addRow("name within blanks") << QStringLiteral("  PC1 ") << true;
    QTest::addRow("punctuation") << QStringLiteral("!") << true;
}

void TestMainForm::submitFollowsTheTrimmedName()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    // Typed key by key, so Submit is judged through the same path as a user's typing.
    QTest::keyClicks(edit("ComputerNameEdit"), typed);
    QCOMPARE(button("SubmitButton")->isEnabled(), enabled);
    // Emptying the field again disables it.
    edit("ComputerNameEdit")->clear();
    QVERIFY(!button("SubmitButton")->isEnabled());
}

void TestMainForm::credentialsFollowTheAnswer_data()
{
    // Steps are separated by ", "; the first letter picks the action (c click, f focus, k key),
    // and the rest names a radio button or a key.
    QTest::addColumn<QString>("steps"); // c: click, then a button; k: key on the focused button
    QTest::addColumn<bool>("enabled");
    QTest::addRow("click Yes") << "c Yes" << true;
    QTest::addRow("click Yes then No") << "c Yes, c No" << false;
    QTest::addRow("arrow from No to Yes") << "f No, k Left" << true;
    QTest::addRow("arrow from Yes to No") << "c Yes, k Right" << false;
    QTest::addRow("space on Yes") << "f Yes, k Space" << true;
}

void TestMainForm::credentialsFollowTheAnswer()
{
    QFETCH(QString, steps);
    QFETCH(bool, enabled);
    for (const QString& step : steps.split(QStringLiteral(", "))) {
        // Drops the action letter and its space: "c Yes" gives "Yes", and the control looked up is
        // "YesRadioButton".
        const QString what = step.mid(2);
        if (step.startsWith('c')) {
            QTest::mouseClick(radio(qPrintable(what + "RadioButton")), Qt::LeftButton);
        } else if (step.startsWith('f')) {
            radio(qPrintable(what + "RadioButton"))->setFocus();
            QTRY_VERIFY(radio(qPrintable(what + "RadioButton"))->hasFocus());
        } else {
            // Any key name other than Left or Right is sent as Space.
            const Qt::Key key = what == "Left" ? Qt::Key_Left : what == "Right" ? Qt::Key_Right : Qt::Key_Space;
            QTest::keyClick(QApplication::focusWidget(), key);
        }
    }
    // "f No, k Left" moves the check from No to Yes, so the account fields must end enabled.
    QCOMPARE(radio("YesRadioButton")->isChecked(), enabled);
    for (const char* name :
         {"UserNameLabel", "UserNameEdit", "PasswordLabel", "PasswordEdit", "DomainLabel", "DomainEdit"})
        QVERIFY2(control<QWidget>(name)->isEnabled() == enabled, name);
    // Enabled edits take the window colour, disabled ones the button face.
    for (const char* name : {"UserNameEdit", "PasswordEdit", "DomainEdit"})
        QCOMPARE(baseColour(edit(name)), enabled ? windowColour() : buttonFace());
    // The two answers do not reach into the action's group.
    QVERIFY(radio("EnableRadioButton")->isChecked());
}

void TestMainForm::passwordShowsStars()
{
    QTest::mouseClick(radio("YesRadioButton"), Qt::LeftButton);
    QTest::keyClicks(edit("PasswordEdit"), QStringLiteral("s3cret"));
    QCOMPARE(edit("PasswordEdit")->text(), QStringLiteral("s3cret"));
    // The edit keeps the typed text but shows one star per character: six letters, six stars.
    QCOMPARE(edit("PasswordEdit")->displayText(), QStringLiteral("******"));
}

void TestMainForm::enterKeyFlow_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    // Each row starts in one edit; an empty focusTo means Enter must start a job, otherwise focus
    // must move to that edit.
    QTest::addColumn<QString>("focusTo"); // empty: a job starts
    QTest::addRow("name with No submits")
        << false << kLocalFailure << "ComputerNameEdit" << int(Qt::Key_Return) << QString();
    QTest::addRow("name with No, keypad Enter")
        << false << kLocalFailure << "ComputerNameEdit" << int(Qt::Key_Enter) << QString();
    QTest::addRow("name with Yes moves on")
        << true << kLocalFailure << "ComputerNameEdit" << int(Qt::Key_Return) << "UserNameEdit";
    QTest::addRow("user name moves on") << true << kLocalFailure << "UserNameEdit" << int(Qt::Key_Return)
                                        << "PasswordEdit";
    QTest::addRow("password moves on") << true << kLocalFailure << "PasswordEdit" << int(Qt::Key_Return)
                                       << "DomainEdit";
    QTest::addRow("domain submits") << true << kLocalFailure << "DomainEdit" << int(Qt::Key_Return) << QString();
    // With Yes checked, Enter in the domain edit starts a job even with an empty name, whose
    // status is then "Updating ()".
    QTest::addRow("domain submits with no name")
        << true << QString() << "DomainEdit" << int(Qt::Key_Return) << QString();
}

void TestMainForm::enterKeyFlow()
{
    QFETCH(bool, yes);
    QFETCH(QString, name);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, focusTo);

    if (yes)
        QTest::mouseClick(radio("YesRadioButton"), Qt::LeftButton);
    edit("ComputerNameEdit")->setText(name);
    // The edit named by from gets focus and receives the key.
    QLineEdit* source = edit(qPrintable(from));
    source->setFocus();
    QTRY_VERIFY(source->hasFocus());
    QSignalSpy reachedEdit(source, &QLineEdit::returnPressed);

    QTest::keyClick(source, Qt::Key(key));

    // A count of 0 shows the key was taken before the edit could emit returnPressed.
    QCOMPARE(reachedEdit.count(), 0); // swallowed
    if (focusTo.isEmpty()) {
        // The status is set at once; the job then fails locally and the window must return to
        // idle.
        QCOMPARE(status()->text(), QStringLiteral("Updating (%1)").arg(name));
        QVERIFY(button("CancelButton")->isEnabled());
        QTRY_VERIFY(isIdle());
    } else {
        QTRY_VERIFY(edit(qPrintable(focusTo))->hasFocus());
        QVERIFY(status()->text().isEmpty());
        // A row that only moves focus must leave the status empty and start no worker.
        QVERIFY(m_form->FWorker == nullptr);
    }
}

void TestMainForm::enterClicksTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Return") << int(Qt::Key_Return);
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
}

// No button is the default: Enter goes to the focused one and clicks it.
void TestMainForm::enterClicksTheFocusedButton()
{
    // Both Return and keypad Enter click the focused button; Cancel then returns the window to
    // idle at once, with no polling.
    QFETCH(int, key);
    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    button("SubmitButton")->setFocus();
    QTRY_VERIFY(button("SubmitButton")->hasFocus());
    QTest::keyClick(button("SubmitButton"), Qt::Key(key));
    QCOMPARE(status()->text(), QStringLiteral("Updating (%1)").arg(kLocalFailure));
    QVERIFY(m_form->FWorker != nullptr);

    button("CancelButton")->setFocus();
    QTRY_VERIFY(button("CancelButton")->hasFocus());
    QTest::keyClick(button("CancelButton"), Qt::Key(key));
    QVERIFY(isIdle());
    QVERIFY(status()->text().isEmpty());
}

void TestMainForm::jobGoesBusyThenReportsAndIdles()
{
    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    QTest::mouseClick(button("SubmitButton"), Qt::LeftButton);

    // Busy at once, before the worker can report.
    QCOMPARE(status()->text(), QStringLiteral("Updating (no such host)"));
    // Blue while busy; the worker's later error turns it red.
    QCOMPARE(textColour(status()), kBlue);
    QVERIFY(m_form->FWorker != nullptr);
    QVERIFY(!button("SubmitButton")->isEnabled());
    QVERIFY(button("CancelButton")->isEnabled());
    QVERIFY(bar()->isVisible());
    QVERIFY(timer()->isActive());

    QTRY_VERIFY(isIdle());
    QVERIFY(status()->text().startsWith(QStringLiteral("Error: (")));
    QVERIFY(status()->text().endsWith(QStringLiteral(")")));
    // "Error: ()" has nine characters, so a longer text means the system gave a message for the
    // failure.
    QVERIFY(status()->text().size() > 9); // the system's text for the failure
    QCOMPARE(textColour(status()), kRed);
    QVERIFY(button("SubmitButton")->isEnabled());
}

// What the worker's callbacks show.
void TestMainForm::statusShowsWorkerTexts_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    // Status text is shown as given, spaces included; error text is trimmed of line breaks and
    // wrapped in "Error: (...)", even when empty.
    QTest::addRow("status as given") << false << " CDROM drives enabled on  PC1 "
                                     << " CDROM drives enabled on  PC1 " << kBlue;
    QTest::addRow("error trimmed and wrapped") << true << "\r\nAccess is denied.\r\n"
                                               << "Error: (Access is denied.)" << kRed;
    QTest::addRow("error without text") << true << ""
                                        << "Error: ()" << kRed;
    QTest::addRow("markup stays text") << true << "<b>bold</b>"
                                       << "Error: (<b>bold</b>)" << kRed;
}

void TestMainForm::statusShowsWorkerTexts()
{
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QColor, colour);
    // Called directly, as the worker's callbacks would arrive, without starting a job.
    if (error)
        m_form->ShowError(text.toStdString());
    else
        m_form->ShowStatus(text.toStdString());
    QCOMPARE(status()->text(), shown);
    QCOMPARE(textColour(status()), colour);
    // Plain text, so "<b>bold</b>" appears as written rather than as bold.
    QCOMPARE(status()->textFormat(), Qt::PlainText);
}

void TestMainForm::cancelDetachesTheJob()
{
    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    QTest::mouseClick(button("SubmitButton"), Qt::LeftButton);
    // Cancel clears the status and restores idle at once, while the worker keeps running and
    // holding the dispatcher.
    QTest::mouseClick(button("CancelButton"), Qt::LeftButton);

    QVERIFY(status()->text().isEmpty());
    QVERIFY(isIdle());
    QVERIFY(button("SubmitButton")->isEnabled());

    // The detached worker runs to its end and shows nothing.
    QTRY_VERIFY(noWorkerLeft());
    QVERIFY(status()->text().isEmpty());
    QVERIFY(isIdle());

    // Cancel with no job does nothing.
    m_form->ShowStatus("kept");
    // With no worker, CancelChange leaves the status as it was.
    m_form->CancelChange();
    QCOMPARE(status()->text(), QStringLiteral("kept"));
}

void TestMainForm::submitAfterJobWhateverTheName()
{
    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    QTest::mouseClick(button("SubmitButton"), Qt::LeftButton);
    // Clearing the name while busy disables Submit, as the edit demands.
    edit("ComputerNameEdit")->clear(); // while busy: the edit decides
    QVERIFY(!button("SubmitButton")->isEnabled());
    QVERIFY(button("CancelButton")->isEnabled());

    QTRY_VERIFY(isIdle());
    // When the job ends Submit is enabled even with an empty name; typing a single blank
    // re-evaluates the trimmed name and disables it again.
    QVERIFY(button("SubmitButton")->isEnabled()); // although the name is empty
    QTest::keyClicks(edit("ComputerNameEdit"), QStringLiteral(" "));
    QVERIFY(!button("SubmitButton")->isEnabled()); // until it is next edited
}

void TestMainForm::enterInDomainSubmitsWhileBusy()
{
    QTest::mouseClick(radio("YesRadioButton"), Qt::LeftButton);
    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    QTest::mouseClick(button("SubmitButton"), Qt::LeftButton);
    // Kept to compare after the second submit; FWorker then points at the newer job.
    auto* first = m_form->FWorker;
    QVERIFY(first != nullptr);

    edit("DomainEdit")->setFocus();
    QTRY_VERIFY(edit("DomainEdit")->hasFocus());
    QTest::keyClick(edit("DomainEdit"), Qt::Key_Return);
    QVERIFY(m_form->FWorker != nullptr);
    QVERIFY(m_form->FWorker != first); // the newer job

    // Both report; the window ends idle once neither is left.
    QTRY_VERIFY(noWorkerLeft());
    QVERIFY(isIdle());
    QVERIFY(status()->text().startsWith(QStringLiteral("Error: (")));
}

void TestMainForm::progressTimerSweeps()
{
    // Each tick adds 2: tick 1 gives 2, tick 49 gives 98.
    QCOMPARE(bar()->Position(), 0);
    for (int tick = 1; tick < 50; ++tick) {
        m_form->ProgressTimerTimer();
        QCOMPARE(bar()->Position(), 2 * tick);
    }
    m_form->ProgressTimerTimer(); // the 50th tick reaches 100 and starts over
    QCOMPARE(bar()->Position(), 0);
}

void TestMainForm::linksOpenTheMakersPages_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("address");
    QTest::addRow("banner") << "Image1"
                            << "https://quorvane.example/Downloads.htm";
    QTest::addRow("sibling product") << "Label5"
                                     << "https://quorvane.example/Fleetwarden.htm?Source=Tollmere";
}

void TestMainForm::linksOpenTheMakersPages()
{
    QFETCH(QString, control);
    QFETCH(QString, address);
#ifdef Q_OS_WIN
    QSKIP("the shell's handler would open a browser");
#else
    // The script appends each argument followed by "|" to the log, so one open of one address
    // gives "address|", while two opens would give it twice.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString recorder = dir.filePath(QStringLiteral("opener"));
    const QString log = dir.filePath(QStringLiteral("opened"));
    {
        QFile script(recorder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" >> '%1'\n").arg(log).toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The platform's shell open now runs the recorder instead of xdg-open.
    tollmere::platform::setShellOpener(recorder.toStdString());

    auto* label = this->control<QLabel>(qPrintable(control));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
    // The right click must write nothing, or the log would not match a single entry.
    QTest::mouseClick(label, Qt::RightButton); // only the left button opens
    QTest::mouseClick(label, Qt::LeftButton);

    auto opened = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Polled, since the opener runs as a separate process.
    QTRY_COMPARE(opened(), address + "|"); // one argument, opened once
    tollmere::platform::setShellOpener("xdg-open");
#endif
}

void TestMainForm::showsItsPictures()
{
    // The banner fills the top 85 pixels across the window's full 428 pixel width.
    const QPixmap banner = control<QLabel>("Image1")->pixmap();
    QCOMPARE(banner.size(), QSize(428, 85));
    QCOMPARE(control<QLabel>("Image1")->geometry(), QRect(0, 0, 428, 85));

    const QPixmap glyph = control<QLabel>("AuthenticationImage")->pixmap();
    QCOMPARE(glyph.size(), QSize(44, 49));
    // Drawn transparent: the panel shows through where the bottom-left colour was.
    const QImage shot = control<QWidget>("Panel1")->grab(QRect(8, 30, 44, 49)).toImage();
    const qreal scale = shot.devicePixelRatio();
    QCOMPARE(shot.pixelColor(0, qRound(48 * scale)), buttonFace());
    QCOMPARE(shot.pixelColor(0, 0), buttonFace());
    // A point inside the glyph must differ from the panel, so the grab does show the picture.
    QVERIFY(shot.pixelColor(qRound(20 * scale), qRound(15 * scale)) != buttonFace()); // the face

    QVERIFY(!m_form->windowIcon().isNull());
}

void TestMainForm::bannerIsProgressiveJpeg()
{
    QFile file(QStringLiteral(":/tollmere/Banner.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // A JPEG start-of-image marker opens the file.
    QVERIFY(data.startsWith("\xFF\xD8"));
    // A progressive frame header (SOF2), and no baseline one (SOF0).
    QVERIFY(data.contains(QByteArray("\xFF\xC2", 2)));
    QVERIFY(!data.contains(QByteArray("\xFF\xC0", 2)));
    // Qt must also read it as JPEG and decode it to the banner's 428 by 85.
    QImageReader reader(QStringLiteral(":/tollmere/Banner.jpg"));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.read().size(), QSize(428, 85));
}

void TestMainForm::iconHasThreeSizesInTwoDepths()
{
    // The directory of the .ico: six entries of width, height and bit count.
    QFile file(QStringLiteral(":/tollmere/Tollmere.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // Reads a little-endian 16-bit value: bytes 06 00 give 6.
    auto word = [&](qsizetype at) { return int(quint8(data[at])) | int(quint8(data[at + 1])) << 8; };
    // Six header bytes and six 16-byte entries make 102 bytes, so every field read below lies
    // inside the data.
    QVERIFY(data.size() > 6 + 6 * 16);
    QCOMPARE(word(2), 1); // an icon
    QCOMPARE(word(4), 6);
    QList<std::tuple<int, int, int>> found;
    for (int i = 0; i < 6; ++i) {
        // Entry i starts at 6 + 16 * i; its first two bytes are width and height, and the 16-bit
        // value at offset 6 is the bit count.
        const qsizetype entry = 6 + 16 * i;
        found.append({quint8(data[entry]), quint8(data[entry + 1]), word(entry + 6)});
    }
    // Sorted, so the order of entries in the file does not matter.
    std::sort(found.begin(), found.end());
    const QList<std::tuple<int, int, int>> expected {
        {16, 16, 8}, {16, 16, 32}, {32, 32, 8}, {32, 32, 32}, {48, 48, 8}, {48, 48, 32}};
    QCOMPARE(found, expected);

    // Every image decodes.
    QImageReader reader(QStringLiteral(":/tollmere/Tollmere.ico"));
    // Qt must see six images and decode each one.
    QCOMPARE(reader.imageCount(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(reader.jumpToImage(i));
        QVERIFY(!reader.read().isNull());
    }

    QList<QSize> sizes = m_form->windowIcon().availableSizes();
    // The icon lists each size once per depth; sorting by width and dropping equal neighbours
    // turns 16, 16, 32, 32, 48, 48 into three sizes.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    QCOMPARE(sizes, (QList<QSize> {QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
}

// The worker's callback is still queued when the window goes: the worker is
// released and ends on its own; nothing reaches the gone window.
void TestMainForm::windowGoneWhileJobWaits()
{
    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    QTest::mouseClick(button("SubmitButton"), Qt::LeftButton);
    // Taken before the window goes, to watch the worker release it afterwards.
    auto dispatcher = m_form->dispatcher();
    m_form.reset();
    // Destroying the form closes the dispatcher, so the queued callback finds no window to report
    // to.
    QVERIFY(dispatcher->isClosed());
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.use_count(), 1, 30000);
    // A new form is made so that cleanup() has one to read and destroy.
    m_form = std::make_unique<TMainForm>(); // for cleanup()
}

void TestMainForm::savesScreenshotsForReview()
{
    // The folder comes from the build's TOLLMERE_SCREENSHOT_DIR definition.
    const QString folder = QStringLiteral(TOLLMERE_SCREENSHOT_DIR);
    // The bar's rectangle in form coordinates; it is grabbed while idle, when the bar is hidden.
    const QRect barArea(bar()->mapTo(m_form.get(), QPoint(0, 0)), bar()->size());
    QVERIFY(!barArea.isEmpty());
    const QImage idleBar = m_form->grab(barArea).toImage();
    QVERIFY(m_form->grab().save(folder + "/mainform-idle.png"));

    QTest::keyClicks(edit("ComputerNameEdit"), kLocalFailure);
    // Disable is chosen so the busy shot shows the other action selected.
    QTest::mouseClick(radio("DisableRadioButton"), Qt::LeftButton);
    QTest::mouseClick(button("SubmitButton"), Qt::LeftButton);
    // Twenty ticks bring the bar to 40, so it is drawn part way.
    for (int tick = 0; tick < 20; ++tick)
        m_form->ProgressTimerTimer();
    QVERIFY(m_form->grab().save(folder + "/mainform-busy.png"));
    // A busy shot whose bar looks idle would review nothing.
    QVERIFY(m_form->grab(barArea).toImage() != idleBar);
    // The local failure then reports, and the last shot shows the window after the job.
    QTRY_VERIFY(isIdle());
    QVERIFY(m_form->grab().save(folder + "/mainform-after-job.png"));
}

QTEST_MAIN(TestMainForm)
#include "TestMainForm.moc"
