#pragma once

#include "forms/ComputerBrowserRules.h"
#include "forms/ComputerBrowserView.h"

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
//
// What the dialog does lives in its rules (ComputerBrowserRules); the handlers
// below only hand their events over.
class TComputerBrowserForm final : public QDialog, private tollmere::forms::ComputerBrowserView
{
    Q_OBJECT
    Q_PROPERTY(QString SelectedComputers READ SelectedComputers WRITE SetSelectedComputers)

public:
    // The dialog's results.
    static constexpr int kModalResultOk = tollmere::forms::kModalResultOk;
    static constexpr int kModalResultCancel = tollmere::forms::kModalResultCancel;

    explicit TComputerBrowserForm(QWidget* parent = nullptr);
    ~TComputerBrowserForm() override;

    // What the dialog does; the main window's rules ask it for the answer.
    tollmere::forms::ComputerBrowserRules& Rules() { return *m_rules; }
    TNetworkBrowser* NetworkBrowser() const;

    // The picked computers of the last OK, joined by "," without blanks.
    QString SelectedComputers() const;
    void SetSelectedComputers(const QString& value);

    // The close box counts as Cancel.
    void reject() override;

    // Handlers, bound in the constructor.
    void FormShow() { m_rules->FormShow(); }
    void NetworkBrowserBegin(TNetworkBrowser* /*Sender*/) { m_rules->NetworkBrowserBegin(); }
    void NetworkBrowserEnd(TNetworkBrowser* /*Sender*/) { m_rules->NetworkBrowserEnd(); }
    void ConnectButtonClick() { m_rules->ConnectButtonClick(); }
    void cxButton2Click() { m_rules->cxButton2Click(); }
    void TimerTimer() { m_rules->TimerTimer(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The view the rules act on.
    void SetVisible(tollmere::forms::ComputerBrowserControl control, bool visible) override;
    tollmere::forms::BusyBar& ProgressBarXP() override;
    void Close(int ModalResult) override;

    void setupLook();

    std::unique_ptr<Ui::ComputerBrowserForm> m_ui;
    std::unique_ptr<tollmere::forms::ComputerBrowserRules> m_rules;
    QTimer* Timer;
    QList<QPixmap> ImageList1;
};
