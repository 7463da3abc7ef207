#pragma once
// The checkerboard drawn behind transparent colours: tiles of the given size in grey 128 and 192.

#include <QtGui/QBrush>

class CheckerBrush : public QBrush {
public:
    explicit CheckerBrush(int tileSize);
};
