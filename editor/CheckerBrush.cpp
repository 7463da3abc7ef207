#include "editor/CheckerBrush.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

CheckerBrush::CheckerBrush(int tileSize)
{
    const int tile = std::max(tileSize, 1);
    QImage texture(2 * tile, 2 * tile, QImage::Format_RGB32);
    texture.fill(QColor(128, 128, 128));
    QPainter painter(&texture);
    const QColor light(192, 192, 192);
    painter.fillRect(tile, 0, tile, tile, light);
    painter.fillRect(0, tile, tile, tile, light);
    painter.end();
    setTextureImage(texture);
}
