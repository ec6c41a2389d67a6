/*
 * Builds the main window's widgets, fonts, colours and pictures, then serves as the view that its
 * rules (m_rules) drive: the rules name controls by MainControl, which widget() maps to widgets,
 * and Qt signals and filtered events are forwarded to the window's handler methods. Text crosses
 * between Qt and the rules in the local 8-bit encoding. The rules are given the dispatcher, which
 * the destructor closes. The computer browser dialog is attached through SetComputerBrowserForm,
 * shown application-modal, and its result handed back to the rules when it finishes.
 */
#include "qt/MainFormUnit.h"

#include "qt/ComputerBrowserUnit.h"
#include "qt/NetworkBrowser.h"
#include "qt/QtDispatcher.h"
#include "qt/WindowFont.h"
#include "ui_MainFormUnit.h"

#include "qt/PushButtonKeys.h"
#include "qt/SystemColors.h"

#include "forms/ComputerBrowserRules.h"
#include "forms/Keys.h"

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

using tollmere::forms::MainControl;

// Strings go to the engine in the system's 8-bit code page.
std::string toAnsi(const QString& text)
{
    // The length is taken from the byte array, so the copy does not rely on a terminator and keeps
    // any zero bytes.
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromAnsi(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

void setRoleColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour); // every colour group: disabled edits too
    widget->setPalette(palette);
}

// Masks typed passwords with "*" rather than the style's bullet.
class StarPasswordStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint,
                  const QStyleOption* option,
                  const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // The hint's int is read as the character drawn for each typed character.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Return is the main keyboard's key and Enter the keypad's; both count.
bool isEnterKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isLeftRelease(const QEvent* event, const QWidget* widget)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // A click counts only when the left button is released inside the widget, so pressing,
    // dragging off and releasing does nothing; the position is in the watched widget's own
    // coordinates.
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

} // namespace

// setupUi must run before anything touches m_ui; the timer is created before bindHandlers connects
// to it; FormCreate runs last, so the rules find the widgets finished and the handlers bound.
TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainForm>())
    , m_dispatcher(QtDispatcher::create(this))
    , m_rules(*this, m_dispatcher)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // No maximize button, and the fixed size keeps the window from being resized.
    setFixedSize(428, 398);

    ProgressTimer = new QTimer(this);
    ProgressTimer->setObjectName(QStringLiteral("ProgressTimer"));
    // Created stopped; SetProgressTimerEnabled starts it, then it fires every 20 ms, about 50
    // times a second.
    ProgressTimer->setInterval(20);

    setupFontsAndColours();
    setupPictures();
    // Centres the window: with the available area centred at (960, 540) and rect() of 428 x 398
    // centred at (213, 198), the top-left lands at (747, 342).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    bindHandlers();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // The body runs before any member is destroyed, so the dispatcher is closed while the rules
    // still exist.
    m_dispatcher->close();
}

void TMainForm::setupFontsAndColours()
{
    setFont(windowFont());
    for (QWidget* bold : std::initializer_list<QWidget*> {m_ui->Label1,
                                                          m_ui->Label2,
                                                          m_ui->ComputerNameEdit,
                                                          m_ui->Label3,
                                                          m_ui->UserNameLabel,
                                                          m_ui->PasswordLabel,
                                                          m_ui->DomainLabel,
                                                          m_ui->Label7,
                                                          m_ui->StatusLabel})
        bold->setFont(boldWindowFont());
    // Bold, underlined and blue (set below) so the label reads as a link; eventFilter turns a left
    // click on it into Label5Click.
    QFont link = boldWindowFont();
    link.setUnderline(true);
    m_ui->Label5->setFont(link);

    setAutoFillBackground(true);
    setRoleColour(this, QPalette::Window, Qt::white);
    for (QWidget* panel : {m_ui->Panel1, m_ui->Panel2, m_ui->Panel3}) {
        panel->setAutoFillBackground(true);
        // The panels fill with the button-face colour while the window around them stays white.
        setRoleColour(panel, QPalette::Window, systemColor(tollmere::forms::SystemColour::ButtonFace));
    }
    setRoleColour(m_ui->Label4, QPalette::WindowText, toQColor(tollmere::forms::kStatusRed));
    setRoleColour(m_ui->Label5, QPalette::WindowText, toQColor(tollmere::forms::kStatusBlue));
    setRoleColour(m_ui->StatusLabel, QPalette::WindowText, toQColor(tollmere::forms::kStatusRed));
    // The computer name edit starts in the system window colour; SetColour later changes the same
    // Base role.
    setRoleColour(m_ui->ComputerNameEdit, QPalette::Base, systemColor(tollmere::forms::SystemColour::Window));
    for (QWidget* edit : {m_ui->UserNameEdit, m_ui->PasswordEdit, m_ui->DomainEdit})
        setRoleColour(edit, QPalette::Base, Qt::white);

    // Owned by the window, created after the edit: it outlives the edit that uses it.
    auto* stars = new StarPasswordStyle(QApplication::style()->name());
    stars->setParent(this);
    m_ui->PasswordEdit->setStyle(stars);

    // Labels without a size take the size of their text.
    for (QLabel* label : {m_ui->Label1,
                          m_ui->Label2,
                          m_ui->Label3,
                          m_ui->Label4,
                          m_ui->Label5,
                          m_ui->Label7,
                          m_ui->UserNameLabel,
                          m_ui->PasswordLabel,
                          m_ui->DomainLabel})
        label->adjustSize();
}

void TMainForm::setupPictures()
{
    // Registered before the first ":/tollmere/" path is loaded; unregistered, those pixmaps would
    // come out null.
    initMainFormResources();
    m_ui->Image1->setPixmap(QPixmap(QStringLiteral(":/tollmere/Banner.jpg")));

    // A bitmap drawn transparent: its bottom-left pixel names the colour to leave out.
    QImage glyph = QImage(QStringLiteral(":/tollmere/Authentication.bmp")).convertToFormat(QImage::Format_ARGB32);
    // A null image is skipped and gives an empty pixmap.
    if (!glyph.isNull()) {
        const QRgb key = glyph.pixel(0, glyph.height() - 1);
        for (int y = 0; y < glyph.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
            // Only pixels exactly equal to the key become 0, fully transparent; a pixel one level
            // off stays opaque.
            std::replace(line, line + glyph.width(), key, QRgb {0});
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
    letEnterClickPushButtons(this);
    // Every object here is routed through eventFilter, which picks the handler by which object it
    // is.
    for (QObject* watched : std::initializer_list<QObject*> {m_ui->ComputerNameEdit,
                                                             m_ui->UserNameEdit,
                                                             m_ui->PasswordEdit,
                                                             m_ui->DomainEdit,
                                                             m_ui->YesRadioButton,
                                                             m_ui->NoRadioButton,
                                                             m_ui->Image1,
                                                             m_ui->Label5})
        watched->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->ComputerNameEdit || watched == m_ui->UserNameEdit || watched == m_ui->PasswordEdit
        || watched == m_ui->DomainEdit) {
        // Only key presses of the edits are looked at; the result decides whether the edit still
        // sees the key.
        if (event->type() == QEvent::KeyPress)
            return editKeyPress(watched, static_cast<QKeyEvent*>(event));
    } else if (watched == m_ui->YesRadioButton || watched == m_ui->NoRadioButton) {
        return radioButtonEvent(watched, event);
    } else if (watched == m_ui->Image1 && isLeftRelease(event, m_ui->Image1)) {
        // The click is not consumed: the release still goes on to the label or image.
        Image1Click();
    } else if (watched == m_ui->Label5 && isLeftRelease(event, m_ui->Label5)) {
        Label5Click();
    }
    // For events not consumed above, the base filter lets the event go on to the widget.
    return QWidget::eventFilter(watched, event);
}

// Only Enter is looked at; it is swallowed when a handler clears it.
bool TMainForm::editKeyPress(QObject* edit, QKeyEvent* event)
{
    if (!isEnterKey(event))
        return false;
    // Handlers take Key by reference and may set it to kNoKey; only then is Enter kept from the
    // edit.
    char Key = tollmere::forms::kEnter;
    if (edit == m_ui->ComputerNameEdit)
        ComputerNameEditKeyPress(Key);
    else if (edit == m_ui->UserNameEdit)
        UserNameEditKeyPress(Key);
    else if (edit == m_ui->PasswordEdit)
        PasswordEditKeyPress(Key);
    else
        DomainEditKeyPress(Key);
    return Key == tollmere::forms::kNoKey;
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
        // Other events go on to the button untouched.
        return false;
    }
    // Delivered here, ahead of the handlers, so the check state is already updated; returning true
    // stops Qt delivering the same event a second time.
    button->event(event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Both the Yes and No buttons feed the same Yes* handlers; which button sent the event is
        // not passed on.
        YesRadioButtonEnter();
        break;
    case QEvent::KeyPress:
        YesRadioButtonKeyDown();
        // The key-press handler runs only for keys that produce text, such as Space, not for
        // arrows or Shift.
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty())
            YesRadioButtonKeyPress();
        break;
    case QEvent::KeyRelease:
        // A key release also goes to YesRadioButtonKeyDown.
        YesRadioButtonKeyDown();
        break;
    default:
        // Only a mouse release can reach here, as the first switch lets through just four types;
        // any button and position counts.
        YesRadioButtonMouseUp();
        break;
    }
    return true;
}

// ---------------------------------------------------------------- the view

QWidget* TMainForm::widget(MainControl control) const
{
    switch (control) {
    case MainControl::ComputerNameEdit:
        return m_ui->ComputerNameEdit;
    case MainControl::UserNameLabel:
        return m_ui->UserNameLabel;
    case MainControl::UserNameEdit:
        return m_ui->UserNameEdit;
    case MainControl::PasswordLabel:
        return m_ui->PasswordLabel;
    case MainControl::PasswordEdit:
        return m_ui->PasswordEdit;
    case MainControl::DomainLabel:
        return m_ui->DomainLabel;
    case MainControl::DomainEdit:
        return m_ui->DomainEdit;
    case MainControl::YesRadioButton:
        return m_ui->YesRadioButton;
    case MainControl::EnableRadioButton:
        return m_ui->EnableRadioButton;
    case MainControl::RebootCheckBox:
        return m_ui->RebootCheckBox;
    case MainControl::SubmitButton:
        return m_ui->SubmitButton;
    case MainControl::CancelButton:
        return m_ui->CancelButton;
    case MainControl::StatusLabel:
        return m_ui->StatusLabel;
    case MainControl::StatusProgressBar:
        return m_ui->StatusProgressBar;
    }
    // Reached only for a value no case names.
    return nullptr;
}

std::string TMainForm::Text(MainControl control) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(widget(control));
    // Only line edits have text here; any other control gives an empty string.
    return edit != nullptr ? toAnsi(edit->text()) : std::string();
}

void TMainForm::SetText(MainControl control, const std::string& text)
{
    QWidget* target = widget(control);
    // Line edits and labels take text; any other control ignores it.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(fromAnsi(text)); // textChanged runs the change handler
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(fromAnsi(text));
}

bool TMainForm::Checked(MainControl control) const
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget(control));
    // Any checkable button, radio or check box; false for anything else.
    return button != nullptr && button->isChecked();
}

void TMainForm::SetEnabled(MainControl control, bool enabled)
{
    widget(control)->setEnabled(enabled);
}

void TMainForm::SetVisible(MainControl control, bool visible)
{
    widget(control)->setVisible(visible);
}

void TMainForm::SetFocus(MainControl control)
{
    widget(control)->setFocus();
}

void TMainForm::SetColour(MainControl control, tollmere::forms::SystemColour colour)
{
    // Base is the role a line edit paints its field with.
    setRoleColour(widget(control), QPalette::Base, systemColor(colour));
}

void TMainForm::SetFontColour(MainControl control, tollmere::forms::Rgb colour)
{
    // WindowText is the role a label draws its text in.
    setRoleColour(widget(control), QPalette::WindowText, toQColor(colour));
}

tollmere::forms::BusyBar& TMainForm::StatusProgressBar()
{
    // The bar widget is itself a BusyBar, so the rules drive it directly.
    return *m_ui->StatusProgressBar;
}

void TMainForm::SetProgressTimerEnabled(bool enabled)
{
    // start() on a running timer restarts its interval.
    if (enabled)
        ProgressTimer->start();
    else
        ProgressTimer->stop();
}

void TMainForm::SetComputerBrowserForm(TComputerBrowserForm* form)
{
    m_computerBrowserForm = form;
    // Passing nullptr also detaches the rules from the dialog's rules.
    m_rules.SetComputerBrowser(form != nullptr ? &form->Rules() : nullptr);
}

// Modal for the whole program; the answer arrives when the dialog closes.
void TMainForm::ShowComputerBrowserModal()
{
    if (m_computerBrowserForm == nullptr)
        return;
    // A second click while the dialog is open only brings it forward, without adding another
    // finished connection, so ComputerBrowserClosed runs once per showing.
    if (m_computerBrowserForm->isVisible()) {
        m_computerBrowserForm->activateWindow();
        return;
    }
    // The single-shot connection drops itself after the first finished, so each showing connects
    // afresh; with this as receiver it also ends if the window is destroyed first.
    connect(
        m_computerBrowserForm.data(),
        &QDialog::finished,
        this,
        [this](int result) { m_rules.ComputerBrowserClosed(result); },
        Qt::SingleShotConnection);
    m_computerBrowserForm->setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(); the result reaches the rules only through finished.
    m_computerBrowserForm->show();
}

void TMainForm::Terminate()
{
    // Asks the event loop to exit; the call returns here, and the loop stops once control is back
    // in it.
    QCoreApplication::quit();
}
