#include "MainFormUnit.h"

#include "ComputerBrowserUnit.h"
#include "NetworkBrowser.h"
#include "QtDispatcher.h"
#include "WindowFont.h"
#include "ui_MainFormUnit.h"

#include "engine/AccessHelpers.h"
#include "engine/BeaconryThread.h"
#include "engine/Trim.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>

#include <algorithm>

// Q_INIT_RESOURCE must not stand inside a namespace. The window links its own
// pictures: a program that links this static library gets them without
// knowing about them.
static void initMainFormResources()
{
    Q_INIT_RESOURCE(MainFormResources);
}

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Strings go to the engine in the system's 8-bit code page.
std::string toAnsi(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromAnsi(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// The system's button-face (grey panels) and window (edits) colours: on
// Windows the application palette carries GetSysColor's values.
QColor buttonFaceColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor windowColour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}

void setRoleColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour); // every colour group: disabled edits too
    widget->setPalette(palette);
}

// Masks typed passwords with "*" rather than the style's bullet.
class StarPasswordStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isLeftRelease(const QEvent* event, const QWidget* widget)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainForm>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(428, 398);

    ProgressTimer = new QTimer(this);
    ProgressTimer->setObjectName(QStringLiteral("ProgressTimer"));
    ProgressTimer->setInterval(20);

    m_dispatcher = QtDispatcher::create(this);

    setupFontsAndColours();
    setupPictures();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    bindHandlers();
    FormCreate();
}

TMainForm::~TMainForm()
{
    m_dispatcher->close();
}

void TMainForm::setupFontsAndColours()
{
    setFont(windowFont());
    for (QWidget* bold : std::initializer_list<QWidget*>{
             m_ui->Label1, m_ui->Label2, m_ui->ComputerNameEdit, m_ui->Label3, m_ui->UserNameLabel,
             m_ui->PasswordLabel, m_ui->DomainLabel, m_ui->Label7, m_ui->StatusLabel})
        bold->setFont(boldWindowFont());
    QFont link = boldWindowFont();
    link.setUnderline(true);
    m_ui->Label5->setFont(link);

    setAutoFillBackground(true);
    setRoleColour(this, QPalette::Window, Qt::white);
    for (QWidget* panel : {m_ui->Panel1, m_ui->Panel2, m_ui->Panel3}) {
        panel->setAutoFillBackground(true);
        setRoleColour(panel, QPalette::Window, buttonFaceColour());
    }
    setRoleColour(m_ui->Label4, QPalette::WindowText, kRed);
    setRoleColour(m_ui->Label5, QPalette::WindowText, kBlue);
    setRoleColour(m_ui->StatusLabel, QPalette::WindowText, kRed);
    setRoleColour(m_ui->ComputerNameEdit, QPalette::Base, windowColour());
    for (QWidget* edit : {m_ui->UserNameEdit, m_ui->PasswordEdit, m_ui->DomainEdit})
        setRoleColour(edit, QPalette::Base, Qt::white);

    // Owned by the window, created after the edit: it outlives the edit that uses it.
    auto* stars = new StarPasswordStyle(QApplication::style()->name());
    stars->setParent(this);
    m_ui->PasswordEdit->setStyle(stars);

    // Labels without a size take the size of their text.
    for (QLabel* label : {m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4, m_ui->Label5, m_ui->Label7,
                          m_ui->UserNameLabel, m_ui->PasswordLabel, m_ui->DomainLabel})
        label->adjustSize();
}

void TMainForm::setupPictures()
{
    initMainFormResources();
    m_ui->Image1->setPixmap(QPixmap(QStringLiteral(":/tollmere/Banner.jpg")));

    // A bitmap drawn transparent: its bottom-left pixel names the colour to leave out.
    QImage glyph = QImage(QStringLiteral(":/tollmere/Authentication.bmp")).convertToFormat(QImage::Format_ARGB32);
    if (!glyph.isNull()) {
        const QRgb key = glyph.pixel(0, glyph.height() - 1);
        for (int y = 0; y < glyph.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            std::replace(line, line + glyph.width(), key, QRgb{0});
        }
    }
    m_ui->AuthenticationImage->setPixmap(QPixmap::fromImage(glyph));

    setWindowIcon(QIcon(QStringLiteral(":/tollmere/Tollmere.ico")));
}

void TMainForm::bindHandlers()
{
    connect(m_ui->ExitButton, &QPushButton::clicked, this, &TMainForm::ExitButtonClick);
    connect(m_ui->ComputerBrowseButton, &QPushButton::clicked, this, &TMainForm::ComputerBrowseButtonClick);
    connect(m_ui->SubmitButton, &QPushButton::clicked, this, &TMainForm::SubmitButtonClick);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &TMainForm::CancelButtonClick);
    connect(ProgressTimer, &QTimer::timeout, this, &TMainForm::ProgressTimerTimer);
    connect(m_ui->ComputerNameEdit, &QLineEdit::textChanged, this, &TMainForm::ComputerNameEditChange);
    // Also a change of the answer that comes without input events (accessibility tools).
    connect(m_ui->YesRadioButton, &QRadioButton::toggled, this, &TMainForm::UpdateCredentialFields);
    for (QObject* watched : std::initializer_list<QObject*>{
             m_ui->ComputerNameEdit, m_ui->UserNameEdit, m_ui->PasswordEdit, m_ui->DomainEdit,
             m_ui->YesRadioButton, m_ui->NoRadioButton, m_ui->Image1, m_ui->Label5})
        watched->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->ComputerNameEdit || watched == m_ui->UserNameEdit || watched == m_ui->PasswordEdit
        || watched == m_ui->DomainEdit) {
        if (event->type() == QEvent::KeyPress)
            return editKeyPress(watched, static_cast<QKeyEvent*>(event));
    } else if (watched == m_ui->YesRadioButton || watched == m_ui->NoRadioButton) {
        return radioButtonEvent(watched, event);
    } else if (watched == m_ui->Image1 && isLeftRelease(event, m_ui->Image1)) {
        Image1Click();
    } else if (watched == m_ui->Label5 && isLeftRelease(event, m_ui->Label5)) {
        Label5Click();
    }
    return QWidget::eventFilter(watched, event);
}

// Only Enter is looked at; it is swallowed when a handler clears it.
bool TMainForm::editKeyPress(QObject* edit, QKeyEvent* event)
{
    if (!isEnterKey(event))
        return false;
    char Key = 13;
    if (edit == m_ui->ComputerNameEdit)
        ComputerNameEditKeyPress(Key);
    else if (edit == m_ui->UserNameEdit)
        UserNameEditKeyPress(Key);
    else if (edit == m_ui->PasswordEdit)
        PasswordEditKeyPress(Key);
    else
        DomainEditKeyPress(Key);
    return Key == 0;
}

// The radio buttons handle the event first, so the handlers see the check as
// the click, key or focus change left it.
bool TMainForm::radioButtonEvent(QObject* button, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    button->event(event);
    switch (event->type()) {
    case QEvent::FocusIn:
        YesRadioButtonEnter();
        break;
    case QEvent::KeyPress:
        YesRadioButtonKeyDown();
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
            YesRadioButtonKeyPress();
        break;
    case QEvent::KeyRelease:
        YesRadioButtonKeyDown();
        break;
    default:
        YesRadioButtonMouseUp();
        break;
    }
    return true;
}

// ---------------------------------------------------------------- the window as a worker sees it

void TMainForm::ShowStatus(const std::string& Text)
{
    setStatus(fromAnsi(Text), kBlue);
}

void TMainForm::ShowError(const std::string& Text)
{
    setStatus(QStringLiteral("Error: (") + fromAnsi(tollmere::engine::Trim(Text)) + QStringLiteral(")"), kRed);
}

void TMainForm::setStatus(const QString& text, const QColor& colour)
{
    setRoleColour(m_ui->StatusLabel, QPalette::WindowText, colour);
    m_ui->StatusLabel->show();
    m_ui->StatusLabel->setText(text);
}

void TMainForm::ShowIdle()
{
    m_ui->SubmitButton->setEnabled(true);
    m_ui->CancelButton->setEnabled(false);
    ProgressTimer->stop();
    m_ui->StatusProgressBar->SetPosition(0);
    m_ui->StatusProgressBar->hide();
}

void TMainForm::ShowBusy()
{
    m_ui->SubmitButton->setEnabled(false);
    m_ui->CancelButton->setEnabled(true);
    ProgressTimer->start();
    m_ui->StatusProgressBar->show();
}

// ---------------------------------------------------------------- methods

void TMainForm::DisableCredentials()
{
    for (QWidget* control : {static_cast<QWidget*>(m_ui->UserNameLabel), static_cast<QWidget*>(m_ui->UserNameEdit),
                             static_cast<QWidget*>(m_ui->PasswordLabel), static_cast<QWidget*>(m_ui->PasswordEdit),
                             static_cast<QWidget*>(m_ui->DomainLabel), static_cast<QWidget*>(m_ui->DomainEdit)})
        control->setEnabled(false);
    for (QWidget* edit : {m_ui->UserNameEdit, m_ui->PasswordEdit, m_ui->DomainEdit})
        setRoleColour(edit, QPalette::Base, buttonFaceColour());
}

void TMainForm::EnableCredentials()
{
    for (QWidget* control : {static_cast<QWidget*>(m_ui->UserNameLabel), static_cast<QWidget*>(m_ui->UserNameEdit),
                             static_cast<QWidget*>(m_ui->PasswordLabel), static_cast<QWidget*>(m_ui->PasswordEdit),
                             static_cast<QWidget*>(m_ui->DomainLabel), static_cast<QWidget*>(m_ui->DomainEdit)})
        control->setEnabled(true);
    for (QWidget* edit : {m_ui->UserNameEdit, m_ui->PasswordEdit, m_ui->DomainEdit})
        setRoleColour(edit, QPalette::Base, windowColour());
}

void TMainForm::UpdateCredentialFields()
{
    if (m_ui->YesRadioButton->isChecked())
        EnableCredentials();
    else
        DisableCredentials();
}

// Checks nothing: neither the name nor whether a job already runs. The account
// texts go to the worker even when "No" is checked.
void TMainForm::StartChange()
{
    ShowStatus(toAnsi(QStringLiteral("Updating (") + m_ui->ComputerNameEdit->text() + QStringLiteral(")")));

    QByteArray passwordBytes = m_ui->PasswordEdit->text().toLocal8Bit();
    std::string password(passwordBytes.constData(), static_cast<std::size_t>(passwordBytes.size()));
    passwordBytes.fill('\0');

    auto* worker = tollmere::engine::WorkerThread::create<tollmere::engine::TBeaconryThread>(
        m_dispatcher, static_cast<tollmere::engine::ChangeWindow&>(*this), m_ui->EnableRadioButton->isChecked(),
        m_ui->RebootCheckBox->isChecked(), toAnsi(m_ui->ComputerNameEdit->text()),
        toAnsi(m_ui->UserNameEdit->text()), password, toAnsi(m_ui->DomainEdit->text()));
    std::fill(password.begin(), password.end(), '\0');

    FWorker = worker;
    ShowBusy();
    worker->Resume();
}

void TMainForm::CancelChange()
{
    if (FWorker == nullptr)
        return;
    FWorker->Cancel();
    FWorker = nullptr;
    ShowIdle();
    m_ui->StatusLabel->setText(QString());
}

void TMainForm::UpdateSubmitButton()
{
    m_ui->SubmitButton->setEnabled(!tollmere::engine::Trim(toAnsi(m_ui->ComputerNameEdit->text())).empty());
}

void TMainForm::SetComputerBrowserForm(TComputerBrowserForm* form)
{
    m_computerBrowserForm = form;
}

// The dialog is modal for the whole program; its answer arrives when it closes.
void TMainForm::BrowseForComputer()
{
    if (m_computerBrowserForm == nullptr)
        return;
    if (m_computerBrowserForm->isVisible()) {
        m_computerBrowserForm->activateWindow();
        return;
    }
    m_computerBrowserForm->NetworkBrowser()->SetbMultiSelect(false);
    connect(m_computerBrowserForm.data(), &QDialog::finished, this, &TMainForm::computerBrowserClosed,
            Qt::SingleShotConnection);
    m_computerBrowserForm->setWindowModality(Qt::ApplicationModal);
    m_computerBrowserForm->show();
}

// Only OK puts the answer into the name field, and that counts as an edit of
// the name even when the text stays the same.
void TMainForm::computerBrowserClosed(int result)
{
    if (result != TComputerBrowserForm::kModalResultOk || m_computerBrowserForm == nullptr)
        return;
    const QString& name = m_computerBrowserForm->SelectedComputers;
    if (m_ui->ComputerNameEdit->text() == name)
        ComputerNameEditChange();
    else
        m_ui->ComputerNameEdit->setText(name);
}

void TMainForm::OpenDownloadsPage()
{
    tollmere::engine::ShellOpen(kDownloadsPage);
}

void TMainForm::ExitApplication()
{
    QCoreApplication::quit();
}

// ---------------------------------------------------------------- handlers

void TMainForm::FormCreate()
{
    UpdateCredentialFields();
    ShowIdle();
    UpdateSubmitButton();
}

void TMainForm::ExitButtonClick()
{
    ExitApplication();
}

void TMainForm::ComputerBrowseButtonClick()
{
    BrowseForComputer();
}

void TMainForm::SubmitButtonClick()
{
    StartChange();
}

void TMainForm::CancelButtonClick()
{
    CancelChange();
}

void TMainForm::ProgressTimerTimer()
{
    TProgressBarXP* bar = m_ui->StatusProgressBar;
    bar->SetPosition(bar->Position() + 2);
    if (bar->Position() >= 100)
        bar->SetPosition(0);
}

void TMainForm::ComputerNameEditChange()
{
    UpdateSubmitButton();
}

void TMainForm::ComputerNameEditKeyPress(char& Key)
{
    if (Key != 13)
        return;
    Key = 0;
    if (m_ui->YesRadioButton->isChecked())
        m_ui->UserNameEdit->setFocus();
    else
        StartChange();
}

void TMainForm::UserNameEditKeyPress(char& Key)
{
    if (Key != 13)
        return;
    Key = 0;
    m_ui->PasswordEdit->setFocus();
}

void TMainForm::PasswordEditKeyPress(char& Key)
{
    if (Key != 13)
        return;
    Key = 0;
    m_ui->DomainEdit->setFocus();
}

void TMainForm::DomainEditKeyPress(char& Key)
{
    if (Key != 13)
        return;
    Key = 0;
    StartChange();
}

void TMainForm::YesRadioButtonEnter()
{
    UpdateCredentialFields();
}

void TMainForm::YesRadioButtonKeyDown()
{
    UpdateCredentialFields();
}

void TMainForm::YesRadioButtonKeyPress()
{
    UpdateCredentialFields();
}

void TMainForm::YesRadioButtonMouseUp()
{
    UpdateCredentialFields();
}

void TMainForm::Image1Click()
{
    OpenDownloadsPage();
}

void TMainForm::Label5Click()
{
    tollmere::engine::ShellOpen(kFleetwardenPage);
}
