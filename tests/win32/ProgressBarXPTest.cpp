/*
 * Checks the XP-style progress bar by rendering it into an off-screen Canvas and reading pixels
 * back, either through WM_PRINTCLIENT for a created bar or by calling DrawProgressXP directly.
 * BarHost supplies a parent window, and blocksOnRow counts runs of non-trough pixels on one row.
 * CaptionGradient fixes the system colour that the block shades follow and restores it afterwards.
 * The tests cover the frame and block count per size and position, the exact shade of each block
 * row, that setters repaint before they return, and that drawing never leaves the given rectangle.
 */
#include "Canvas.h"
#include "MessagePump.h"

#include "win32/GdiOwners.h"
#include "win32/ProgressBarXPUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using tollmere::tests::Canvas;
using tollmere::win32::DrawProgressXP;
using tollmere::win32::TProgressBarXP;

// Runs of pixels on row y, between the frame's columns, that are not the trough.
int blocksOnRow(const Canvas& canvas, int y)
{
    // Skips the frame's first and last columns and counts each step from trough into another
    // colour; a row reading trough, block, trough, block gives 2.
    const COLORREF trough = GetSysColor(COLOR_BTNHIGHLIGHT);
    int blocks = 0;
    bool inBlock = false;
    for (int x = 1; x < canvas.width() - 1; ++x) {
        const bool block = canvas.at(x, y) != trough;
        if (block && !inBlock)
            ++blocks;
        inBlock = block;
    }
    return blocks;
}

// A plain parent window for bars under test.
class BarHost
{
public:
    BarHost()
    {
        // A visible STATIC popup at 0,0 and 500 by 100 with no parent, enough room for the widest
        // bar under test.
        m_window = CreateWindowExA(0,
                                   "STATIC",
                                   "",
                                   WS_POPUP | WS_VISIBLE,
                                   0,
                                   0,
                                   500,
                                   100,
                                   nullptr,
                                   nullptr,
                                   GetModuleHandleA(nullptr),
                                   nullptr);
    }
    BarHost(const BarHost&) = delete;
    BarHost& operator=(const BarHost&) = delete;
    ~BarHost() { DestroyWindow(m_window); }
    HWND get() const { return m_window; }

private:
    HWND m_window;
};

Canvas printed(const TProgressBarXP& bar)
{
    RECT client {};
    GetClientRect(bar.Handle(), &client);
    // The canvas matches the client area and is filled with magenta first, so any pixel the bar
    // does not paint stays recognisable.
    Canvas canvas(client.right, client.bottom, RGB(255, 0, 255));
    SendMessageA(bar.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    return canvas;
}

struct BarCase {
    int width;
    int height;
    int position;
    int blocks;
};

class BarBlocks : public testing::TestWithParam<BarCase>
{
};

TEST_P(BarBlocks, FillTheTroughFromTheLeft)
{
    const BarHost host;
    // The bar sits at 4,4 inside the host; the canvas is its client area, so column 0 and row 0
    // are the frame.
    TProgressBarXP bar(host.get(), 1, RECT {4, 4, 4 + GetParam().width, 4 + GetParam().height}, true);
    bar.SetPosition(GetParam().position);
    const Canvas canvas = printed(bar);

    // A one-pixel frame in the button-shadow colour around the trough.
    const COLORREF frame = GetSysColor(COLOR_BTNSHADOW);
    const int right = canvas.width() - 1;
    const int bottom = canvas.height() - 1;
    // The four corners and the middle of the top and left edges.
    for (auto [x, y] : {std::pair {0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {right / 2, 0}, {0, bottom / 2}})
        EXPECT_EQ(canvas.at(x, y), frame) << x << "," << y;
    // One row of trough stays free above and below the blocks, and one column
    // after the frame.
    EXPECT_EQ(blocksOnRow(canvas, 1), 0);
    EXPECT_EQ(blocksOnRow(canvas, bottom - 1), 0);
    EXPECT_EQ(canvas.at(1, canvas.height() / 2), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(blocksOnRow(canvas, canvas.height() / 2), GetParam().blocks);
}

// At 405 by 11 a full bar holds 67 blocks, position 50 gives 34 and position 2 gives 1; at 148 by
// 13 a full bar holds 18 and half of it 9. Names read as 405x11At50.
INSTANTIATE_TEST_SUITE_P(Sizes,
                         BarBlocks,
                         testing::Values(BarCase {405, 11, 0, 0},
                                         BarCase {405, 11, 50, 34},
                                         BarCase {405, 11, 100, 67},
                                         BarCase {405, 11, 2, 1},
                                         BarCase {148, 13, 100, 18},
                                         BarCase {148, 13, 50, 9}),
                         [](const testing::TestParamInfo<BarCase>& testInfo) {
                             return std::to_string(testInfo.param.width) + "x" + std::to_string(testInfo.param.height)
                                    + "At" + std::to_string(testInfo.param.position);
                         });

// A fixed gradient colour, restored afterwards: SetSysColors reaches every
// window of the session.
class CaptionGradient
{
public:
    // SetSysColors changes the colour for the whole session, so the destructor puts the saved
    // value back even when an assertion ends the test early.
    explicit CaptionGradient(COLORREF colour)
        : m_saved(GetSysColor(COLOR_GRADIENTACTIVECAPTION))
    {
        const INT element = COLOR_GRADIENTACTIVECAPTION;
        SetSysColors(1, &element, &colour);
    }
    CaptionGradient(const CaptionGradient&) = delete;
    CaptionGradient& operator=(const CaptionGradient&) = delete;
    ~CaptionGradient()
    {
        const INT element = COLOR_GRADIENTACTIVECAPTION;
        SetSysColors(1, &element, &m_saved);
    }

private:
    COLORREF m_saved;
};

TEST(ProgressBarXP, BlockRowsShadeAroundTheCaptionGradient)
{
    const CaptionGradient gradient(RGB(166, 202, 240));
    const BarHost host;
    TProgressBarXP bar(host.get(), 1, RECT {0, 0, 405, 11}, true);
    bar.SetPosition(100);
    const Canvas canvas = printed(bar);

    // Rows 2 to 8 shade from the gradient colour: row 2 is 35 darker per channel, row 3 is 10
    // darker, row 4 is the colour itself, and each row below is 25 darker, so red runs 131, 156,
    // 166, 141, 116, 91, 66.
    const COLORREF rows[] = {RGB(131, 167, 205),
                             RGB(156, 192, 230),
                             RGB(166, 202, 240),
                             RGB(141, 177, 215),
                             RGB(116, 152, 190),
                             RGB(91, 127, 165),
                             RGB(66, 102, 140)};
    // Blocks are four columns wide with two of trough before each: the first
    // covers columns 2 to 5, the last (the 67th) 398 to 401.
    for (int x : {2, 5, 8, 398, 401}) {
        for (int row = 0; row < 7; ++row)
            EXPECT_EQ(canvas.at(x, 2 + row), rows[row]) << "column " << x << ", row " << 2 + row;
        // Rows 1 and 9 stay trough above and below every block.
        EXPECT_EQ(canvas.at(x, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(canvas.at(x, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    // Column 1 follows the frame, 6 and 7 are the gap after the first block, and 402 and 403
    // follow the last one.
    for (int x : {1, 6, 7, 402, 403})
        EXPECT_EQ(canvas.at(x, 5), GetSysColor(COLOR_BTNHIGHLIGHT)) << "column " << x;
}

// Every setter repaints before it returns: nothing is left for the loop.
TEST(ProgressBarXP, SettersRepaintAtOnce)
{
    const BarHost host;
    TProgressBarXP bar(host.get(), 1, RECT {0, 0, 405, 11}, true);
    // Runs the paint left over from creation, so an update region seen later can only come from
    // the setter; setting 50 twice checks that an unchanged position still repaints.
    tollmere::tests::pumpPending();
    for (int position : {50, 50, 0}) {
        InvalidateRect(bar.Handle(), nullptr, FALSE);
        bar.SetPosition(position);
        EXPECT_FALSE(GetUpdateRect(bar.Handle(), nullptr, FALSE)) << "after position " << position;
    }
    InvalidateRect(bar.Handle(), nullptr, FALSE);
    bar.SetMaxPosition(8);
    EXPECT_FALSE(GetUpdateRect(bar.Handle(), nullptr, FALSE));
}

// Nothing lands outside the rectangle, however small.
TEST(ProgressBarXP, DrawsOnlyInsideItsRectangle)
{
    // From an empty rectangle up to 35 by 35; PtInRect leaves out the right and bottom edges, so
    // pixels there must stay magenta too, and an empty rectangle may draw nothing at all.
    for (const RECT& rect : {RECT {5, 5, 5, 5},
                             RECT {5, 5, 6, 6},
                             RECT {5, 5, 9, 16},
                             RECT {5, 5, 15, 7},
                             RECT {5, 5, 8, 8},
                             RECT {5, 5, 60, 10},
                             RECT {5, 5, 40, 40}}) {
        Canvas canvas(80, 60, RGB(255, 0, 255));
        DrawProgressXP(canvas.dc(), rect, 100);
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const POINT point {x, y};
                if (!PtInRect(&rect, point)) {
                    ASSERT_EQ(canvas.at(x, y), RGB(255, 0, 255))
                        << x << "," << y << " outside " << rect.right - rect.left << "x" << rect.bottom - rect.top;
                }
            }
        }
    }
}

} // namespace
