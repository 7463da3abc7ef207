#pragma once
// Placing rectangles on the screens' available areas (the areas without panels and docks).

#include <QtCore/QRect>

class QWidget;

// Centres the rectangle on the available area of the widget's screen (the primary screen when
// there is no widget), cutting its width and height to that area.
QRect centreRectOnScreen(const QRect& rect, const QWidget* widget);
// When the rectangle meets no screen's available area, the same size centred on the primary
// screen's available area; otherwise the rectangle unchanged.
QRect ensureRectOnScreen(const QRect& rect);
