// Looks at the real screen (an X display) to see what the program shows there.
//
//   screen-check locate SHOT.png ARTWORK-FOLDER
//       Grabs the screen into SHOT.png, finds the main window by its banner and
//       checks that its authentication picture is drawn, transparent, where the
//       window puts it. Prints the window's top-left corner "X Y".
//   screen-check state SHOT.png X Y
//       Grabs the screen (and the window alone into SHOT-window.png) and prints
//       the window's state: "busy" or "idle" (is the progress bar shown?) and
//       the colour of the status line: "blue", "red" or "none".
//
// Exit code 0 when the window was found, 1 when not, 2 on bad usage.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRegularExpression>
#include <QScreen>

#include <cstdio>
#include <optional>

namespace {

// Where the controls sit inside the window (pixels at 96 dpi).
const QPoint kAuthenticationImage(9 + 8, 147 + 30);
const QPoint kPanel1Face(9 + 400, 147 + 90);
const QRect kStatusLabel(9 + 7, 247 + 70, 342, 26);
const QRect kProgressBar(9 + 6, 247 + 96, 405, 11);

QImage grabScreen(const QString& shot)
{
    QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    image.save(shot);
    return image;
}

bool matchesAt(const QImage& screen, const QImage& picture, QPoint at)
{
    if (at.x() + picture.width() > screen.width() || at.y() + picture.height() > screen.height())
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* want = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* have = reinterpret_cast<const QRgb*>(screen.constScanLine(at.y() + y)) + at.x();
        for (int x = 0; x < picture.width(); ++x) {
            if ((want[x] & 0xffffff) != (have[x] & 0xffffff))
                return false;
        }
    }
    return true;
}

std::optional<QPoint> findPicture(const QImage& screen, const QImage& picture)
{
    const QRgb first = picture.pixel(0, 0) & 0xffffff;
    for (int y = 0; y + picture.height() <= screen.height(); ++y) {
        for (int x = 0; x + picture.width() <= screen.width(); ++x) {
            if ((screen.pixel(x, y) & 0xffffff) == first && matchesAt(screen, picture, {x, y}))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// Opaque pixels as in the bitmap, the key colour (bottom-left) showing the panel.
bool transparentPictureAt(const QImage& screen, const QImage& bitmap, QPoint at, QRgb panel)
{
    const QRgb key = bitmap.pixel(0, bitmap.height() - 1) & 0xffffff;
    int opaque = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb want = bitmap.pixel(x, y) & 0xffffff;
            const QRgb have = screen.pixel(at.x() + x, at.y() + y) & 0xffffff;
            if (want == key) {
                if (have != (panel & 0xffffff))
                    return false;
            } else {
                if (have != want)
                    return false;
                ++opaque;
            }
        }
    }
    return opaque > 0;
}

int locate(const QString& shot, const QString& artwork)
{
    const QImage screen = grabScreen(shot);
    const QImage banner = QImage(QDir(artwork).filePath("Banner.jpg")).convertToFormat(QImage::Format_RGB32);
    const QImage glyph = QImage(QDir(artwork).filePath("Authentication.bmp")).convertToFormat(QImage::Format_RGB32);
    if (banner.isNull() || glyph.isNull()) {
        std::fprintf(stderr, "screen-check: cannot read the artwork in %s\n", qPrintable(artwork));
        return 2;
    }
    const auto origin = findPicture(screen, banner);
    if (!origin) {
        std::fprintf(stderr, "screen-check: the banner is not on the screen\n");
        return 1;
    }
    const QRgb panel = screen.pixel(*origin + kPanel1Face);
    if (!transparentPictureAt(screen, glyph, *origin + kAuthenticationImage, panel)) {
        std::fprintf(stderr, "screen-check: the authentication picture is missing or not transparent\n");
        return 1;
    }
    std::printf("%d %d\n", origin->x(), origin->y());
    return 0;
}

// The window alone, beside the whole screen: SHOT.png gives SHOT-window.png.
void saveWindow(const QImage& screen, const QString& shot, QRect window)
{
    QString path = shot;
    path.replace(QRegularExpression(QStringLiteral("\\.png$")), QStringLiteral("-window.png"));
    screen.copy(window).save(path);
}

int state(const QString& shot, QPoint origin)
{
    const QImage screen = grabScreen(shot);
    const QRect window(origin, QSize(428, 398));
    if (!screen.rect().contains(window))
        return 1;
    saveWindow(screen, shot, window);
    // The bar's frame is drawn in the button-shadow colour, which the panel is not.
    const QRect bar = kProgressBar.translated(origin);
    const bool busy = screen.pixel(bar.left(), bar.center().y()) != screen.pixel(origin + kPanel1Face);
    int blue = 0;
    int red = 0;
    const QRect status = kStatusLabel.translated(origin);
    for (int y = status.top(); y <= status.bottom(); ++y) {
        for (int x = status.left(); x <= status.right(); ++x) {
            const QRgb c = screen.pixel(x, y) & 0xffffff;
            blue += c == 0x0000ff;
            red += c == 0xff0000;
        }
    }
    const char* colour = blue > red ? "blue" : red > blue ? "red" : "none";
    std::printf("%s %s\n", busy ? "busy" : "idle", colour);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "locate")
        return locate(args[2], args[3]);
    if (args.size() == 5 && args[1] == "state")
        return state(args[2], QPoint(args[3].toInt(), args[4].toInt()));
    std::fprintf(stderr, "usage: screen-check locate SHOT.png ARTWORK-FOLDER | state SHOT.png X Y\n");
    return 2;
}
