#pragma once

#include "forms/Colours.h"

#include <QColor>

#include <functional>

// The Windows system colours the windows draw with, by their GetSysColor index.
using SystemColor = tollmere::forms::SystemColour;

QColor toQColor(tollmere::forms::Rgb colour);
tollmere::forms::Rgb toRgb(const QColor& colour);

// The current value of a system colour: the nearest role of the application
// palette, or Windows XP's default where no role fits or no GUI application
// exists yet.
QColor systemColor(SystemColor index);

// Windows XP's default (Luna) value of a system colour.
QColor xpDefaultColor(SystemColor index);

// Replaces the system colour lookup for its lifetime and then restores the one
// it replaced; tests paint with fixed colours through it. GUI thread only, like
// all painting.
class ScopedSystemColors
{
public:
    using Lookup = std::function<QColor(SystemColor)>;

    explicit ScopedSystemColors(Lookup lookup);
    ~ScopedSystemColors();

    ScopedSystemColors(const ScopedSystemColors&) = delete;
    ScopedSystemColors& operator=(const ScopedSystemColors&) = delete;

private:
    Lookup m_previous;
};
