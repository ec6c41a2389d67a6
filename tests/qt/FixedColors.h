#pragma once

#include "qt/SystemColors.h"

#include <QColor>
#include <QImage>
#include <QRgb>

// Distinct colours for the frame, the trough and the blocks, so every pixel of a
// painted bar tells which part drew it; the sentinel marks pixels nobody painted.
inline const QColor kFrame(128, 128, 128);
inline const QColor kTrough(255, 255, 255);
inline const QColor kCaption(166, 202, 240);
inline const QColor kSentinel(255, 0, 255);

// Installs kFrame, kTrough and the given caption colour as the system colours.
class FixedColors
{
public:
    explicit FixedColors(QColor caption = kCaption)
        : m_scope([caption](SystemColor index) {
            switch (index) {
            case SystemColor::ButtonShadow:
                return kFrame;
            case SystemColor::ButtonHighlight:
                return kTrough;
            case SystemColor::GradientActiveCaption:
                return caption;
            default:
                break;
            }
            return QColor(0, 0, 0);
        })
    {
    }

private:
    ScopedSystemColors m_scope;
};

inline QImage sentinelImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kSentinel);
    return image;
}

// Opaque, as QColor::rgb() gives it: the image format has no alpha.
inline QRgb rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}
