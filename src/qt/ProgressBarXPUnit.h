#pragma once

#include "ProgressBarXPDraw.h"

#include <QWidget>
#include <QtGlobal>

class QPaintEvent;

// A self-drawn progress bar in the Windows XP style: a framed trough filled
// from the left with separate shaded blocks. Forms place it as a promoted
// QWidget; every position setter repaints at once, so a timer can animate it.
class TProgressBarXP : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int MaxPosition READ MaxPosition WRITE SetMaxPosition)
    Q_PROPERTY(int MinPosition READ MinPosition WRITE SetMinPosition)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)

public:
    explicit TProgressBarXP(QWidget* parent = nullptr);

    int MaxPosition() const { return FMaxPosition; }
    int MinPosition() const { return FMinPosition; }
    int Position() const { return FPosition; }
    // The filled share in whole percent, 0 to 100.
    int Percent() const { return FPercent; }

    // Each stores the value, normalises and repaints, also for an unchanged value.
    void SetMaxPosition(int value);
    void SetMinPosition(int value);
    void SetPosition(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdatePercent();

    qint32 FMaxPosition = 100;
    qint32 FMinPosition = 0;
    qint32 FPosition = 0;
    qint32 FPercent = 0;
};
