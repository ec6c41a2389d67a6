#pragma once

#include "SystemColors.h"

#include <QColor>
#include <QtGlobal>

class QPainter;
class QRect;

// Free drawing routines of the segmented progress bar, usable on any painter.
// A rectangle covers rect.width() x rect.height() pixels from its top-left corner;
// a pixel row or column "R" or "B" below means the first one past it.

// Draws the whole bar into rect: a one-pixel frame in the button-shadow colour
// around a button-highlight trough, filled from the left with percent % of the
// blocks a full bar holds. Percent outside 0..100 counts as 0 or 100, and blocks
// never cross the frame.
void DrawProgressXP(QPainter& canvas, const QRect& rect, qint16 percent);

// Draws one block as horizontal lines on rows T+1 to T+Height+1, shaded from a
// darkened gradient-caption colour up towards the middle and down again.
void DrawBlock(QPainter& canvas, const QRect& rect);

// Adds amount to all three channels, or returns colour unchanged (as plain,
// opaque RGB) if any channel would reach 255 or drop below 0.
QColor LightenColor(const QColor& colour, qint16 amount);
QColor LightenColor(SystemColor colour, qint16 amount);

// Subtracts amount from all three channels, or returns colour unchanged (as
// plain, opaque RGB) if any channel would reach 0 or rise above 255.
QColor DarkenColor(const QColor& colour, qint16 amount);
QColor DarkenColor(SystemColor colour, qint16 amount);
