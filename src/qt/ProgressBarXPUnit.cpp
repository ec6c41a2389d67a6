#include "qt/ProgressBarXPUnit.h"

#include <QPainter>
#include <QRect>

TProgressBarXP::TProgressBarXP(QWidget* parent)
    : QWidget(parent)
{
    // Qt already paints widgets into an off-screen backing store and copies the
    // finished frame in one step. The bar covers every pixel it owns, so the
    // background need not be cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Repainted at once: timers drive the bar every few milliseconds.
void TProgressBarXP::SetMaxPosition(int value)
{
    m_positions.SetMaxPosition(value);
    repaint();
}

void TProgressBarXP::SetMinPosition(int value)
{
    m_positions.SetMinPosition(value);
    repaint();
}

void TProgressBarXP::SetPosition(int value)
{
    m_positions.SetPosition(value);
    repaint();
}

void TProgressBarXP::paintEvent(QPaintEvent* /*event*/)
{
    QPainter canvas(this);
    DrawProgressXP(canvas, QRect(0, 0, width(), height()), static_cast<qint16>(m_positions.Percent()));
}
