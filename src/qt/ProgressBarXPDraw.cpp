#include "qt/ProgressBarXPDraw.h"

#include "forms/ProgressBarXPGeometry.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace {

using tollmere::forms::BlockLine;
using tollmere::forms::PixelRect;

PixelRect toPixelRect(const QRect& rect)
{
    return PixelRect {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect toQRect(const PixelRect& rect)
{
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

} // namespace

QColor LightenColor(const QColor& colour, qint16 amount)
{
    return toQColor(tollmere::forms::LightenColor(toRgb(colour), amount));
}

QColor LightenColor(SystemColor colour, qint16 amount)
{
    return LightenColor(systemColor(colour), amount);
}

QColor DarkenColor(const QColor& colour, qint16 amount)
{
    return toQColor(tollmere::forms::DarkenColor(toRgb(colour), amount));
}

QColor DarkenColor(SystemColor colour, qint16 amount)
{
    return DarkenColor(systemColor(colour), amount);
}

void DrawBlock(QPainter& canvas, const QRect& rect)
{
    if (rect.width() <= 0)
        return;
    for (const BlockLine& line :
         tollmere::forms::BlockLines(toPixelRect(rect), toRgb(systemColor(SystemColor::GradientActiveCaption))))
        canvas.fillRect(QRect(rect.left(), line.y, rect.width(), 1), toQColor(line.colour));
}

void DrawProgressXP(QPainter& canvas, const QRect& rect, qint16 percent)
{
    const tollmere::forms::ProgressXPPicture picture
        = tollmere::forms::ProgressXPGeometry(toPixelRect(rect),
                                              percent,
                                              {toRgb(systemColor(SystemColor::ButtonShadow)),
                                               toRgb(systemColor(SystemColor::ButtonHighlight)),
                                               toRgb(systemColor(SystemColor::GradientActiveCaption))});
    if (picture.frame.empty())
        return;
    canvas.fillRect(toQRect(picture.frame), toQColor(picture.frameColour));
    if (!picture.trough.empty())
        canvas.fillRect(toQRect(picture.trough), toQColor(picture.troughColour));
    if (picture.blockSpans.empty())
        return;

    // Every block has the same rows, so each line is drawn across all blocks in
    // one fill with a tile of one block period: two transparent gap columns, then
    // the line's colour. The same pixels as block by block, with one painter call
    // per line instead of one per block and line, which was too slow for a bar
    // the dialog repaints every 2 ms.
    const int period = picture.blockWidth;
    QImage tile(period, 1, QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return;
    const int spanLeft = picture.blockSpans.front().left;
    const int spanRight = picture.blockSpans.back().right;
    canvas.save();
    canvas.setBrushOrigin(spanLeft - 2, 0);
    for (const BlockLine& line : picture.lines) {
        auto* pixels = reinterpret_cast<QRgb*>(tile.scanLine(0));
        std::fill(pixels, pixels + 2, qRgba(0, 0, 0, 0));
        std::fill(pixels + 2, pixels + period, toQColor(line.colour).rgb());
        canvas.fillRect(QRect(spanLeft, line.y, spanRight - spanLeft, 1), QBrush(tile));
    }
    canvas.restore();
}
