#pragma once

#include <QColor>

#include <functional>

// The Windows system colours the progress bar draws with, by their GetSysColor index.
enum class SystemColor : int {
    ButtonShadow = 16,          // COLOR_BTNSHADOW
    ButtonHighlight = 20,       // COLOR_BTNHIGHLIGHT
    GradientActiveCaption = 27, // COLOR_GRADIENTACTIVECAPTION
};

// The current value of a system colour: GetSysColor on Windows; elsewhere the
// nearest role of the application palette, or Windows XP's default where no
// role fits or no GUI application exists yet.
QColor systemColor(SystemColor index);

// Windows XP's default (Luna) value of a system colour.
QColor xpDefaultColor(SystemColor index);

// Replaces the system colour lookup for its lifetime and then restores the one
// it replaced; tests paint with fixed colours through it. GUI thread only, like
// all painting.
class ScopedSystemColors {
public:
    using Lookup = std::function<QColor(SystemColor)>;

    explicit ScopedSystemColors(Lookup lookup);
    ~ScopedSystemColors();

    ScopedSystemColors(const ScopedSystemColors&) = delete;
    ScopedSystemColors& operator=(const ScopedSystemColors&) = delete;

private:
    Lookup m_previous;
};
