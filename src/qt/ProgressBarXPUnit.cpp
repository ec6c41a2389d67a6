#include "ProgressBarXPUnit.h"

#include "RoundHalfEven.h"

#include <QPainter>
#include <QRect>

#include <cstdint>

TProgressBarXP::TProgressBarXP(QWidget* parent)
    : QWidget(parent)
{
    // Qt already paints widgets into an off-screen backing store and copies the
    // finished frame in one step. The bar covers every pixel it owns, so the
    // background need not be cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TProgressBarXP::SetMaxPosition(int value)
{
    FMaxPosition = value;
    UpdatePercent();
}

void TProgressBarXP::SetMinPosition(int value)
{
    FMinPosition = value;
    UpdatePercent();
}

void TProgressBarXP::SetPosition(int value)
{
    FPosition = value;
    UpdatePercent();
}

void TProgressBarXP::UpdatePercent()
{
    if (FMinPosition > FMaxPosition) {
        FMaxPosition = FMinPosition;
        FPosition = FMinPosition;
    }
    if (FPosition > FMaxPosition)
        FPosition = FMaxPosition;
    if (FPosition < FMinPosition)
        FPosition = FMinPosition;

    // 64 bits: the span of two 32-bit positions can exceed 32 bits.
    const std::int64_t done = std::int64_t{FPosition} - FMinPosition;
    const std::int64_t span = std::int64_t{FMaxPosition} - FMinPosition;
    FPercent = done > 0 && span > 0 ? static_cast<qint32>(roundHalfEven(done * 100, span)) : 0;

    repaint(); // at once: timers drive the bar every few milliseconds
}

void TProgressBarXP::paintEvent(QPaintEvent* /*event*/)
{
    QPainter canvas(this);
    DrawProgressXP(canvas, QRect(0, 0, width(), height()), static_cast<qint16>(FPercent));
}
