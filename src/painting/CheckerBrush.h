#pragma once
// The checkerboard drawn behind colours that are not fully opaque: a pattern two tiles wide, grey
// 128 with grey 192 tiles at its top-left and bottom-right. Brushes of one tile size share one
// pattern image.

#include <QtGui/QBrush>

class CheckerBrush : public QBrush {
public:
    explicit CheckerBrush(int tileSize);
};
