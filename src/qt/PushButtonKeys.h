#pragma once

class QWidget;

// No push button of ours is a default button, so Enter goes to the focused
// control; Qt's push buttons take only Space. Makes Enter on any push button
// inside window click it, as on Windows. The filter is a child of window.
void letEnterClickPushButtons(QWidget* window);
