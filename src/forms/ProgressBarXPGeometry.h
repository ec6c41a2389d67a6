#pragma once

#include "forms/Colours.h"

#include <cstdint>
#include <vector>

namespace tollmere::forms {

// A rectangle of pixels: columns left to right - 1, rows top to bottom - 1.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// One horizontal line of a block: row y, drawn from a block's left column up to
// (without) its right one. Later lines on the same row paint over earlier ones.
struct BlockLine {
    int y = 0;
    Rgb colour;
    friend constexpr bool operator==(const BlockLine&, const BlockLine&) = default;
};

// The system colours the bar draws with.
struct BarColours {
    Rgb buttonShadow;          // the frame
    Rgb buttonHighlight;       // the trough
    Rgb gradientActiveCaption; // the blocks' shading
};

// The lines of one block drawn into rect, in drawing order: shading from a
// darkened gradient colour towards the middle, darkening below it. They run from
// rect.top + 1 to rect.top + height + 1, two rows below rect, so that the bar's
// blocks reach their last row.
std::vector<BlockLine> BlockLines(const PixelRect& rect, Rgb gradientActiveCaption);

// What the bar shows for a filled share, as plain geometry that every front end
// paints the same way:
// 1. fill `frame` with frameColour, then `trough` (if not empty) with
//    troughColour: a one-pixel frame around the trough;
// 2. for each line, fill row y of every block span with the line's colour.
struct ProgressXPPicture {
    PixelRect frame;
    Rgb frameColour;
    PixelRect trough;
    Rgb troughColour;
    int blockWidth = 0;                // one block and the two trough columns before it
    std::vector<PixelRect> blockSpans; // the columns of each block (rows: the lines')
    std::vector<BlockLine> lines;
};

// Percent outside 0..100 counts as 0 or 100, and blocks never cross the frame:
// when rounding makes the last block overhang the trough, it is cut there.
ProgressXPPicture ProgressXPGeometry(const PixelRect& rect, std::int16_t percent, const BarColours& colours);

} // namespace tollmere::forms
