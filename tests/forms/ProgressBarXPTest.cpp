/*
 * Tests the XP-style progress bar piece by piece. The pieces are the position store that clamps
 * Min, Max and Position and rounds the percent half to even, and the busy-bar tick that sweeps up
 * to 100 and wraps. Then come the geometry that turns a rectangle and a percent into a frame, a
 * trough and a row of blocks, the per-row shading of a block, and the colour shifts that shading
 * relies on. The helpers bar and fullCount build every geometry case from a rectangle at the
 * origin and the fixed kColours, so a partial bar's count can be compared directly with fullCount
 * for the same size. Parameterised suites hold the numeric cases as tables, one self-contained
 * case per row.
 */
#include "forms/Colours.h"
#include "forms/ProgressBarXPGeometry.h"
#include "forms/ProgressBarXPRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using namespace tollmere::forms;

namespace {

// The geometry test expects the first member as frameColour and the second as troughColour, and
// the shading test's expected rows are all derived from the third.
const BarColours kColours {{172, 168, 153}, {255, 255, 255}, {166, 202, 240}};

// Places the bar at the origin, so the frame runs from column 0 to width and block spans can be
// checked directly against width.
ProgressXPPicture bar(int width, int height, std::int16_t percent)
{
    return ProgressXPGeometry(PixelRect {0, 0, width, height}, percent, kColours);
}

// The blocks a full bar of this size holds.
std::size_t fullCount(int width, int height)
{
    // Block count at 100 percent; BlocksNeverCrossTheFrame compares every over-full percent
    // against it, so any percent above 100 must give this same count.
    return bar(width, height, 100).blockSpans.size();
}

} // namespace

// ---------------------------------------------------------------- positions and percent

struct PositionCase {
    // Label streamed after each failed expectation, so a failure names its table row.
    const char* what;
    // Inputs, applied in the order Min, Max, Position.
    std::int32_t min, max, position;
    // Expected values after the setters have clamped: stored maximum, stored position and the
    // rounded percent.
    std::int32_t storedMax, storedPosition, percent;
};

class ProgressBarXPPositionsTest : public testing::TestWithParam<PositionCase>
{
};

// Min, then Max, then Position, as a form's stream would set them.
TEST_P(ProgressBarXPPositionsTest, NormaliseAndRoundHalfToEven)
{
    const PositionCase& c = GetParam();
    ProgressBarXPPositions positions;
    // Order matters because each setter clamps against what is already stored: Max below an
    // earlier Min is raised to it, and Position is clamped into the range in force when it is set.
    positions.SetMinPosition(c.min);
    positions.SetMaxPosition(c.max);
    positions.SetPosition(c.position);
    EXPECT_EQ(positions.MaxPosition(), c.storedMax) << c.what;
    EXPECT_EQ(positions.Position(), c.storedPosition) << c.what;
    EXPECT_EQ(positions.Percent(), c.percent) << c.what;
}

// 1 of 0..8 is 12.5 percent and rounds down to the even 12; 3 of 0..8 is 37.5 and rounds up to the
// even 38. From INT_MIN to INT_MAX the span is 2^32 - 1, too wide for 32 bits; position 0 lies
// 2^31 above the minimum, a shade over half, so 50. When Max is raised to Min, the span is zero
// and the percent is expected to be 0.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ProgressBarXPPositionsTest,
    testing::Values(PositionCase {"empty", 0, 100, 0, 100, 0, 0},
                    PositionCase {"one eighth: 12.5 rounds to even", 0, 8, 1, 8, 1, 12},
                    PositionCase {"three eighths: 37.5 rounds to even", 0, 8, 3, 8, 3, 38},
                    PositionCase {"above max stores max", 0, 100, 250, 100, 100, 100},
                    PositionCase {"below min stores min", 10, 20, 5, 20, 10, 0},
                    PositionCase {"max below min rises to min", 10, 5, 7, 10, 10, 0},
                    PositionCase {"span beyond 32 bits", INT_MIN, INT_MAX, 0, INT_MAX, 0, 50},
                    PositionCase {"whole 32-bit range, full", INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 100}));

// Only Min is set, so the default Max of 100 shows through. At Min 70 only Position (50) moves up;
// at Min 120 both Max and Position are pulled up to 120, and the zero span reports 0 percent.
TEST(ProgressBarXPPositions, MinAboveMaxMovesMaxAndPositionToMin)
{
    ProgressBarXPPositions positions;
    positions.SetPosition(50);
    positions.SetMinPosition(70);
    EXPECT_EQ(positions.MaxPosition(), 100);
    EXPECT_EQ(positions.Position(), 70);
    positions.SetMinPosition(120);
    EXPECT_EQ(positions.MaxPosition(), 120);
    EXPECT_EQ(positions.Position(), 120);
    EXPECT_EQ(positions.Percent(), 0);
}

namespace {

// BusyBar that keeps its value in a real ProgressBarXPPositions, so every write from
// AdvanceBusyBar passes through the same clamping a form's bar uses.
class RecordingBar final : public BusyBar
{
public:
    int Position() const override { return m_positions.Position(); }
    void SetPosition(int value) override
    {
        m_positions.SetPosition(value);
        ++repaints;
    }
    int repaints = 0;

private:
    ProgressBarXPPositions m_positions;
};

} // namespace

// The tick that brings the bar to 100 sets it back to 0 at once.
TEST(AdvanceBusyBar, SweepsAndWrapsAtOneHundred)
{
    struct Case {
        int step;
        int ticksPerSweep;
    };
    // Step 2 sweeps in 50 ticks: 2, 4, ... 98, and then the 50th tick reaches 100 and leaves 0.
    // Step 1 takes 100 ticks the same way. The checks look at the first tick, the tick before the
    // wrap (100 - step) and the wrap itself.
    for (const Case c : {Case {2, 50}, Case {1, 100}}) {
        RecordingBar bar;
        std::vector<int> seen;
        for (int tick = 0; tick < c.ticksPerSweep; ++tick) {
            AdvanceBusyBar(bar, c.step);
            seen.push_back(bar.Position());
        }
        EXPECT_EQ(seen.front(), c.step);
        EXPECT_EQ(seen[static_cast<std::size_t>(c.ticksPerSweep - 2)], 100 - c.step);
        EXPECT_EQ(seen.back(), 0) << "step " << c.step;
    }
    // Starting at the design's 100, the first tick wraps.
    RecordingBar full;
    // 100 is already the top, so the next tick must land on 0 rather than stay clamped at 100.
    full.SetPosition(100);
    AdvanceBusyBar(full, 1);
    EXPECT_EQ(full.Position(), 0);
}

// ---------------------------------------------------------------- geometry

struct GeometryCase {
    int width, height;
    // Expected block pitch; in the placement test below, a pitch of 6 is a 4-column block plus a
    // 2-column gap.
    int blockWidth;
    // Expected number of blocks at 100 percent.
    std::size_t full;
};

class ProgressXPGeometryTest : public testing::TestWithParam<GeometryCase>
{
};

TEST_P(ProgressXPGeometryTest, BlockWidthAndCountOfAFullBar)
{
    const GeometryCase& c = GetParam();
    EXPECT_EQ(bar(c.width, c.height, 100).blockWidth, c.blockWidth);
    EXPECT_EQ(fullCount(c.width, c.height), c.full);
}

// The block width follows the height alone: 405x11 and 4x11 both give 6. A width of 4 leaves no
// room for any block, and a height of 2 gives a zero width and no blocks.
INSTANTIATE_TEST_SUITE_P(Sizes,
                         ProgressXPGeometryTest,
                         testing::Values(GeometryCase {405, 11, 6, 67}, // the main window's bar
                                         GeometryCase {148, 13, 8, 18}, // the dialog's bar
                                         GeometryCase {100, 27, 16, 6}, // inner height 25: exactly 16, not 17
                                         GeometryCase {4, 11, 6, 0},    // no wider than 4: no block
                                         GeometryCase {405, 2, 0, 0},   // no height for a block
                                         GeometryCase {405, 6, 3, 134}));

TEST(ProgressXPGeometry, HalfABarRoundsTheCountToEven)
{
    // 67 full blocks at 50 percent is 33.5, which rounds half to even, up to 34.
    EXPECT_EQ(bar(405, 11, 50).blockSpans.size(), 34u); // 33.5
    // Zero percent draws no block at all.
    EXPECT_TRUE(bar(405, 11, 0).blockSpans.empty());
}

TEST(ProgressXPGeometry, FramesTheTroughAndPlacesBlocksWithTwoColumnGaps)
{
    // An origin of (10,20) checks that every coordinate is taken relative to the rectangle rather
    // than to the window.
    const ProgressXPPicture p = ProgressXPGeometry(PixelRect {10, 20, 415, 31}, 100, kColours);
    EXPECT_EQ(p.frame, (PixelRect {10, 20, 415, 31}));
    // The trough is the frame inset by one pixel on every side.
    EXPECT_EQ(p.trough, (PixelRect {11, 21, 414, 30}));
    EXPECT_EQ(p.frameColour, kColours.buttonShadow);
    EXPECT_EQ(p.troughColour, kColours.buttonHighlight);
    ASSERT_EQ(p.blockSpans.size(), 67u);
    // Blocks start at the frame's left + 2. The first span covers columns 12 to 15 and the next
    // starts at 18, so columns 16 and 17 are the gap and the pitch equals the block width of 6.
    EXPECT_EQ(p.blockSpans[0], (PixelRect {12, 21, 16, 27}));
    EXPECT_EQ(p.blockSpans[1], (PixelRect {18, 21, 22, 27}));
    // Every block row from the bar's third row to its third-last: one trough row free above and below.
    std::vector<int> rows;
    for (const BlockLine& line : p.lines)
        rows.push_back(line.y);
    // The frame occupies rows 20 to 30, so the third row is 22 and the third-last is 28.
    EXPECT_EQ(rows.front(), 22);
    EXPECT_EQ(rows.back(), 28);
}

// 67 blocks of 6 need 402 columns but a 405-wide bar has 403 inside its frame
// from column 2: the count rounds up, and the last block is cut at the frame.
TEST(ProgressXPGeometry, BlocksNeverCrossTheFrame)
{
    // Widths at and just past 405 and a small bar, each with percents far above 100; these must
    // clamp to the full count rather than add blocks beyond the frame.
    for (int width : {405, 406, 407, 60, 61, 62}) {
        for (std::int16_t percent : {std::int16_t {100}, std::int16_t {1000}, std::int16_t {32767}}) {
            const ProgressXPPicture p = bar(width, 11, percent);
            ASSERT_FALSE(p.blockSpans.empty());
            // width - 1 is the trough's right edge for a frame running from 0 to width, as the
            // trough {11,21,414,30} inside the frame {10,20,415,31} shows.
            EXPECT_LE(p.blockSpans.back().right, width - 1) << width << " at " << percent;
            EXPECT_EQ(p.blockSpans.size(), fullCount(width, 11));
        }
    }
    // A negative percent gives no blocks rather than a negative count.
    EXPECT_TRUE(bar(405, 11, -5).blockSpans.empty());
}

TEST(ProgressXPGeometry, ShadesTheBlocksOfTheMainWindowsBar)
{
    // Rows 2 to 8 from the top: the row at half is painted twice and keeps the second colour.
    const ProgressXPPicture p = bar(405, 11, 100);
    // Indexed by bar row; rows that no block line touches stay default-constructed and fall
    // outside the compared rows 2 to 8.
    std::vector<Rgb> byRow(11);
    for (const BlockLine& line : p.lines) {
        if (line.y >= 0 && line.y < 11)
            byRow[static_cast<std::size_t>(line.y)] = line.colour;
    }
    // Row 4 keeps the base colour because lightening it by 25 would push blue to 265. Below it the
    // rows darken in steps of 25 (red 141, 116, 91, 66), and the two rows above are the base
    // darkened by 10 and by 35.
    const std::vector<Rgb> expected {{131, 167, 205},
                                     {156, 192, 230},
                                     {166, 202, 240},
                                     {141, 177, 215},
                                     {116, 152, 190},
                                     {91, 127, 165},
                                     {66, 102, 140}};
    EXPECT_EQ(std::vector<Rgb>(byRow.begin() + 2, byRow.begin() + 9), expected);
}

struct BlockCase {
    int height;
    int step; // the shading step between rows below the middle
    int half; // the row painted by both loops
};

class BlockLinesTest : public testing::TestWithParam<BlockCase>
{
};

TEST_P(BlockLinesTest, StepAndHalfFollowTheHeight)
{
    const BlockCase& c = GetParam();
    const Rgb grey {120, 120, 120};
    // BlockLines returns lines in drawing order, so index half - 1 is the first loop's last line
    // and index half is the second loop's first; both lie on row half.
    const std::vector<BlockLine> lines = BlockLines(PixelRect {0, 0, 6, c.height}, grey);
    // The first loop draws rows 1..half, the second half..height+1.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.half + (c.height + 2 - c.half)));
    EXPECT_EQ(lines[static_cast<std::size_t>(c.half - 1)].y, c.half);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.half)].y, c.half);
    // The second loop starts from the base lightened by 25, and each row below darkens that by the
    // step.
    EXPECT_EQ(lines[static_cast<std::size_t>(c.half)].colour, LightenColor(grey, 25));
    EXPECT_EQ(lines[static_cast<std::size_t>(c.half + 1)].colour,
              DarkenColor(LightenColor(grey, 25), static_cast<std::int16_t>(c.step)));
}

// The step shrinks as the block grows: 30 at height 5, 21 at 7, 19 at 8. The row painted twice is
// 2 for height 5 and 4 for both 7 and 8.
INSTANTIATE_TEST_SUITE_P(Heights,
                         BlockLinesTest,
                         testing::Values(BlockCase {5, 30, 2}, BlockCase {7, 21, 4}, BlockCase {8, 19, 4}));

// ---------------------------------------------------------------- colours

struct ShiftCase {
    Rgb colour;
    std::int16_t amount;
    Rgb lightened;
    Rgb darkened;
};

class ColourShiftTest : public testing::TestWithParam<ShiftCase>
{
};

TEST_P(ColourShiftTest, ChannelsMoveTogetherOrNotAtAll)
{
    const ShiftCase& c = GetParam();
    EXPECT_EQ(LightenColor(c.colour, c.amount), c.lightened);
    EXPECT_EQ(DarkenColor(c.colour, c.amount), c.darkened);
}

// A shift that would push any channel out of range leaves the whole colour unchanged. Lightening
// blue 240 by 25 (265) and darkening red 10 by 10 (0) both refuse. A negative amount shifts the
// opposite way under the same rule, so -20 lightens {30,100,200} down to {10,80,180} but refuses
// on {10,100,250}, where red would fall to -10 or blue rise to 270.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ColourShiftTest,
    testing::Values(ShiftCase {{166, 202, 240}, 25, {166, 202, 240}, {141, 177, 215}}, // blue would reach 255
                    ShiftCase {{166, 202, 240}, 35, {166, 202, 240}, {131, 167, 205}},
                    ShiftCase {{10, 100, 200}, 10, {20, 110, 210}, {10, 100, 200}}, // red would reach 0
                    ShiftCase {{10, 100, 200}, 0, {10, 100, 200}, {10, 100, 200}},
                    // A negative amount must not wrap a channel round.
                    ShiftCase {{10, 100, 250}, -20, {10, 100, 250}, {10, 100, 250}},
                    ShiftCase {{30, 100, 200}, -20, {10, 80, 180}, {50, 120, 220}}));
