// Draws the program's artwork: the banner of the main window (a progressive
// JPEG), the authentication picture (a 24-bit bitmap whose bottom-left colour
// is transparent), the main icon at 16, 32 and 48 pixels, each in 256
// colours and in 32-bit colour, as one .ico plus one PNG per size, and for the
// computer browser its 48-pixel icon and the network tree's four 16-pixel
// images side by side in one strip (a monitor with a globe, a monitor, a
// ticked and an empty check box).
//
// Usage: make-artwork OUTPUT-FOLDER   (run with QT_QPA_PLATFORM=offscreen)

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

constexpr QRgb transparentKey = 0xffff00ff; // magenta: never part of a picture

// A compact disc seen from the front, filling `box`.
void drawDisc(QPainter& p, const QRectF& box)
{
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    // The focal point sits a third of the radius up and left of the centre, so the lightest stop
    // shows there as a highlight rather than in the middle.
    QRadialGradient sheen(c, r, c + QPointF(-r / 3, -r / 3));
    sheen.setColorAt(0.0, QColor(250, 252, 255));
    sheen.setColorAt(0.45, QColor(196, 214, 236));
    sheen.setColorAt(0.7, QColor(226, 204, 236));
    sheen.setColorAt(1.0, QColor(150, 176, 210));
    // The rim grows with the disc but never drops under one pixel: r = 34.5 in the banner gives
    // 2.16, while r = 6.88 in the 16-pixel icon gives 1.
    p.setPen(QPen(QColor(70, 90, 120), qMax<qreal>(1.0, r / 16)));
    p.setBrush(sheen);
    p.drawEllipse(c, r - 0.5, r - 0.5);
    // rainbow band
    QConicalGradient band(c, 30);
    band.setColorAt(0.0, QColor(255, 210, 120, 150));
    band.setColorAt(0.25, QColor(140, 230, 170, 150));
    band.setColorAt(0.5, QColor(130, 170, 255, 150));
    band.setColorAt(0.75, QColor(230, 140, 230, 150));
    // The last stop repeats the first, so the conical sweep closes at its 30-degree start angle
    // without a visible seam.
    band.setColorAt(1.0, QColor(255, 210, 120, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    QPainterPath ring;
    // A QPainterPath fills with the odd-even rule by default, so the inner ellipse cuts a hole and
    // the band covers only the ring between 0.42 r and 0.82 r.
    ring.addEllipse(c, r * 0.82, r * 0.82);
    ring.addEllipse(c, r * 0.42, r * 0.42);
    p.drawPath(ring);
    // hub and hole
    p.setBrush(QColor(235, 240, 247));
    p.setPen(QPen(QColor(110, 130, 160), qMax<qreal>(1.0, r / 24)));
    p.drawEllipse(c, r * 0.30, r * 0.30);
    p.setBrush(QColor(40, 52, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.12, r * 0.12);
}

// A rocker switch: the drives go on and off.
void drawSwitch(QPainter& p, const QRectF& box, bool on)
{
    // A corner radius of half the height turns both ends into semicircles.
    const qreal round = box.height() / 2;
    p.setPen(QPen(QColor(30, 40, 30), qMax<qreal>(1.0, box.height() / 10)));
    p.setBrush(on ? QColor(60, 170, 70) : QColor(200, 60, 50));
    p.drawRoundedRect(box, round, round);
    // The knob keeps at least one pixel of gap above and below. For the banner's 30 x 16 switch:
    // 16 − 2·2 = 12 and inset 2, so when on the knob's left edge is 90 − 2 − 12 = 76.
    const qreal knob = box.height() - 2 * qMax<qreal>(1.0, box.height() / 8);
    const qreal inset = (box.height() - knob) / 2;
    const QRectF knobBox(on ? box.right() - inset - knob : box.left() + inset, box.top() + inset, knob, knob);
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(90, 90, 90), qMax<qreal>(0.8, box.height() / 14)));
    p.drawEllipse(knobBox);
}

QImage banner()
{
    // The banner has no transparency: it is opaque RGB32 and is written as a JPEG.
    QImage image(428, 85, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 428, 85);
    sky.setColorAt(0.0, QColor(16, 42, 92));
    sky.setColorAt(0.6, QColor(24, 88, 150));
    sky.setColorAt(1.0, QColor(40, 130, 170));
    p.fillRect(image.rect(), sky);

    // faint network of computers behind the text
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    const QPointF nodes[] = {{150, 12}, {220, 30}, {300, 14}, {360, 40}, {410, 18}, {260, 62}, {390, 70}};
    // Consecutive nodes are joined into one chain, six lines for seven nodes, not a mesh.
    for (std::size_t i = 0; i + 1 < std::size(nodes); ++i)
        p.drawLine(nodes[i], nodes[i + 1]);
    // The pen set above still strokes each 6 x 4 node box, which the (3, 2) offset centres on its
    // point.
    p.setBrush(QColor(255, 255, 255, 50));
    for (const auto& node : nodes)
        p.drawRect(QRectF(node - QPointF(3, 2), QSizeF(6, 4)));

    drawDisc(p, QRectF(12, 8, 69, 69));
    drawSwitch(p, QRectF(60, 56, 30, 16), true);

    p.setPen(Qt::white);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(27);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QPointF(102, 40), QStringLiteral("Quorvane Tollmere"));

    QFont tagline(QStringLiteral("Liberation Sans"));
    tagline.setPixelSize(12);
    p.setFont(tagline);
    p.setPen(QColor(210, 228, 245));
    p.drawText(QPointF(104, 60), QStringLiteral("Switch CD-ROM drives on or off across your network"));

    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    // At y = 84.5 a one-pixel pen covers exactly the last row, 84, of the 85-pixel image.
    p.drawLine(QPointF(0, 84.5), QPointF(428, 84.5));
    return image;
}

// A person with a key: "use another account".
QImage authentication()
{
    // Drawn smooth over a light grey close to a panel's face, then everything
    // outside the glyph becomes the key colour, so the fringe blends with the panel.
    QImage glyph(44, 49, QImage::Format_ARGB32_Premultiplied);
    // Premultiplied ARGB keeps the partial alpha of the antialiased edges, which the loop below
    // turns into either the key colour or a blend with the matte.
    glyph.fill(Qt::transparent);
    {
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient cloth(0, 24, 0, 46);
        cloth.setColorAt(0, QColor(70, 120, 200));
        cloth.setColorAt(1, QColor(30, 64, 130));
        p.setPen(QPen(QColor(20, 40, 90), 1.2));
        p.setBrush(cloth);
        QPainterPath body;
        body.moveTo(4, 46);
        body.cubicTo(4, 30, 12, 26, 20, 26);
        body.cubicTo(28, 26, 36, 30, 36, 46);
        body.closeSubpath();
        p.drawPath(body);
        QRadialGradient skin(QPointF(17, 13), 10);
        skin.setColorAt(0, QColor(255, 226, 196));
        skin.setColorAt(1, QColor(224, 170, 128));
        p.setBrush(skin);
        p.setPen(QPen(QColor(120, 80, 50), 1.0));
        p.drawEllipse(QPointF(20, 15), 8.5, 9.5);

        // key, bottom right
        QLinearGradient gold(26, 28, 42, 46);
        gold.setColorAt(0, QColor(255, 228, 110));
        gold.setColorAt(1, QColor(200, 150, 20));
        p.setPen(QPen(QColor(110, 80, 0), 1.1));
        p.setBrush(gold);
        QPainterPath key;
        key.addEllipse(QPointF(34, 32), 6, 6);
        key.addRect(QRectF(32.5, 36, 3, 11));
        key.addRect(QRectF(35.5, 41, 3, 2));
        key.addRect(QRectF(35.5, 44.5, 3, 2));
        // simplified() merges the ring, shaft and two teeth into one outline, so the pen traces
        // only the key's outer edge and no seams where the pieces overlap.
        p.drawPath(key.simplified());
        p.setBrush(QColor(110, 80, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(34, 30.5), 1.8, 1.8);
    }

    const QColor matte(224, 224, 224);
    QImage image(44, 49, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(glyph.pixel(x, y));
            const int alpha = c.alpha();
            // Pixels under a quarter coverage (alpha below 64 of 255) become the key colour; the
            // rest are blended with the matte.
            if (alpha < 64) {
                image.setPixel(x, y, transparentKey);
                continue;
            }
            // For example, alpha 128 and a front channel of 30 over the matte's 224 give (30·128 +
            // 224·127) / 255 = 32288 / 255, which is 126 after integer division.
            auto mix = [&](int front, int back) { return (front * alpha + back * (255 - alpha)) / 255; };
            // premultiplied: un-premultiply through QColor::fromRgba of pixel() above
            image.setPixel(x, y,
                           qRgb(mix(c.red(), matte.red()), mix(c.green(), matte.green()), mix(c.blue(), matte.blue())));
        }
    }
    // The bottom-left pixel names the transparent colour.
    Q_ASSERT(image.pixel(0, image.height() - 1) == transparentKey);
    return image;
}

QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    drawDisc(p, QRectF(0.5, 0.5, s * 0.86, s * 0.86));
    // The switch is at least 6 pixels high and 1.75 times as wide, set half a pixel in from the
    // bottom-right. At 16 pixels h = max(6, 5.76) = 6, so the box is 10.5 x 6 at (5, 9.5).
    const qreal h = qMax<qreal>(6, s * 0.36);
    drawSwitch(p, QRectF(s - h * 1.75 - 0.5, s - h - 0.5, h * 1.75, h), true);
    return image;
}

// A flat-screen monitor on its foot, filling `box` (a square).
void drawMonitor(QPainter& p, const QRectF& box)
{
    const qreal s = box.width();
    const QRectF frame(box.left() + s * 0.03, box.top() + s * 0.06, s * 0.94, s * 0.66);
    const qreal line = qMax<qreal>(1.0, s / 16);
    p.setPen(QPen(QColor(64, 64, 72), line));
    p.setBrush(QColor(214, 214, 220));
    p.drawRoundedRect(frame.adjusted(line / 2, line / 2, -line / 2, -line / 2), s / 24, s / 24);
    const QRectF screen = frame.adjusted(s * 0.11, s * 0.11, -s * 0.11, -s * 0.11);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(120, 180, 255));
    glass.setColorAt(1, QColor(20, 70, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen);
    // neck and foot
    p.setBrush(QColor(96, 96, 104));
    // The neck (0.42 to 0.58 of the width) and the foot (0.22 to 0.78) are centred under the
    // frame; at 16 pixels the frame ends at 11.52 and the foot at 15.04, just inside the box.
    p.drawRect(QRectF(box.left() + s * 0.42, frame.bottom(), s * 0.16, s * 0.12));
    p.setPen(QPen(QColor(64, 64, 72), line));
    p.setBrush(QColor(160, 160, 168));
    p.drawRect(QRectF(box.left() + s * 0.22, frame.bottom() + s * 0.12, s * 0.56, s * 0.1));
}

// A globe with two meridians and the equator, filling `box`.
void drawGlobe(QPainter& p, const QRectF& box)
{
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    QRadialGradient sea(c, r, c + QPointF(-r / 3, -r / 3));
    sea.setColorAt(0, QColor(170, 230, 255));
    sea.setColorAt(1, QColor(0, 120, 200));
    // The line scales with the radius but never drops under 0.8: the strip's 9-pixel globe gets
    // 0.8, and the browser icon's 20-pixel one gets 10/6 ≈ 1.67.
    const qreal line = qMax<qreal>(0.8, r / 6);
    p.setPen(QPen(QColor(0, 70, 40), line));
    p.setBrush(sea);
    p.drawEllipse(c, r - line / 2, r - line / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 140, 60), line));
    // One narrow ellipse, 0.4 r wide and full height, draws both meridians at once.
    p.drawEllipse(c, r * 0.4, r - line / 2);
    p.drawLine(QPointF(c.x() - r + line, c.y()), QPointF(c.x() + r - line, c.y()));
}

// A check box as the tree draws it: 13 pixels, dark frame, white inside.
void drawCheckBox(QPainter& p, int left, bool ticked)
{
    const QRect box(left + 1, 1, 13, 13);
    // Antialiasing is off here for crisp pixel edges and is switched back on at the end, because
    // the strip's painter draws the other images smoothly.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(28, 81, 128));
    p.setBrush(Qt::white);
    // An aliased rectangle's outline covers one pixel more than its size in each direction, so
    // this 12 x 12 rectangle yields the 13 x 13 frame.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    if (ticked) {
        // The classic 7-by-7 tick, three pixels thick.
        p.setPen(QColor(33, 161, 33));
        for (int i = 0; i < 7; ++i) {
            const int x = box.left() + 3 + i;
            // Columns 0 to 2 step down one pixel each from row top + 5, and columns 3 to 6 climb
            // back from top + 6 to top + 3. Each column draws 3 pixels, y to y + 2.
            const int y = i < 3 ? box.top() + 5 + i : box.top() + 7 - (i - 2);
            p.drawLine(x, y, x, y + 2);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
}

// The network tree's image list: four 16 x 16 images side by side.
QImage networkImages()
{
    // Each image takes a 16-pixel slot: the monitor with globe at x 0, the plain monitor at 16,
    // the ticked box at 32 and the empty box at 48.
    QImage image(64, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMonitor(p, QRectF(0, 0, 16, 16));
    drawGlobe(p, QRectF(7.5, 6.5, 9, 9));
    drawMonitor(p, QRectF(16, 0, 16, 16));
    drawCheckBox(p, 32, true);
    drawCheckBox(p, 48, false);
    return image;
}

// The computer browser's icon: a monitor behind a magnifying glass on a globe.
QImage browserIcon()
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMonitor(p, QRectF(0, 2, 38, 38));
    drawGlobe(p, QRectF(22, 20, 20, 20));
    // the magnifier's lens and handle
    p.setPen(QPen(QColor(60, 40, 20), 4, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, so the lens rim and its translucent glass cover the
    // handle's inner end.
    p.drawLine(QPointF(38, 38), QPointF(45, 45));
    p.setPen(QPen(QColor(40, 40, 48), 2));
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawEllipse(QPointF(32, 30), 8, 8);
    return image;
}

// ---------------------------------------------------------------- .ico writer

void put16(QByteArray& out, quint16 v)
{
    // Little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
    out.append(char(v & 0xff)).append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

// One icon image as a device-independent bitmap: header, palette (8 bits),
// colour rows bottom-up, then the 1-bit transparency mask bottom-up.
QByteArray iconDib(const QImage& argb, int bits)
{
    const int w = argb.width();
    const int h = argb.height();
    QByteArray out;
    // 40 is the length of the header written here, eleven fields of 4 or 2 bytes.
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(2 * h)); // colour rows plus mask rows
    put16(out, 1);
    put16(out, quint16(bits));
    put32(out, 0); // BI_RGB
    // Rows are padded to whole 4-byte words. At 16 pixels the 8-bit row is 16 bytes, the 32-bit
    // row 64 bytes, and the mask row 4 bytes, two of them padding.
    const int colourStride = ((w * bits + 31) / 32) * 4;
    const int maskStride = ((w + 31) / 32) * 4;
    // The size counts colour and mask rows but not the header or palette: a 16-pixel 32-bit image
    // gives (64 + 4) · 16 = 1088 bytes.
    put32(out, quint32((colourStride + maskStride) * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, bits == 8 ? 256 : 0);
    put32(out, 0);

    if (bits == 8) {
        // Opaque pixels only: the mask carries the transparency.
        QImage opaque(argb.size(), QImage::Format_RGB32);
        // Composing over black turns transparent pixels black in the colour rows; the mask bits
        // hide them.
        opaque.fill(Qt::black);
        {
            QPainter p(&opaque);
            p.drawImage(0, 0, argb);
        }
        const QImage indexed =
            opaque.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        QList<QRgb> table = indexed.colorTable();
        // A shorter table is padded with black up to the 256 entries the header declares.
        table.resize(256, qRgb(0, 0, 0));
        for (QRgb c : table) {
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
        }
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(colourStride, '\0');
            for (int x = 0; x < w; ++x)
                row[x] = char(indexed.pixelIndex(x, y));
            out.append(row);
        }
    } else {
        // A 32-bit row of any width is already a multiple of 4 bytes, so no padding is written;
        // alpha travels in each pixel's fourth byte.
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = argb.pixel(x, y);
                out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(qAlpha(c)));
            }
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            // A set bit marks a pixel with alpha under 128, most significant bit first: x = 9 sets
            // 0x40 in byte 1.
            if (qAlpha(argb.pixel(x, y)) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QByteArray iconFile(const std::vector<QImage>& sizes)
{
    struct Entry {
        QImage image;
        int bits;
        QByteArray data;
    };
    std::vector<Entry> entries;
    // Every size is encoded twice, all 8-bit images first and then all 32-bit ones, giving six
    // entries for three sizes.
    for (int bits : {8, 32}) {
        for (const QImage& image : sizes)
            entries.push_back({image, bits, iconDib(image, bits)});
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon
    put16(out, quint16(entries.size()));
    // Image data start after the 6-byte header and one 16-byte directory entry per image, 6 + 16 ·
    // 6 = 102 for six images; each entry's size then moves the offset on.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (const Entry& e : entries) {
        out.append(char(e.image.width())).append(char(e.image.height()));
        out.append(char(0)); // 256 colours or more
        out.append(char(0));
        put16(out, 1);
        put16(out, quint16(e.bits));
        put32(out, quint32(e.data.size()));
        put32(out, offset);
        offset += quint32(e.data.size());
    }
    // The data follow in directory order, so the offsets computed above match them.
    for (const Entry& e : entries)
        out.append(e.data);
    return out;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "make-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeImage(const QImage& image, const QString& path, const char* format, bool progressive = false)
{
    QImageWriter writer(path, format);
    if (progressive) {
        writer.setQuality(90);
        writer.setProgressiveScanWrite(true);
    }
    if (!writer.write(image)) {
        std::fprintf(stderr, "make-artwork: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before any QFont or QPainter work, even ahead of the usage
    // check.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-artwork OUTPUT-FOLDER\n");
        return 2;
    }
    // QDir does not create the folder; if it is missing, every write fails and the exit code is 1.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each write call comes before "&& ok", so one failure never skips the remaining files; ok
    // only records it.
    bool ok = writeImage(banner(), out.filePath("Banner.jpg"), "jpeg", true);
    ok = writeImage(authentication(), out.filePath("Authentication.bmp"), "bmp") && ok;
    std::vector<QImage> sizes;
    for (int size : {16, 32, 48}) {
        sizes.push_back(icon(size));
        ok = writeImage(sizes.back(), out.filePath(QStringLiteral("Tollmere-%1.png").arg(size)), "png") && ok;
    }
    ok = writeFile(out.filePath("Tollmere.ico"), iconFile(sizes)) && ok;
    ok = writeImage(networkImages(), out.filePath("NetworkImages.png"), "png") && ok;
    ok = writeImage(browserIcon(), out.filePath("ComputerBrowser-48.png"), "png") && ok;
    return ok ? 0 : 1;
}
