#include "painting/CheckerBrush.h"

#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

struct PatternKey {
    QRgb first;
    QRgb second;
    int tile;
    bool operator<(const PatternKey& other) const
    {
        return std::tie(first, second, tile) < std::tie(other.first, other.second, other.tile);
    }
};

struct Pattern {
    QBrush brush; // copies share its data: taking it is a reference count, not an allocation
    int uses = 0;
};

// Preset previews paint their swatches on worker threads too, so the cache is locked, and the
// patterns are images (pixmaps belong to the GUI thread). The cache is never destroyed: brushes
// held by objects that die during exit still find it.
struct PatternCache {
    QMutex mutex;
    std::map<PatternKey, Pattern> patterns;
};

PatternCache& cache()
{
    static PatternCache* instance = new PatternCache;
    return *instance;
}

QImage drawPattern(const QColor& first, const QColor& second, int tile)
{
    QImage image(2 * tile, 2 * tile, QImage::Format_ARGB32_Premultiplied);
    image.fill(first);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, tile, tile, second);
    painter.fillRect(tile, tile, tile, tile, second);
    return image;
}

PatternKey keyOf(const QColor& first, const QColor& second, int tile)
{
    return {first.rgba(), second.rgba(), tile};
}

} // namespace

CheckerBrush::CheckerBrush(int tileSize) : CheckerBrush(QColor(128, 128, 128), QColor(192, 192, 192), tileSize) {}

CheckerBrush::CheckerBrush(const QColor& first, const QColor& second, int tileSize)
    // Tiles above 512 pixels would make patterns of a megabyte and more; nobody draws them.
    : m_first(first), m_second(second), m_tile(std::clamp(tileSize, 1, 512))
{
    acquire();
}

CheckerBrush::CheckerBrush(const CheckerBrush& other)
    : QBrush(other), m_first(other.m_first), m_second(other.m_second), m_tile(other.m_tile)
{
    acquire();
}

CheckerBrush& CheckerBrush::operator=(const CheckerBrush& other)
{
    if (this == &other)
        return *this;
    release();
    m_first = other.m_first;
    m_second = other.m_second;
    m_tile = other.m_tile;
    acquire();
    return *this;
}

CheckerBrush::~CheckerBrush()
{
    release();
}

void CheckerBrush::acquire()
{
    PatternCache& c = cache();
    QMutexLocker lock(&c.mutex);
    Pattern& pattern = c.patterns[keyOf(m_first, m_second, m_tile)];
    if (pattern.brush.style() == Qt::NoBrush)
        pattern.brush.setTextureImage(drawPattern(m_first, m_second, m_tile));
    ++pattern.uses;
    QBrush::operator=(pattern.brush);
}

void CheckerBrush::release()
{
    PatternCache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto found = c.patterns.find(keyOf(m_first, m_second, m_tile));
    if (found != c.patterns.end() && --found->second.uses <= 0)
        c.patterns.erase(found);
}

int CheckerBrush::cachedPatternCount()
{
    PatternCache& c = cache();
    QMutexLocker lock(&c.mutex);
    return int(c.patterns.size());
}
