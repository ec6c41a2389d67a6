#pragma once

#include "qt/ProgressBarXPDraw.h"

#include "forms/ProgressBarXPRules.h"

#include <QWidget>
#include <QtGlobal>

class QPaintEvent;

// The segmented progress bar on Qt. Forms place it as a promoted QWidget; every
// position setter repaints at once, so a timer can animate it.
class TProgressBarXP : public QWidget, public tollmere::forms::BusyBar
{
    Q_OBJECT
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int MaxPosition READ MaxPosition WRITE SetMaxPosition)
    Q_PROPERTY(int MinPosition READ MinPosition WRITE SetMinPosition)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)

public:
    explicit TProgressBarXP(QWidget* parent = nullptr);

    int MaxPosition() const { return m_positions.MaxPosition(); }
    int MinPosition() const { return m_positions.MinPosition(); }
    int Position() const override { return m_positions.Position(); }
    // The filled share in whole percent, 0 to 100.
    int Percent() const { return m_positions.Percent(); }

    // Each stores the value, normalises and repaints, also for an unchanged value.
    void SetMaxPosition(int value);
    void SetMinPosition(int value);
    void SetPosition(int value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    tollmere::forms::ProgressBarXPPositions m_positions;
};
