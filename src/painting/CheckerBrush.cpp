#include "painting/CheckerBrush.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

QImage makePattern(int tile)
{
    QImage texture(2 * tile, 2 * tile, QImage::Format_RGB32);
    texture.fill(QColor(128, 128, 128));
    QPainter painter(&texture);
    const QColor light(192, 192, 192);
    painter.fillRect(0, 0, tile, tile, light);
    painter.fillRect(tile, tile, tile, tile, light);
    return texture;
}

} // namespace

CheckerBrush::CheckerBrush(int tileSize)
{
    // Tiles above 512 pixels would make patterns of a megabyte and more; nobody draws them.
    const int tile = std::clamp(tileSize, 1, 512);
    // The pattern images are implicitly shared, so brushes of one size hold one copy.
    static QMutex mutex;
    static QHash<int, QImage> patterns;
    QImage pattern;
    {
        QMutexLocker lock(&mutex);
        auto found = patterns.find(tile);
        if (found == patterns.end())
            found = patterns.insert(tile, makePattern(tile));
        pattern = *found;
    }
    setTextureImage(pattern);
}
