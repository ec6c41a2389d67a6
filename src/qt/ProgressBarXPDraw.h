#pragma once

#include "qt/SystemColors.h"

#include <QColor>
#include <QtGlobal>

class QPainter;
class QRect;

// The segmented progress bar's drawing routines on a Qt painter, usable on any
// painter. What they draw comes from the bar's geometry in the windows' rules;
// a rectangle covers rect.width() x rect.height() pixels from its top-left corner.

// Draws the whole bar into rect: a one-pixel frame in the button-shadow colour
// around a button-highlight trough, filled from the left with percent % of the
// blocks a full bar holds.
void DrawProgressXP(QPainter& canvas, const QRect& rect, qint16 percent);

// Draws one block as horizontal lines from rect.top() + 1 to rect.top() +
// rect.height() + 1.
void DrawBlock(QPainter& canvas, const QRect& rect);

// The rules' colour shifts on Qt colours (a system colour resolved first).
QColor LightenColor(const QColor& colour, qint16 amount);
QColor LightenColor(SystemColor colour, qint16 amount);
QColor DarkenColor(const QColor& colour, qint16 amount);
QColor DarkenColor(SystemColor colour, qint16 amount);
