#pragma once
// Layers painted under a plan's content: a base with a scene rectangle, visibility, opacity and a
// composition mode, the image-file layer, and the compositor that paints a stack of layers and
// reports the areas that need repainting when one of them changes. Several plan scenes may share
// one compositor. GUI thread only; the signals are direct.

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <memory>
#include <vector>

class CompositableLayer : public QObject {
    Q_OBJECT
public:
    explicit CompositableLayer(QObject* parent = nullptr);

    // Each setter does nothing for the current value; the others announce the area to repaint:
    // the bounding rectangles before and after, united.
    QRectF rect() const { return m_rect; }
    void setPosition(const QPointF& position);
    void setSize(const QSizeF& size);
    void setRect(const QRectF& rect);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    qreal opacity() const { return m_opacity; }
    // Clamped into [0, 1].
    void setOpacity(qreal opacity);
    QPainter::CompositionMode compositionMode() const { return m_compositionMode; }
    void setCompositionMode(QPainter::CompositionMode mode);

    // The area the layer can paint; the rectangle unless a layer knows better.
    virtual QRectF boundingRect() const { return m_rect; }
    // Called by the compositor with clip, opacity and composition mode already set.
    virtual void paint(QPainter* painter) = 0;

signals:
    void invalidated(const QRectF& sceneArea);

private:
    void changeRect(const QRectF& rect);

    QRectF m_rect;
    bool m_visible = true;
    qreal m_opacity = 1;
    QPainter::CompositionMode m_compositionMode = QPainter::CompositionMode_SourceOver;
};

class ImageLayer : public CompositableLayer {
    Q_OBJECT
public:
    // The layout properties offer these as "Actual Size", "Fit", "Fill" and "Stretch".
    enum ScaleMode : int { ActualSize = 0, Fit = 1, Fill = 2, Stretch = 3 };

    // The decoder refuses images that would take more memory than this (a plan background of
    // that size is a mistake, and decoding it would take the memory of the whole program).
    static constexpr int AllocationLimitMegabytes = 256;

    explicit ImageLayer(QObject* parent = nullptr);

    QString fileName() const { return m_fileName; }
    QRect clipRect() const { return m_clipRect; }
    // Loads the file through the clip rectangle (the whole image when the clip is null). A missing,
    // unreadable, corrupt or oversized file, or one outside the allowed folders, leaves the layer
    // without an image: it paints nothing and its image size is (-1, -1).
    void setImage(const QString& fileName, const QRect& clipRect);
    void setFileName(const QString& fileName);
    void setClipRect(const QRect& clipRect);
    // Files named by a project are read only inside the project's own folders: with a non-empty
    // list, a file (links followed) that lies in none of them is not read. Takes effect at the
    // next load.
    void setAllowedFolders(const QStringList& folders) { m_allowedFolders = folders; }
    QStringList allowedFolders() const { return m_allowedFolders; }

    int scaleMode() const { return m_scaleMode; }
    void setScaleMode(int mode);
    QSize imageSize() const { return m_imageSize; }
    const QPixmap& pixmap() const { return m_pixmap; }

    // Where the image is drawn: at its own size from the layer's top-left (actual size), scaled
    // into the layer keeping its aspect and centred (fit), scaled to cover the layer keeping its
    // aspect and centred (fill), or the layer's rectangle (stretch).
    QRectF targetRect() const;
    QRectF boundingRect() const override;
    void paint(QPainter* painter) override;

private:
    bool mayRead(const QString& fileName) const;

    QString m_fileName;
    QRect m_clipRect;
    QStringList m_allowedFolders;
    QPixmap m_pixmap;
    QSize m_imageSize{-1, -1};
    int m_scaleMode = ActualSize;
};

class LayerCompositor : public QObject {
    Q_OBJECT
public:
    using LayerPointer = std::shared_ptr<CompositableLayer>;

    explicit LayerCompositor(QObject* parent = nullptr);

    // A new layer of the type on top of the others; the compositor shares its ownership.
    template <typename Layer>
    std::shared_ptr<Layer> addLayer()
    {
        auto layer = std::make_shared<Layer>();
        adopt(layer);
        return layer;
    }
    // Removes every entry of the layer.
    void removeLayer(const LayerPointer& layer);
    // Moves the layer to just below the other one, or to the top when there is no other one or it
    // is not in the stack. A layer not in the stack changes nothing.
    void moveLayer(const LayerPointer& layer, const LayerPointer& below = nullptr);
    // The layer's position from the bottom, or layers().size() when it is not in the stack.
    std::size_t indexOf(const LayerPointer& layer) const;
    void clear();

    const std::vector<LayerPointer>& layers() const { return m_layers; }
    // The union of the layers' rectangles (not their bounding rectangles).
    QRectF boundingRect() const;
    // Paints the layers bottom first, each clipped to its rectangle within the exposed area and
    // within the clip the painter had on entry.
    void paint(QPainter* painter, const QRectF& exposed) const;

signals:
    void invalidated(const QRectF& sceneArea);

private:
    void adopt(const LayerPointer& layer);

    std::vector<LayerPointer> m_layers;
};
