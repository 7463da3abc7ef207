#include "painting/ImageLayer.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>

CompositableLayer::CompositableLayer(QObject* parent) : QObject(parent) {}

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
    if (qFuzzyCompare(m_opacity, opacity))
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

void ImageLayer::setRect(const QRectF& rect)
{
    if (rect == m_rect) // fuzzy for QRectF
        return;
    const QRectF before = boundingRect();
    m_rect = rect;
    emit invalidated(before.united(boundingRect()));
}

void ImageLayer::setFilePath(const QString& path, const QRect& clipRect)
{
    if (path == m_filePath && clipRect == m_clipRect)
        return;
    const QRectF before = boundingRect();
    m_filePath = path;
    m_clipRect = clipRect;
    m_pixmap = QPixmap();
    m_imageSize = QSize();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        const bool tooLarge = full.isValid() && qint64(full.width()) * full.height() > MaximumPixels;
        if (!tooLarge) {
            if (clipRect.isValid())
                reader.setClipRect(clipRect);
            const QImage image = reader.read();
            if (!image.isNull() && qint64(image.width()) * image.height() <= MaximumPixels) {
                m_pixmap = QPixmap::fromImage(image);
                m_imageSize = image.size();
            }
        }
    }
    emit invalidated(before.united(boundingRect()));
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
    if (m_pixmap.isNull() || m_rect.isEmpty())
        return {};
    const QSizeF image(m_imageSize);
    switch (m_scaleMode) {
    case FitKeepingAspect:
    case FillKeepingAspect: {
        QSizeF size = image.scaled(m_rect.size(), m_scaleMode == FitKeepingAspect ? Qt::KeepAspectRatio
                                                                                  : Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), size);
        target.moveCenter(m_rect.center());
        return target;
    }
    case Stretch:
        return m_rect;
    default:
        return QRectF(m_rect.topLeft(), image);
    }
}

QRectF ImageLayer::boundingRect() const
{
    const QRectF target = targetRect();
    return target.isEmpty() ? m_rect : target.intersected(m_rect);
}

void ImageLayer::paint(QPainter& painter)
{
    const QRectF target = targetRect();
    if (target.isEmpty())
        return;
    painter.save();
    painter.setClipRect(m_rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
    painter.restore();
}

LayerCompositor::LayerCompositor(QObject* parent) : QObject(parent) {}

QRectF LayerCompositor::boundingRect() const
{
    QRectF bounds;
    for (const auto& layer : m_layers)
        bounds = bounds.united(layer->rect());
    return bounds;
}

void LayerCompositor::paint(QPainter& painter, const QRectF& exposed) const
{
    painter.save();
    for (const auto& layer : m_layers) {
        if (!layer->isVisible() || layer->opacity() == 0)
            continue;
        const QRectF overlap = layer->rect().intersected(exposed);
        if (overlap.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(overlap, Qt::IntersectClip);
        painter.setOpacity(layer->opacity());
        painter.setCompositionMode(layer->compositionMode());
        layer->paint(painter);
        painter.restore();
    }
    painter.restore();
}

std::shared_ptr<ImageLayer> LayerCompositor::addImageLayer()
{
    auto layer = std::make_shared<ImageLayer>();
    m_layers.push_back(layer);
    connect(layer.get(), &CompositableLayer::invalidated, this, &LayerCompositor::invalidated);
    if (!layer->rect().isEmpty())
        emit invalidated(layer->rect());
    return layer;
}
