/*
 * Resolves the system colours used for painting. A lookup installed by ScopedSystemColors wins.
 * Otherwise the application palette is used, and XP defaults serve when there is no GUI
 * application or no palette role fits. The file also converts between QColor and the forms' Rgb.
 */
#include "qt/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <utility>

namespace {

QColor platformColor(SystemColor index)
{
    // The palette exists only once a GUI application does.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return xpDefaultColor(index);
    // Qt's own Windows theme fills Light from COLOR_BTNHIGHLIGHT and Dark from
    // COLOR_BTNSHADOW; no role stands for the title-bar gradient.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case SystemColor::Window:
        return palette.color(QPalette::Active, QPalette::Base);
    case SystemColor::WindowText:
        return palette.color(QPalette::Active, QPalette::Text);
    case SystemColor::ButtonFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case SystemColor::GrayText:
        // Gray text is the Disabled group's text colour, not an Active role.
        return palette.color(QPalette::Disabled, QPalette::Text);
    case SystemColor::ButtonHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case SystemColor::ButtonShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case SystemColor::GradientActiveCaption:
        break;
    }
    // GradientActiveCaption, and any index outside the switch, falls back to the XP default.
    return xpDefaultColor(index);
}

ScopedSystemColors::Lookup& currentLookup()
{
    // Empty at first, and an empty function tests false, so systemColor goes to the platform until
    // a scope installs a lookup.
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
    return toQColor(tollmere::forms::xpDefaultColour(index));
}

QColor toQColor(tollmere::forms::Rgb colour)
{
    // QColor's alpha defaults to opaque here.
    return QColor(colour.red, colour.green, colour.blue);
}

tollmere::forms::Rgb toRgb(const QColor& colour)
{
    // Converting first makes the red, green and blue values valid for HSV or other specs. Alpha is
    // dropped.
    const QColor rgb = colour.toRgb();
    return {static_cast<std::uint8_t>(rgb.red()),
            static_cast<std::uint8_t>(rgb.green()),
            static_cast<std::uint8_t>(rgb.blue())};
}

// Each scope keeps the lookup it replaced, so nested scopes must end in reverse order to restore
// correctly.
ScopedSystemColors::ScopedSystemColors(Lookup lookup)
    : m_previous(std::exchange(currentLookup(), std::move(lookup)))
{
}

ScopedSystemColors::~ScopedSystemColors()
{
    currentLookup() = std::move(m_previous);
}
