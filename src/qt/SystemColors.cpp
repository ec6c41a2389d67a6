#include "SystemColors.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <QGuiApplication>
#include <QPalette>
#endif

namespace {

#ifdef _WIN32
QColor platformColor(SystemColor index)
{
    const COLORREF colour = GetSysColor(static_cast<int>(index)); // 0x00BBGGRR
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
#else
QColor platformColor(SystemColor index)
{
    // The palette exists only once a GUI application does.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return xpDefaultColor(index);
    // Qt's own Windows theme fills Light from COLOR_BTNHIGHLIGHT and Dark from
    // COLOR_BTNSHADOW; no role stands for the title-bar gradient.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case SystemColor::ButtonHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case SystemColor::ButtonShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case SystemColor::GradientActiveCaption:
        break;
    }
    return xpDefaultColor(index);
}
#endif

ScopedSystemColors::Lookup& currentLookup()
{
    static ScopedSystemColors::Lookup lookup;
    return lookup;
}

} // namespace

QColor systemColor(SystemColor index)
{
    const auto& lookup = currentLookup();
    return lookup ? lookup(index) : platformColor(index);
}

QColor xpDefaultColor(SystemColor index)
{
    switch (index) {
    case SystemColor::ButtonShadow:
        return QColor(172, 168, 153);
    case SystemColor::ButtonHighlight:
        return QColor(255, 255, 255);
    case SystemColor::GradientActiveCaption:
        // The classic scheme's gradient end: a light blue that keeps the blocks readable
        // on light and dark palettes alike.
        return QColor(166, 202, 240);
    }
    return QColor(0, 0, 0); // GetSysColor's answer for an index it does not know
}

ScopedSystemColors::ScopedSystemColors(Lookup lookup)
    : m_previous(std::exchange(currentLookup(), std::move(lookup)))
{
}

ScopedSystemColors::~ScopedSystemColors()
{
    currentLookup() = std::move(m_previous);
}
