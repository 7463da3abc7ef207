#include "painting/ImageLayer.h"

#include "nimbet_core/Geometry.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cmath>

CompositableLayer::CompositableLayer(QObject* parent) : QObject(parent) {}

void CompositableLayer::changeRect(const QRectF& rect)
{
    const QRectF before = boundingRect();
    m_rect = rect;
    emit invalidated(before.united(boundingRect()));
}

void CompositableLayer::setPosition(const QPointF& position)
{
    if (m_rect.topLeft() == position) // fuzzy
        return;
    changeRect(QRectF(position, m_rect.size()));
}

void CompositableLayer::setSize(const QSizeF& size)
{
    if (m_rect.size() == size) // fuzzy
        return;
    changeRect(QRectF(m_rect.topLeft(), size));
}

void CompositableLayer::setRect(const QRectF& rect)
{
    if (m_rect == rect) // fuzzy
        return;
    changeRect(rect);
}

void CompositableLayer::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit invalidated(boundingRect());
}

void CompositableLayer::setOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, qreal(0), qreal(1));
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    emit invalidated(boundingRect());
}

void CompositableLayer::setCompositionMode(QPainter::CompositionMode mode)
{
    if (m_compositionMode == mode)
        return;
    m_compositionMode = mode;
    emit invalidated(m_rect);
}

ImageLayer::ImageLayer(QObject* parent) : CompositableLayer(parent) {}

bool ImageLayer::mayRead(const QString& fileName) const
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    if (m_allowedFolders.isEmpty())
        return true;
    const QString canonical = info.canonicalFilePath();
    for (const QString& folder : m_allowedFolders) {
        QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        if (!root.endsWith(u'/'))
            root += u'/';
        if (canonical.startsWith(root))
            return true;
    }
    return false;
}

void ImageLayer::setImage(const QString& fileName, const QRect& clipRect)
{
    if (fileName == m_fileName && clipRect == m_clipRect)
        return;
    const QRectF before = boundingRect();
    m_fileName = fileName;
    m_clipRect = clipRect;
    m_pixmap = QPixmap();
    m_imageSize = QSize(-1, -1);
    if (!fileName.isEmpty() && mayRead(fileName)) {
        QImageReader reader(fileName);
        reader.setAllocationLimit(AllocationLimitMegabytes);
        if (!clipRect.isNull())
            reader.setClipRect(clipRect);
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_pixmap = QPixmap::fromImage(image);
            m_imageSize = image.size();
        }
    }
    emit invalidated(before.united(boundingRect()));
}

void ImageLayer::setFileName(const QString& fileName)
{
    setImage(fileName, m_clipRect);
}

void ImageLayer::setClipRect(const QRect& clipRect)
{
    setImage(m_fileName, clipRect);
}

void ImageLayer::setScaleMode(int mode)
{
    if (mode == m_scaleMode)
        return;
    const QRectF before = boundingRect();
    m_scaleMode = mode;
    const QRectF after = boundingRect();
    if (before != after)
        emit invalidated(before.united(after));
}

QRectF ImageLayer::targetRect() const
{
    const QRectF layer = rect();
    switch (m_scaleMode) {
    case ActualSize:
        // From the layer's top-left, which is where the bounding rectangle expects it; the plans
        // keep their image layers at the origin.
        return m_imageSize.isValid() ? QRectF(layer.topLeft(), QSizeF(m_imageSize)) : QRectF();
    case Fit:
    case Fill: {
        if (!m_imageSize.isValid() || m_imageSize.isEmpty())
            return QRectF();
        QRectF target(QPointF(0, 0), QSizeF(m_imageSize));
        fitRect(layer, m_scaleMode == Fit ? FitKeepAspect : FitKeepAspectByExpanding, target);
        return target;
    }
    case Stretch: return layer;
    default: return QRectF();
    }
}

QRectF ImageLayer::boundingRect() const
{
    if (m_scaleMode == ActualSize)
        return rect().intersected(targetRect());
    return targetRect();
}

void ImageLayer::paint(QPainter* painter)
{
    if (m_pixmap.isNull())
        return;
    const QRectF target = targetRect();
    // Whole pixels, halves away from zero; the size takes up half of what rounding moved the
    // corner, so that the far edge stays close to where it was.
    const double x = std::round(target.x());
    const double y = std::round(target.y());
    const double width = std::round(target.width() + (target.x() - x) / 2);
    const double height = std::round(target.height() + (target.y() - y) / 2);
    painter->drawPixmap(QRect(int(x), int(y), int(width), int(height)), m_pixmap);
}

LayerCompositor::LayerCompositor(QObject* parent) : QObject(parent) {}

void LayerCompositor::adopt(const LayerPointer& layer)
{
    m_layers.push_back(layer);
    connect(layer.get(), &CompositableLayer::invalidated, this, &LayerCompositor::invalidated);
    const QRectF area = layer->rect();
    if (area.width() > 0 && area.height() > 0)
        emit invalidated(area);
}

void LayerCompositor::removeLayer(const LayerPointer& layer)
{
    const LayerPointer keep = layer; // the caller's reference may be the entry we erase
    const auto end = std::remove(m_layers.begin(), m_layers.end(), keep);
    if (end == m_layers.end())
        return;
    m_layers.erase(end, m_layers.end());
    disconnect(keep.get(), nullptr, this, nullptr);
    emit invalidated(keep->boundingRect());
}

void LayerCompositor::moveLayer(const LayerPointer& layer, const LayerPointer& below)
{
    const auto found = std::find(m_layers.begin(), m_layers.end(), layer);
    if (found == m_layers.end())
        return;
    const LayerPointer moved = *found;
    m_layers.erase(found);
    const auto target = below ? std::find(m_layers.begin(), m_layers.end(), below) : m_layers.end();
    m_layers.insert(target, moved);
    emit invalidated(moved->boundingRect());
}

std::size_t LayerCompositor::indexOf(const LayerPointer& layer) const
{
    return std::size_t(std::find(m_layers.begin(), m_layers.end(), layer) - m_layers.begin());
}

void LayerCompositor::clear()
{
    const QRectF area = boundingRect();
    for (const auto& layer : m_layers)
        disconnect(layer.get(), nullptr, this, nullptr);
    m_layers.clear();
    emit invalidated(area);
}

QRectF LayerCompositor::boundingRect() const
{
    QRectF bounds;
    for (const auto& layer : m_layers)
        bounds = bounds.united(layer->rect());
    return bounds;
}

void LayerCompositor::paint(QPainter* painter, const QRectF& exposed) const
{
    painter->save();
    // Each layer's clip replaces the one before, but never reaches outside the painter's own.
    const bool clipped = painter->hasClipping();
    const QRegion entryClip = clipped ? painter->clipRegion() : QRegion();
    for (const auto& layer : m_layers) {
        if (!layer->isVisible() || layer->opacity() == 0 || !exposed.intersects(layer->rect()))
            continue;
        if (clipped) {
            painter->setClipRegion(entryClip, Qt::ReplaceClip);
            painter->setClipRect(exposed.intersected(layer->rect()), Qt::IntersectClip);
        } else {
            painter->setClipRect(exposed.intersected(layer->rect()), Qt::ReplaceClip);
        }
        painter->setOpacity(layer->opacity());
        painter->setCompositionMode(layer->compositionMode());
        layer->paint(painter);
    }
    painter->restore();
}
