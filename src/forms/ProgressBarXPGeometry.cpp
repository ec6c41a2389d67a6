/*
 * Turns a bar rectangle and a percent into paint geometry: ProgressXPGeometry sizes the frame, the
 * trough and one span per filled block, then has BlockLines shade the first span's rows. The
 * painter applies those lines to every span. Sizes are worked in 64-bit integers and rounded with
 * roundHalfEven.
 */
#include "forms/ProgressBarXPGeometry.h"

#include "forms/RoundHalfEven.h"

#include <algorithm>

namespace tollmere::forms {

std::vector<BlockLine> BlockLines(const PixelRect& rect, Rgb gradientActiveCaption)
{
    const std::int64_t height = rect.height();
    // With height 10, step is 15 and half 5. Rows top + 1 to top + 5 lighten by 15 each, and rows
    // top + 5 to top + 11 darken by 15: 12 lines, the height + 2 reserved below. A height of 0 or
    // less makes both 0.
    const std::int64_t step = height > 0 ? roundHalfEven(150, height) : 0;
    const std::int64_t half = height > 0 ? roundHalfEven(height, 2) : 0;
    // step stays within 16 bits: it is at most 150.
    const auto amount = static_cast<std::int16_t>(step);

    std::vector<BlockLine> lines;
    lines.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, height + 2)));
    Rgb colour = DarkenColor(gradientActiveCaption, 35);
    for (std::int64_t j = 1; j <= half; ++j) {
        lines.push_back({static_cast<int>(rect.top + j), colour});
        colour = LightenColor(colour, amount);
    }
    // The row at half is drawn by both loops and keeps this second colour.
    colour = LightenColor(gradientActiveCaption, 25);
    for (std::int64_t i = half; i <= height + 1; ++i) {
        lines.push_back({static_cast<int>(rect.top + i), colour});
        colour = DarkenColor(colour, amount);
    }
    return lines;
}

ProgressXPPicture ProgressXPGeometry(const PixelRect& rect, std::int16_t percent, const BarColours& colours)
{
    ProgressXPPicture picture;
    if (rect.empty())
        return picture;
    picture.frame = rect;
    picture.frameColour = colours.buttonShadow;
    picture.troughColour = colours.buttonHighlight;
    // A frame 2 pixels wide or high, or smaller, keeps the default empty trough, which the painter
    // skips.
    if (rect.width() > 2 && rect.height() > 2)
        picture.trough = PixelRect {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};

    const std::int64_t innerHeight = std::int64_t {rect.bottom} - rect.top - 2;
    // The smallest integer not below 0.64 * innerHeight.
    const std::int64_t blockWidth = innerHeight > 0 ? (16 * innerHeight + 24) / 25 : 0;
    const std::int64_t innerWidth = std::int64_t {rect.right} - rect.left - 4;
    // A bar 2 pixels high or lower has no room for a block, and a block
    // narrower than 3 columns is all gap.
    if (blockWidth <= 2)
        return picture;
    picture.blockWidth = static_cast<int>(blockWidth);
    if (innerWidth <= 0)
        return picture;

    // For rect 0,0,100,20: innerHeight is 18, blockWidth 12 and innerWidth 96. That gives 8 blocks
    // when full, and roundHalfEven(400, 100) = 4 at 50 percent.
    const std::int64_t fullCount = roundHalfEven(innerWidth, blockWidth);
    const std::int64_t share = std::clamp<std::int64_t>(percent, 0, 100);
    const std::int64_t count = roundHalfEven(fullCount * share, 100);
    const std::int64_t interiorRight = std::int64_t {rect.right} - 1;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t x = rect.left + i * blockWidth;
        // For rect 0,0,94,20, innerWidth 90 rounds 7.5 blocks to 8. The eighth block, columns 84
        // to 96, is then cut at interiorRight 93.
        const std::int64_t right = std::min(x + blockWidth, interiorRight);
        // Clipping left no column after the two gap columns, and any later block starts further
        // right still.
        if (right <= x + 2)
            break;
        picture.blockSpans.push_back(PixelRect {static_cast<int>(x + 2),
                                                rect.top + 1,
                                                static_cast<int>(right),
                                                static_cast<int>(rect.top + innerHeight - 2)});
    }
    if (picture.blockSpans.empty())
        return picture;
    // Every span has the same rows, so the first span's lines serve all blocks.
    picture.lines = BlockLines(picture.blockSpans.front(), colours.gradientActiveCaption);
    return picture;
}

} // namespace tollmere::forms
