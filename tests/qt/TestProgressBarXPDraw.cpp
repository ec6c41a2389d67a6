/*
 * Checks the free painting helpers pixel by pixel: DrawProgressXP for whole bars, DrawBlock for a
 * single block, and LightenColor and DarkenColor for the shading. Each bar is painted into a
 * sentinel-filled image with a margin. The helpers then read pixels in bar coordinates and collect
 * block runs on a row as pixels that are neither frame nor trough colour. A check fails if
 * anything outside the bar changed or if the bar's outer ring is not frame. The data rows record
 * block counts, widths and per-row shades traced from a caption colour set through FixedColors.
 */
#include "FixedColors.h"
#include "qt/ProgressBarXPDraw.h"

#include <QList>
#include <QPainter>
#include <QTest>

#include <utility>

namespace {

// Each bar is painted at this offset inside a sentinel image one margin larger
// on every side, so painting outside the rectangle shows.
constexpr int kMargin = 3;

// Returns the whole margin image, not just the bar, so callers can also check the surroundings.
QImage paintBar(int width, int height, int percent)
{
    QImage image = sentinelImage(width + 2 * kMargin, height + 2 * kMargin);
    QPainter painter(&image);
    DrawProgressXP(painter, QRect(kMargin, kMargin, width, height), static_cast<qint16>(percent));
    return image;
}

// Pixel of the bar at (x, y) in bar coordinates.
QRgb barPixel(const QImage& image, int x, int y)
{
    return rgbAt(image, kMargin + x, kMargin + y);
}

// Runs of block pixels (neither frame nor trough) on one row: (first column, width).
QList<std::pair<int, int>> blockRuns(const QImage& image, int width, int y)
{
    // Adjacent columns that are neither frame nor trough join one run, and a gap starts a new one.
    // For a full 405x11 bar the middle row gives (2,4), (8,4), (14,4) and so on.
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = barPixel(image, x, y);
        if (pixel == kFrame.rgb() || pixel == kTrough.rgb())
            continue;
        // A pixel extends the last run only when it sits directly after that run's final column.
        if (!runs.isEmpty() && runs.last().first + runs.last().second == x)
            ++runs.last().second;
        else
            runs.append({x, 1});
    }
    return runs;
}

// Fails unless the pixels outside the bar are untouched and its border is frame.
void verifyFrameAndSurroundings(const QImage& image, int width, int height)
{
    // Walks every pixel of the margin image and maps it to bar coordinates; negative or
    // out-of-size coordinates are outside the bar.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int bx = x - kMargin;
            const int by = y - kMargin;
            const bool inside = bx >= 0 && bx < width && by >= 0 && by < height;
            // The border is the bar's outermost ring of pixels.
            const bool border = inside && (bx == 0 || by == 0 || bx == width - 1 || by == height - 1);
            if (!inside && rgbAt(image, x, y) != kSentinel.rgb())
                QFAIL(qPrintable(QStringLiteral("painted outside the bar at %1,%2").arg(bx).arg(by)));
            if (border && rgbAt(image, x, y) != kFrame.rgb())
                QFAIL(qPrintable(QStringLiteral("frame broken at %1,%2").arg(bx).arg(by)));
        }
    }
}

// Text form of red, green and blue, so a failed QCOMPARE prints readable channels; alpha is left
// out.
QString rgbText(QRgb rgb)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

} // namespace

class TestProgressBarXPDraw : public QObject
{
    Q_OBJECT

private slots:
    void blocksFillTheTroughFromTheLeft_data();
    void blocksFillTheTroughFromTheLeft();
    void emptyBarIsAFramedTrough();
    void blockRowsAreShadedAroundTheCaptionColour_data();
    void blockRowsAreShadedAroundTheCaptionColour();
    void tinyBarsDrawOnlyTheirFrame_data();
    void tinyBarsDrawOnlyTheirFrame();
    void blockLinesFollowHeight_data();
    void blockLinesFollowHeight();
    void colourShiftMovesAllChannelsOrNone_data();
    void colourShiftMovesAllChannelsOrNone();
    void colourShiftResolvesSystemColours();
};

void TestProgressBarXPDraw::blocksFillTheTroughFromTheLeft_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("blockWidth");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("lastBlockPixels");

    // Block counts fit (width - 4) / blockWidth scaled by percent and rounded half to even: 401 /
    // 6 = 66.8 gives 67 when full, and 33.5 at half gives 34. Percent outside 0..100 acts as 0 or
    // 100. lastBlockPixels is the width of the final run, normally blockWidth - 2.
    QTest::addRow("405x11 full") << 405 << 11 << 100 << 6 << 67 << 4;
    QTest::addRow("405x11 half: 33.5 rounds to even 34") << 405 << 11 << 50 << 6 << 34 << 4;
    QTest::addRow("405x11 one percent") << 405 << 11 << 1 << 6 << 1 << 4;
    QTest::addRow("405x11 zero percent") << 405 << 11 << 0 << 6 << 0 << 0;
    QTest::addRow("405x11 negative percent") << 405 << 11 << -5 << 6 << 0 << 0;
    QTest::addRow("405x11 above 100 percent stops at full") << 405 << 11 << 150 << 6 << 67 << 4;
    QTest::addRow("148x13 full") << 148 << 13 << 100 << 8 << 18 << 6;
    QTest::addRow("148x13 quarter: 4.5 rounds to even 4") << 148 << 13 << 25 << 8 << 4 << 6;
    // The inner height of 27 is 25; this row pins the block width at 16, so 96 / 16 = 6 blocks of
    // 14 pixels.
    QTest::addRow("inner height 25: block width 16, not 17") << 100 << 27 << 100 << 16 << 6 << 14;
    QTest::addRow("4 wide: no room for a block") << 4 << 11 << 100 << 6 << 0 << 0;
    // (7 - 4) / 6 = 0.5 rounds half to even, to no block.
    QTest::addRow("7 wide: half a block rounds to none") << 7 << 11 << 100 << 6 << 0 << 0;
    QTest::addRow("8 wide: one block") << 8 << 11 << 100 << 6 << 1 << 4;
    // 140 / 8 = 17.5 rounds up to 18 blocks, one more than the trough holds.
    QTest::addRow("144x13 full: last block cut at the frame") << 144 << 13 << 100 << 8 << 18 << 5;
}

void TestProgressBarXPDraw::blocksFillTheTroughFromTheLeft()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, percent);
    QFETCH(int, blockWidth);
    QFETCH(int, blocks);
    QFETCH(int, lastBlockPixels);

    FixedColors colours;
    const QImage image = paintBar(width, height, percent);
    verifyFrameAndSurroundings(image, width, height);

    // The middle row lies within the block rows, so it crosses every block and no frame.
    const auto runs = blockRuns(image, width, height / 2);
    QCOMPARE(runs.size(), blocks);
    for (int i = 0; i < runs.size(); ++i) {
        // Run i starts after the frame and one trough column, then advances one block pitch per
        // block. Each block leaves two trough columns, so its run is blockWidth - 2 wide, except
        // the last, which the frame may cut: 144x13 puts block 17 at 138 with only 5 columns
        // before the frame at 143.
        QCOMPARE(runs[i].first, 2 + i * blockWidth);
        QCOMPARE(runs[i].second, i + 1 < runs.size() ? blockWidth - 2 : lastBlockPixels);
    }
}

void TestProgressBarXPDraw::emptyBarIsAFramedTrough()
{
    FixedColors colours;
    const QImage image = paintBar(405, 11, 0);
    verifyFrameAndSurroundings(image, 405, 11);
    // Rows 1..9 and columns 1..403 are the whole interior inside the one-pixel frame.
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 404; ++x)
            QCOMPARE(rgbText(barPixel(image, x, y)), rgbText(kTrough.rgb()));
}

void TestProgressBarXPDraw::blockRowsAreShadedAroundTheCaptionColour_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QColor>("caption");
    QTest::addColumn<QList<QRgb>>("column"); // one block column, top to bottom

    // f and t mark frame and trough rows in the columns below; block rows start two rows under the
    // top.
    const QRgb f = kFrame.rgb();
    const QRgb t = kTrough.rgb();
    // The 405x11 rows start at the caption darkened by 35, climb by 25, peak at the caption
    // lightened by 25, then fall by 25 from the peak. A shift that would take any channel to 0 or
    // 255 is refused, leaving the colour as it was. In red: 131, 156, then the refused peak 166,
    // then 141, 116, 91 and 66.
    const auto grey = [](int v) { return qRgb(v, v, v); };

    // Lightening after row 3 is refused (blue would reach 255), and so is the
    // caption lightened by 25: row 4 ends in the caption colour itself.
    QTest::addRow("405x11 caption 166,202,240") << 405 << 11 << QColor(166, 202, 240)
                                                << QList<QRgb> {f,
                                                                t,
                                                                qRgb(131, 167, 205),
                                                                qRgb(156, 192, 230),
                                                                qRgb(166, 202, 240),
                                                                qRgb(141, 177, 215),
                                                                qRgb(116, 152, 190),
                                                                qRgb(91, 127, 165),
                                                                qRgb(66, 102, 140),
                                                                t,
                                                                f};
    // Block height 8: step 19, half 4.
    QTest::addRow("148x13 caption 166,202,240") << 148 << 13 << QColor(166, 202, 240)
                                                << QList<QRgb> {f,
                                                                t,
                                                                qRgb(131, 167, 205),
                                                                qRgb(150, 186, 224),
                                                                qRgb(169, 205, 243),
                                                                qRgb(166, 202, 240),
                                                                qRgb(147, 183, 221),
                                                                qRgb(128, 164, 202),
                                                                qRgb(109, 145, 183),
                                                                qRgb(90, 126, 164),
                                                                qRgb(71, 107, 145),
                                                                t,
                                                                f};
    // Grey 100 gives 65, then 90, the peak 125, then 100, 75, 50 and 25.
    QTest::addRow("405x11 grey 100: nothing refused")
        << 405 << 11 << QColor(100, 100, 100)
        << QList<QRgb> {f, t, grey(65), grey(90), grey(125), grey(100), grey(75), grey(50), grey(25), t, f};
    // Darkening 30 by 35 is refused, so the top stays 30. It climbs to 55, the peak is also 55,
    // then 30 and 5; further darkening by 25 would pass 0, so the last rows stay 5.
    QTest::addRow("405x11 grey 30: darkening refused near 0")
        << 405 << 11 << QColor(30, 30, 30)
        << QList<QRgb> {f, t, grey(30), grey(55), grey(55), grey(30), grey(5), grey(5), grey(5), t, f};
    // Darkening by 35 is refused by red alone, so the top row is the caption. It climbs to
    // 35,145,225, peaks at the same colour, falls back to the caption and stays there, because
    // each further darkening would take red below 0.
    QTest::addRow("405x11 caption 10,120,200: red alone stops darkening") << 405 << 11 << QColor(10, 120, 200)
                                                                          << QList<QRgb> {f,
                                                                                          t,
                                                                                          qRgb(10, 120, 200),
                                                                                          qRgb(35, 145, 225),
                                                                                          qRgb(35, 145, 225),
                                                                                          qRgb(10, 120, 200),
                                                                                          qRgb(10, 120, 200),
                                                                                          qRgb(10, 120, 200),
                                                                                          qRgb(10, 120, 200),
                                                                                          t,
                                                                                          f};
}

void TestProgressBarXPDraw::blockRowsAreShadedAroundTheCaptionColour()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QColor, caption);
    QFETCH(QList<QRgb>, column);
    // One entry per bar row, so the frame and trough rows above and below the blocks are checked
    // too.
    QCOMPARE(column.size(), height);

    FixedColors colours(caption);
    const QImage image = paintBar(width, height, 100);
    const auto runs = blockRuns(image, width, height / 2);
    QVERIFY(!runs.isEmpty());
    // Every column of every block, the trough columns between them untouched.
    for (const auto& [first, pixels] : runs) {
        for (int x = first; x < first + pixels; ++x)
            for (int y = 0; y < height; ++y)
                QCOMPARE(rgbText(barPixel(image, x, y)), rgbText(column[y]));
        // The column just left of each run, between the frame rows, must be trough; for the first
        // run that is column 1.
        for (int y = 1; y < height - 1; ++y)
            QCOMPARE(rgbText(barPixel(image, first - 1, y)), rgbText(kTrough.rgb()));
    }
}

void TestProgressBarXPDraw::tinyBarsDrawOnlyTheirFrame_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // The rows cover both axes: heights too small for a block, widths of 4 or less that leave no
    // columns in the block count above, and zero or negative sizes.
    QTest::addRow("405x2: block width 0") << 405 << 2;
    QTest::addRow("405x1: block width 0") << 405 << 1;
    QTest::addRow("405x0") << 405 << 0;
    QTest::addRow("405x-3") << 405 << -3;
    QTest::addRow("4x11") << 4 << 11;
    QTest::addRow("2x11") << 2 << 11;
    QTest::addRow("1x1") << 1 << 1;
    QTest::addRow("0x11") << 0 << 11;
    QTest::addRow("-5x11") << -5 << 11;
}

void TestProgressBarXPDraw::tinyBarsDrawOnlyTheirFrame()
{
    QFETCH(int, width);
    QFETCH(int, height);

    FixedColors colours;
    for (int percent : {0, 50, 100}) {
        // The image is sized for the real pixels; an empty bar must leave it untouched.
        QImage image = sentinelImage(std::max(width, 0) + 2 * kMargin, std::max(height, 0) + 2 * kMargin);
        {
            QPainter painter(&image);
            DrawProgressXP(painter, QRect(kMargin, kMargin, width, height), static_cast<qint16>(percent));
        }
        // With a zero or negative size the inside is empty, so this only checks that nothing was
        // painted; for the other sizes the frame must still be complete.
        verifyFrameAndSurroundings(image, std::max(width, 0), std::max(height, 0));
        // No row may hold a block pixel; for heights of zero or less this loop does not run.
        for (int y = 0; y < height; ++y)
            QVERIFY(blockRuns(image, std::max(width, 0), y).isEmpty());
    }
}

void TestProgressBarXPDraw::blockLinesFollowHeight_data()
{
    QTest::addColumn<int>("blockHeight");
    // Index 0 of rows is the rectangle's top. For heights 4, 5 and 7 the first drawn row is one
    // below it, and the lines cover one row more than blockHeight.
    QTest::addColumn<int>("blockWidth");
    QTest::addColumn<QList<int>>("rows"); // grey level per row offset from the top; -1 untouched

    // Caption grey 100: darkened by 35 it starts at 65, lightened by 25 it is 125.
    QTest::addRow("height 5: half 2, step 30") << 5 << 6 << QList<int> {-1, 65, 125, 95, 65, 35, 5, -1};
    // The shade climbs 65, 86, 107 in steps of 21 before the peak 125, then falls 104, 83, 62, 41.
    QTest::addRow("height 7: half 3.5 rounds to 4, step 21")
        << 7 << 6 << QList<int> {-1, 65, 86, 107, 125, 104, 83, 62, 41, -1};
    // With the larger step the peak 125 comes right after 65, then 87, 49 and 11.
    QTest::addRow("height 4: step 37.5 rounds to even 38") << 4 << 6 << QList<int> {-1, 65, 125, 87, 49, 11, -1};
    // With a half of 0 the peak comes first, and all three drawn rows are 125, starting at the
    // rectangle's top.
    QTest::addRow("height 1: half 0.5 rounds to even 0") << 1 << 6 << QList<int> {125, 125, 125, -1};
    // Height 0 still draws two rows of the peak shade.
    QTest::addRow("height 0") << 0 << 6 << QList<int> {125, 125, -1};
    QTest::addRow("height -3: nothing") << -3 << 6 << QList<int> {-1, -1};
    QTest::addRow("width 0: nothing") << 5 << 0 << QList<int> {-1, -1, -1, -1, -1, -1, -1, -1};
}

void TestProgressBarXPDraw::blockLinesFollowHeight()
{
    QFETCH(int, blockHeight);
    QFETCH(int, blockWidth);
    QFETCH(QList<int>, rows);

    FixedColors colours(QColor(100, 100, 100));
    const int left = 3;
    const int top = 4;
    // Three sentinel columns on each side, four rows above and one row below the listed offsets,
    // so drawing past the block in any direction is caught.
    QImage image = sentinelImage(left + blockWidth + 3, top + rows.size() + 1);
    {
        QPainter painter(&image);
        DrawBlock(painter, QRect(left, top, blockWidth, blockHeight));
    }
    for (int y = 0; y < image.height(); ++y) {
        const int offset = y - top;
        // Rows above the top or past the end of the list expect sentinel.
        const int grey = offset >= 0 && offset < rows.size() ? rows[offset] : -1;
        for (int x = 0; x < image.width(); ++x) {
            // Within a drawn row only the blockWidth columns starting at left may change.
            const bool inBlock = grey >= 0 && x >= left && x < left + blockWidth;
            const QRgb expected = inBlock ? qRgb(grey, grey, grey) : kSentinel.rgb();
            if (rgbAt(image, x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                     .arg(x - left)
                                     .arg(offset)
                                     .arg(rgbText(rgbAt(image, x, y)), rgbText(expected))));
        }
    }
}

void TestProgressBarXPDraw::colourShiftMovesAllChannelsOrNone_data()
{
    QTest::addColumn<bool>("lighten");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QColor>("expected");

    // The rows show the shift moves red, green and blue together: 229 + 25 = 254 is kept, 230 + 25
    // = 255 is refused, and 240 + 25 in blue alone refuses the whole colour.
    QTest::addRow("lighten") << true << QColor(100, 150, 200) << 25 << QColor(125, 175, 225);
    QTest::addRow("lighten to 254") << true << QColor(229, 100, 100) << 25 << QColor(254, 125, 125);
    QTest::addRow("lighten to 255 refused") << true << QColor(230, 100, 100) << 25 << QColor(230, 100, 100);
    QTest::addRow("lighten refused by blue alone") << true << QColor(166, 202, 240) << 25 << QColor(166, 202, 240);
    // A negative amount shifts the other way and is refused past the same bounds: 10 - 20 goes
    // below 0.
    QTest::addRow("lighten by a negative amount") << true << QColor(100, 100, 100) << -20 << QColor(80, 80, 80);
    QTest::addRow("lighten by a negative amount below 0 refused")
        << true << QColor(10, 100, 100) << -20 << QColor(10, 100, 100);
    QTest::addRow("darken") << false << QColor(100, 150, 200) << 35 << QColor(65, 115, 165);
    // Darkening keeps 36 - 35 = 1 but refuses 35 - 35 = 0; darkening by -10 would lift 250 to 260
    // and is refused.
    QTest::addRow("darken to 1") << false << QColor(36, 100, 100) << 35 << QColor(1, 65, 65);
    QTest::addRow("darken to 0 refused") << false << QColor(100, 35, 100) << 35 << QColor(100, 35, 100);
    QTest::addRow("darken by a negative amount above 255 refused")
        << false << QColor(250, 100, 100) << -10 << QColor(250, 100, 100);
    // Alpha is dropped in every result, whether the shift is applied or refused.
    QTest::addRow("translucent colour comes back opaque")
        << true << QColor(100, 150, 200, 50) << 25 << QColor(125, 175, 225);
    QTest::addRow("refused translucent colour comes back opaque")
        << false << QColor(10, 150, 200, 50) << 25 << QColor(10, 150, 200);
    // HSV 0,255,200 is red 200,0,0; darkening green and blue would go below 0, so the colour comes
    // back unchanged but in RGB spec.
    QTest::addRow("HSV colour comes back as RGB") << false << QColor::fromHsv(0, 255, 200) << 35 << QColor(200, 0, 0);
}

void TestProgressBarXPDraw::colourShiftMovesAllChannelsOrNone()
{
    QFETCH(bool, lighten);
    QFETCH(QColor, colour);
    QFETCH(int, amount);
    QFETCH(QColor, expected);

    const auto shift = static_cast<qint16>(amount);
    const QColor result = lighten ? LightenColor(colour, shift) : DarkenColor(colour, shift);
    // Spec, channels and alpha are compared separately because rgbText leaves alpha out.
    QCOMPARE(result.spec(), QColor::Rgb);
    QCOMPARE(rgbText(result.rgba()), rgbText(expected.rgba()));
    QCOMPARE(result.alpha(), 255);
}

void TestProgressBarXPDraw::colourShiftResolvesSystemColours()
{
    // With the caption fixed at 166,202,240, GradientActiveCaption resolves to it: darkening by 35
    // moves all channels, while lightening by 25 is refused by blue. ButtonShadow darkened by 28
    // giving 100,100,100 means it resolves to 128,128,128 here.
    FixedColors colours(QColor(166, 202, 240));
    QCOMPARE(DarkenColor(SystemColor::GradientActiveCaption, 35), QColor(131, 167, 205));
    QCOMPARE(LightenColor(SystemColor::GradientActiveCaption, 25), QColor(166, 202, 240));
    QCOMPARE(DarkenColor(SystemColor::ButtonShadow, 28), QColor(100, 100, 100));
}

// QTEST_MAIN provides main for this test executable; the moc output is included for the Q_OBJECT
// class defined in this file.
QTEST_MAIN(TestProgressBarXPDraw)
#include "TestProgressBarXPDraw.moc"
