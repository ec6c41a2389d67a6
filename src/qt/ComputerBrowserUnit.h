#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

class QKeyEvent;
class QShowEvent;
class QTimer;
class TNetworkBrowser;

namespace Ui {
class ComputerBrowserForm;
}

// The dialog behind the main window's "..." button: a tree of the network,
// rebuilt each time the dialog is shown, a busy indicator while a domain's
// computers load, and on OK the picked computers as one comma-separated list.
// Created once, hidden, and reused; closing only hides it.
class TComputerBrowserForm final : public QDialog {
    Q_OBJECT

public:
    // The dialog's results.
    static constexpr int kModalResultOk = 1;
    static constexpr int kModalResultCancel = 2;

    explicit TComputerBrowserForm(QWidget* parent = nullptr);
    ~TComputerBrowserForm() override;

    TNetworkBrowser* NetworkBrowser() const;

    // The picked computers of the last OK, joined by "," without blanks.
    QString SelectedComputers;

    // The close box counts as Cancel.
    void reject() override;

    // Handlers, bound in the constructor.
    void FormShow();
    void NetworkBrowserBegin(TNetworkBrowser* Sender);
    void NetworkBrowserEnd(TNetworkBrowser* Sender);
    void ConnectButtonClick();
    void cxButton2Click();
    void TimerTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupLook();

    std::unique_ptr<Ui::ComputerBrowserForm> m_ui;
    QTimer* Timer;
    QList<QPixmap> ImageList1;
};
