#include "ProgressBarXPDraw.h"

#include "RoundHalfEven.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstdint>

namespace {

// The block's lines in drawing order, as (row offset from the block's top, colour).
// The row at Half is emitted twice and keeps the second colour.
template <typename Line>
void forEachBlockLine(std::int64_t height, const QColor& base, Line&& line)
{
    const std::int64_t step = height > 0 ? roundHalfEven(150, height) : 0;
    const std::int64_t half = height > 0 ? roundHalfEven(height, 2) : 0;
    // step stays within qint16: it is at most 150.
    const auto amount = static_cast<qint16>(step);

    QColor colour = DarkenColor(base, 35);
    for (std::int64_t j = 1; j <= half; ++j) {
        const QColor pen = colour;
        colour = LightenColor(colour, amount);
        line(j, pen);
    }
    colour = LightenColor(base, 25);
    for (std::int64_t i = half; i <= height + 1; ++i) {
        const QColor pen = colour;
        colour = DarkenColor(colour, amount);
        line(i, pen);
    }
}

// A line from (left, y) to (right, y) without its end point.
void fillLine(QPainter& canvas, std::int64_t left, std::int64_t right, std::int64_t y, const QColor& colour)
{
    if (right > left)
        canvas.fillRect(QRect(static_cast<int>(left), static_cast<int>(y), static_cast<int>(right - left), 1), colour);
}

QColor shifted(const QColor& colour, int amount, bool allowed(int channel))
{
    const QColor rgb = colour.toRgb();
    const int red = rgb.red() + amount;
    const int green = rgb.green() + amount;
    const int blue = rgb.blue() + amount;
    if (allowed(red) && allowed(green) && allowed(blue))
        return QColor(red, green, blue);
    return QColor(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace

QColor LightenColor(const QColor& colour, qint16 amount)
{
    // 255 itself is refused; a negative amount must not push a channel below 0.
    return shifted(colour, amount, [](int channel) { return channel >= 0 && channel < 255; });
}

QColor LightenColor(SystemColor colour, qint16 amount)
{
    return LightenColor(systemColor(colour), amount);
}

QColor DarkenColor(const QColor& colour, qint16 amount)
{
    // 0 itself is refused; a negative amount must not push a channel above 255.
    return shifted(colour, -amount, [](int channel) { return channel > 0 && channel <= 255; });
}

QColor DarkenColor(SystemColor colour, qint16 amount)
{
    return DarkenColor(systemColor(colour), amount);
}

void DrawBlock(QPainter& canvas, const QRect& rect)
{
    const std::int64_t left = rect.left();
    const std::int64_t right = left + rect.width();
    const std::int64_t top = rect.top();
    forEachBlockLine(rect.height(), systemColor(SystemColor::GradientActiveCaption),
                     [&](std::int64_t row, const QColor& colour) { fillLine(canvas, left, right, top + row, colour); });
}

void DrawProgressXP(QPainter& canvas, const QRect& rect, qint16 percent)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const std::int64_t left = rect.left();
    const std::int64_t top = rect.top();
    const std::int64_t right = left + rect.width();
    const std::int64_t bottom = top + rect.height();

    canvas.fillRect(rect, systemColor(SystemColor::ButtonShadow));
    if (rect.width() > 2 && rect.height() > 2)
        canvas.fillRect(rect.adjusted(1, 1, -1, -1), systemColor(SystemColor::ButtonHighlight));

    const std::int64_t innerHeight = bottom - top - 2;
    // The smallest integer not below 0.64 * innerHeight; integer division
    // truncates towards zero, which is the ceiling for a negative numerator.
    const std::int64_t blockWidth = innerHeight > 0 ? (16 * innerHeight + 24) / 25 : (16 * innerHeight) / 25;
    const std::int64_t innerWidth = right - left - 4;
    if (blockWidth <= 0 || innerWidth <= 0) // a bar this small has no room for a block
        return;
    const std::int64_t fullCount = roundHalfEven(innerWidth, blockWidth);
    const std::int64_t share = std::clamp<std::int64_t>(percent, 0, 100);
    const std::int64_t count = roundHalfEven(fullCount * share, 100);
    // A block narrower than 3 columns is all gap.
    if (count == 0 || blockWidth <= 2)
        return;
    // Rounding the count up can make the last block overhang the trough: it is
    // cut at the frame rather than drawn over it or outside rect.
    const std::int64_t interiorRight = right - 1;
    const std::int64_t spanLeft = left + 2;
    const std::int64_t spanRight = std::min(left + count * blockWidth, interiorRight);
    if (spanRight <= spanLeft)
        return;

    // Every block has the same rows, so each line is drawn across all blocks in
    // one fill with a tile of one block period: two transparent gap columns, then
    // the line's colour. The same pixels as block by block, with one painter call
    // per line instead of one per block and line, which was too slow for a bar
    // the dialog repaints every 2 ms.
    QImage tile(static_cast<int>(blockWidth), 1, QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return;
    canvas.save();
    canvas.setBrushOrigin(static_cast<int>(left), 0);
    const std::int64_t blockTop = top + 1;
    const std::int64_t blockHeight = (top + innerHeight - 2) - blockTop;
    forEachBlockLine(blockHeight, systemColor(SystemColor::GradientActiveCaption),
                     [&](std::int64_t row, const QColor& colour) {
                         auto* pixels = reinterpret_cast<QRgb*>(tile.scanLine(0));
                         std::fill(pixels, pixels + 2, qRgba(0, 0, 0, 0));
                         std::fill(pixels + 2, pixels + blockWidth, colour.rgb());
                         canvas.fillRect(QRect(static_cast<int>(spanLeft), static_cast<int>(blockTop + row),
                                               static_cast<int>(spanRight - spanLeft), 1),
                                         QBrush(tile));
                     });
    canvas.restore();
}
