#pragma once
// Layers painted under a plan's content: a base with a scene rectangle, visibility, opacity and a
// composition mode, the image-file layer, and the compositor that paints a list of layers. Several
// plan scenes may share one compositor.

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <memory>
#include <vector>

class CompositableLayer : public QObject {
    Q_OBJECT
public:
    explicit CompositableLayer(QObject* parent = nullptr);

    QRectF rect() const { return m_rect; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    QPainter::CompositionMode compositionMode() const { return m_compositionMode; }
    void setCompositionMode(QPainter::CompositionMode mode);

    // The part of the rectangle the layer actually covers.
    virtual QRectF boundingRect() const { return m_rect; }
    virtual void paint(QPainter& painter) = 0;

signals:
    void invalidated(const QRectF& sceneArea);

protected:
    QRectF m_rect;
    bool m_visible = true;
    qreal m_opacity = 1;
    QPainter::CompositionMode m_compositionMode = QPainter::CompositionMode_SourceOver;
};

class ImageLayer : public CompositableLayer {
    Q_OBJECT
public:
    enum ScaleMode : int { ActualSize = 0, FitKeepingAspect = 1, FillKeepingAspect = 2, Stretch = 3 };

    // Images above this many pixels are not loaded: a plan background of that size is a mistake,
    // and decoding it would take the memory of the whole program.
    static constexpr qint64 MaximumPixels = qint64(16384) * 16384;

    explicit ImageLayer(QObject* parent = nullptr);

    void setRect(const QRectF& rect);
    QString filePath() const { return m_filePath; }
    QRect clipRect() const { return m_clipRect; }
    // Loads the file through the clip rectangle (all of it when the clip is empty); a missing,
    // unreadable or oversized file leaves the layer empty.
    void setFilePath(const QString& path, const QRect& clipRect = QRect());
    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);
    QSize imageSize() const { return m_imageSize; }
    const QPixmap& pixmap() const { return m_pixmap; }

    QRectF boundingRect() const override;
    void paint(QPainter& painter) override;

private:
    QRectF targetRect() const;

    QString m_filePath;
    QRect m_clipRect;
    QPixmap m_pixmap;
    QSize m_imageSize;
    int m_scaleMode = ActualSize;
};

class LayerCompositor : public QObject {
    Q_OBJECT
public:
    explicit LayerCompositor(QObject* parent = nullptr);

    const std::vector<std::shared_ptr<CompositableLayer>>& layers() const { return m_layers; }
    QRectF boundingRect() const;
    void paint(QPainter& painter, const QRectF& exposed) const;
    std::shared_ptr<ImageLayer> addImageLayer();

signals:
    void invalidated(const QRectF& sceneArea);

private:
    std::vector<std::shared_ptr<CompositableLayer>> m_layers;
};
