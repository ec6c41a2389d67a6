#include "qt/ComputerBrowserUnit.h"

#include "qt/NetworkBrowser.h"
#include "qt/ProgressBarXPUnit.h"
#include "qt/PushButtonKeys.h"
#include "qt/WindowFont.h"
#include "ui_ComputerBrowserUnit.h"

#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

// Q_INIT_RESOURCE must not stand inside a namespace. The dialog links its own
// pictures, as the main window does.
static void initComputerBrowserResources()
{
    Q_INIT_RESOURCE(ComputerBrowserResources);
}

namespace {

// The two buttons in the look of Office 2003: a blue gradient face with a dark
// blue frame, orange under the mouse and darker orange while pressed. The rest
// of the program keeps the native look.
const char* const kOffice2003Buttons = R"(
QPushButton {
    color: black;
    border: 1px solid rgb(0, 45, 150);
    border-radius: 2px;
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgb(221, 236, 254), stop: 1 rgb(129, 169, 226));
}
QPushButton:focus { border-color: rgb(0, 0, 128); }
QPushButton:hover {
    border-color: rgb(0, 0, 128);
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgb(255, 244, 204), stop: 1 rgb(255, 208, 145));
}
QPushButton:pressed {
    border-color: rgb(0, 0, 128);
    background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgb(254, 145, 78), stop: 1 rgb(255, 211, 142));
}
QPushButton:disabled {
    color: rgb(141, 141, 141);
    border-color: rgb(141, 141, 141);
    background: rgb(246, 246, 246);
}
)";

// The four 16 x 16 images of the tree, stored side by side.
QList<QPixmap> loadImageList()
{
    const QPixmap strip(QStringLiteral(":/tollmere/NetworkImages.png"));
    QList<QPixmap> images;
    const int size = TNetworkBrowser::kImageSize;
    for (int x = 0; x + size <= strip.width(); x += size)
        images.append(strip.copy(x, 0, size, size));
    return images;
}

} // namespace

TComputerBrowserForm::TComputerBrowserForm(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ComputerBrowserForm>())
{
    m_ui->setupUi(this);
    tollmere::forms::ComputerBrowserView& view = *this;
    m_rules = std::make_unique<tollmere::forms::ComputerBrowserRules>(view, m_ui->NetworkBrowser->Rules());
    // A tool window: small caption bar with a close box, not resizable.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(291, 322);
    setupLook();
    // Neither button is the default one: Enter goes to the focused control.
    letEnterClickPushButtons(this);

    // Centred the first time; afterwards it opens where it was closed.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // The bar moves from the dialog's creation on, shown or not.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(2);

    connect(m_ui->ConnectButton, &QPushButton::clicked, this, &TComputerBrowserForm::ConnectButtonClick);
    connect(m_ui->cxButton2, &QPushButton::clicked, this, &TComputerBrowserForm::cxButton2Click);
    connect(m_ui->NetworkBrowser, &TNetworkBrowser::OnBegin, this, &TComputerBrowserForm::NetworkBrowserBegin);
    connect(m_ui->NetworkBrowser, &TNetworkBrowser::OnEnd, this, &TComputerBrowserForm::NetworkBrowserEnd);
    connect(Timer, &QTimer::timeout, this, &TComputerBrowserForm::TimerTimer);
    Timer->start();
}

// The tree, destroyed after this object's own part, tells no one of a load it stops.
TComputerBrowserForm::~TComputerBrowserForm() = default;

void TComputerBrowserForm::setupLook()
{
    setFont(windowFont());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(19);
    m_ui->Label1->setFont(title);
    m_ui->BusyLabel->setFont(boldWindowFont());

    for (QPushButton* button : {m_ui->ConnectButton, m_ui->cxButton2})
        button->setStyleSheet(QString::fromLatin1(kOffice2003Buttons));

    initComputerBrowserResources();
    m_ui->Image1->setPixmap(QPixmap(QStringLiteral(":/tollmere/ComputerBrowser-48.png")));
    ImageList1 = loadImageList();
    m_ui->NetworkBrowser->SetImages(ImageList1);
}

TNetworkBrowser* TComputerBrowserForm::NetworkBrowser() const
{
    return m_ui->NetworkBrowser;
}

void TComputerBrowserForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Neither button is the dialog's cancel button: Escape does not close it.
void TComputerBrowserForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TComputerBrowserForm::reject()
{
    done(kModalResultCancel);
}

QString TComputerBrowserForm::SelectedComputers() const
{
    const std::string& text = m_rules->SelectedComputers;
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

void TComputerBrowserForm::SetSelectedComputers(const QString& value)
{
    const QByteArray text = value.toLocal8Bit();
    m_rules->SelectedComputers.assign(text.constData(), static_cast<std::size_t>(text.size()));
}

// ---------------------------------------------------------------- the view

void TComputerBrowserForm::SetVisible(tollmere::forms::ComputerBrowserControl control, bool visible)
{
    QWidget* widget = control == tollmere::forms::ComputerBrowserControl::ProgressBarXP
                          ? static_cast<QWidget*>(m_ui->ProgressBarXP)
                          : m_ui->BusyLabel;
    widget->setVisible(visible);
}

tollmere::forms::BusyBar& TComputerBrowserForm::ProgressBarXP()
{
    return *m_ui->ProgressBarXP;
}

void TComputerBrowserForm::Close(int ModalResult)
{
    done(ModalResult);
}
