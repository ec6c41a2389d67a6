#include "qt/WindowFont.h"

#include <QtGlobal>

namespace {

void substituteMissingFonts()
{
#ifndef Q_OS_WIN
    // fontconfig would pick DejaVu Sans, which is much wider: bold labels would
    // run into the edits beside them.
    static const bool once = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    Q_UNUSED(once);
#endif
}

} // namespace

QFont windowFont()
{
    substituteMissingFonts();
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QFont boldWindowFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}
