#pragma once

#include "SystemColors.h"

#include <QColor>
#include <QtGlobal>

class QPainter;
class QRect;

// Free drawing routines of the segmented progress bar, usable on any painter.
// A rectangle covers rect.width() x rect.height() pixels from its top-left corner.

// Draws the whole bar into rect: a one-pixel frame in the button-shadow colour
// around a button-highlight trough, filled from the left with percent % of the
// blocks a full bar holds. Percent outside 0..100 counts as 0 or 100, and blocks
// never cross the frame.
void DrawProgressXP(QPainter& canvas, const QRect& rect, qint16 percent);

// Draws one block as horizontal lines from rect.top() + 1 to rect.top() +
// rect.height() + 1 (two lines below rect, so that the bar's blocks reach their
// last row), lightening from a darkened gradient-caption colour towards the
// middle and darkening below it.
void DrawBlock(QPainter& canvas, const QRect& rect);

// Adds amount to all three channels, or returns colour unchanged (as plain,
// opaque RGB) if any channel would reach 255 or drop below 0.
QColor LightenColor(const QColor& colour, qint16 amount);
QColor LightenColor(SystemColor colour, qint16 amount);

// Subtracts amount from all three channels, or returns colour unchanged (as
// plain, opaque RGB) if any channel would reach 0 or rise above 255.
QColor DarkenColor(const QColor& colour, qint16 amount);
QColor DarkenColor(SystemColor colour, qint16 amount);
