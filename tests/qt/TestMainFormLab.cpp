// The main window against the lab's targets: what the window shows is checked
// against what an independent client (Samba's `net rpc registry`) reads back.
// Run through `lab/lab exec`.

#include "FindControl.h"
#include "LabTools.h"
#include "qt/MainFormUnit.h"
#include "qt/ProgressBarXPUnit.h"
#include "qt/QtDispatcher.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <memory>

using tollmere::labtest::labEnv;
using tollmere::labtest::NetRegistry;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
constexpr int kJobTimeout = 60000; // ms; a refused or accepted change takes well under a second

QString env(const char* name)
{
    return QString::fromStdString(labEnv(name));
}

} // namespace

class TestMainFormLab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void changeShowsTheOutcome_data();
    void changeShowsTheOutcome();
    void windowStaysResponsiveWhileTheTargetIsSilent();
    void domainChangeGoesByKerberos_data();
    void domainChangeGoesByKerberos();

private:
    template <class T>
    T* control(const char* name) const
    {
        return findControl<T>(m_form.get(), name);
    }
    QLabel* status() const { return control<QLabel>("StatusLabel"); }
    bool isIdle() const
    {
        return m_form->FWorker == nullptr && !control<QPushButton>("CancelButton")->isEnabled()
               && control<TProgressBarXP>("StatusProgressBar")->isHidden();
    }
    void type(const char* edit, const QString& text) const
    {
        QLineEdit* field = control<QLineEdit>(edit);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<TMainForm> m_form;
};

void TestMainFormLab::initTestCase()
{
    if (!tollmere::labtest::inLab())
        QSKIP("not inside the lab (run through lab/lab exec)");
}

void TestMainFormLab::init()
{
    m_form = std::make_unique<TMainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Every job ends before the next test, and the targets are left as the lab made them.
void TestMainFormLab::cleanup()
{
    auto dispatcher = m_form->dispatcher();
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.use_count(), 2, kJobTimeout); // ours and the window's
    m_form.reset();
    for (const char* host : {"HOST1", "HOST3"})
        NetRegistry(host).setStart(3);
}

void TestMainFormLab::changeShowsTheOutcome_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("before"); // Start as the job finds it
    QTest::addColumn<bool>("disable");
    QTest::addColumn<QString>("account"); // "admin" or "user"
    QTest::addColumn<bool>("answerNo");   // "No" checked again after typing the account
    QTest::addColumn<bool>("reboot");
    QTest::addColumn<QString>("message"); // empty: an error
    QTest::addColumn<int>("after");

    QTest::addRow("administrator disables")
        << "HOST1" << 3 << true << "admin" << false << false << "CDROM drives disabled on HOST1" << 4;
    QTest::addRow("administrator enables")
        << "HOST3" << 4 << false << "admin" << false << false << "CDROM drives enabled on HOST3" << 3;
    QTest::addRow("plain user is refused") << "HOST1" << 3 << true << "user" << false << false << "" << 3;
    // The account fields go to the job whatever the answer: typed, then "No".
    QTest::addRow("typed account used with No")
        << "HOST3" << 3 << true << "admin" << true << false << "CDROM drives disabled on HOST3" << 4;
    QTest::addRow("administrator disables and restarts")
        << "HOST1" << 3 << true << "admin" << false << true << "CDROM drives disabled on HOST1" << 4;
}

void TestMainFormLab::changeShowsTheOutcome()
{
    QFETCH(QString, host);
    QFETCH(int, before);
    QFETCH(bool, disable);
    QFETCH(QString, account);
    QFETCH(bool, answerNo);
    QFETCH(bool, reboot);
    QFETCH(QString, message);
    QFETCH(int, after);

    const NetRegistry independent(host.toStdString());
    independent.setStart(static_cast<std::uint32_t>(before));
    QCOMPARE(independent.startValue().value_or(0), std::uint32_t(before));
    const auto restartsBefore = tollmere::labtest::shutdownRecords(host.toStdString()).size();

    const bool admin = account == "admin";
    type("ComputerNameEdit", host);
    QTest::mouseClick(control<QRadioButton>("YesRadioButton"), Qt::LeftButton);
    type("UserNameEdit", env(admin ? "TOLLMERE_LAB_ADMIN_USER" : "TOLLMERE_LAB_USER"));
    type("PasswordEdit", env(admin ? "TOLLMERE_LAB_ADMIN_PASSWORD" : "TOLLMERE_LAB_USER_PASSWORD"));
    if (answerNo) {
        QTest::mouseClick(control<QRadioButton>("NoRadioButton"), Qt::LeftButton);
        QVERIFY(!control<QLineEdit>("UserNameEdit")->isEnabled());
    }
    QTest::mouseClick(control<QRadioButton>(disable ? "DisableRadioButton" : "EnableRadioButton"), Qt::LeftButton);
    if (reboot)
        QTest::mouseClick(control<QCheckBox>("RebootCheckBox"), Qt::LeftButton);

    QTest::mouseClick(control<QPushButton>("SubmitButton"), Qt::LeftButton);
    QCOMPARE(status()->text(), "Updating (" + host + ")");
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kJobTimeout);

    if (message.isEmpty()) {
        QVERIFY2(status()->text().startsWith("Error: (") && status()->text().endsWith(")"),
                 qPrintable(status()->text()));
        QVERIFY(status()->text().size() > 9);
        QCOMPARE(status()->palette().color(QPalette::WindowText), kRed);
    } else {
        QCOMPARE(status()->text(), message);
        QCOMPARE(status()->palette().color(QPalette::WindowText), kBlue);
    }
    QCOMPARE(independent.startValue().value_or(0), std::uint32_t(after));
    const auto restarts = tollmere::labtest::shutdownRecords(host.toStdString()).size();
    QCOMPARE(restarts - restartsBefore, reboot ? 1u : 0u);
    QVERIFY(control<QPushButton>("SubmitButton")->isEnabled());
}

// The target never answers: the worker waits out its connect time-out while
// the window keeps running its timer and takes Cancel at once.
void TestMainFormLab::windowStaysResponsiveWhileTheTargetIsSilent()
{
    const QString silent = env("TOLLMERE_LAB_SILENT_HOST");
    type("ComputerNameEdit", silent);
    QTest::mouseClick(control<QPushButton>("SubmitButton"), Qt::LeftButton);

    auto* bar = control<TProgressBarXP>("StatusProgressBar");
    int highest = 0;
    QTRY_VERIFY_WITH_TIMEOUT((highest = std::max(highest, bar->Position())) >= 40, 10000);
    QVERIFY(!isIdle());
    QCOMPARE(status()->text(), "Updating (" + silent + ")");

    QTest::mouseClick(control<QPushButton>("CancelButton"), Qt::LeftButton);
    QVERIFY(isIdle());
    QVERIFY(status()->text().isEmpty());
    // The detached job ends on its own later and shows nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_form->dispatcher().use_count(), 1, kJobTimeout);
    QVERIFY(status()->text().isEmpty());
}

void TestMainFormLab::domainChangeGoesByKerberos_data()
{
    QTest::addColumn<bool>("ntlm");    // whether the domain takes NTLM
    QTest::addColumn<bool>("account"); // typed with its password, else the user's own ticket

    QTest::addRow("own ticket, NTLM allowed") << true << false;
    QTest::addRow("own ticket, NTLM refused") << false << false;
    QTest::addRow("typed account, NTLM refused") << false << true;
}

// The domain controller of the lab, as the user's own Kerberos identity (kinit, as
// Windows uses the logged-on user) or as an account typed with its password.
void TestMainFormLab::domainChangeGoesByKerberos()
{
    QFETCH(bool, ntlm);
    QFETCH(bool, account);
    const QString host = env("TOLLMERE_LAB_DC_HOST");
    if (host.isEmpty())
        QSKIP("the lab has no domain controller");
    const std::string user = labEnv("TOLLMERE_LAB_DC_ADMIN_USER");
    const std::string realm = labEnv("TOLLMERE_LAB_REALM");
    const NetRegistry independent(
        host.toStdString(), user, labEnv("TOLLMERE_LAB_DC_ADMIN_PASSWORD"), labEnv("TOLLMERE_LAB_DC_DOMAIN"));
    struct PutBack {
        const NetRegistry& registry;
        ~PutBack()
        {
            std::system("kdestroy >/dev/null 2>&1");
            tollmere::labtest::labCommand("dc ntlm on");
            registry.setStart(3);
        }
    } putBack {independent};
    tollmere::labtest::labCommand(ntlm ? "dc ntlm on" : "dc ntlm off");
    if (!account) {
        const std::string kinit
            = "printf '%s\\n' \"$TOLLMERE_LAB_DC_ADMIN_PASSWORD\" | kinit '" + user + "@" + realm + "' >/dev/null 2>&1";
        QCOMPARE(std::system(kinit.c_str()), 0);
    }

    type("ComputerNameEdit", host);
    if (account) {
        QTest::mouseClick(control<QRadioButton>("YesRadioButton"), Qt::LeftButton);
        type("UserNameEdit", QString::fromStdString(user + "@" + realm));
        type("PasswordEdit", env("TOLLMERE_LAB_DC_ADMIN_PASSWORD"));
    }
    QTest::mouseClick(control<QRadioButton>("DisableRadioButton"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("SubmitButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(), kJobTimeout);
    QCOMPARE(status()->text(), "CDROM drives disabled on " + host);
    tollmere::labtest::labCommand("dc ntlm on");
    QCOMPARE(independent.startValue().value_or(0), 4u);
}

QTEST_MAIN(TestMainFormLab)
#include "TestMainFormLab.moc"
