#pragma once

#include <QFont>

// The font of the program's windows: "MS Sans Serif" with a character height of
// 11 pixels (8 points at 96 dpi). The controls have fixed pixel sizes, so the
// height is given in pixels. Where the font is missing (Linux), the Arial-like
// Liberation Sans stands in, so the texts fit their controls.
QFont windowFont();
QFont boldWindowFont();
