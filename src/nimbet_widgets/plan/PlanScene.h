#pragma once
// The scene on which every 2-D plan is drawn and edited. It paints the background (outside fill,
// background colour, image layers, line or dot grid), runs the shared gestures (rubber band, lasso,
// middle-button zoom band, item and copy drags, nudging, deleting, Escape) and forwards a cursor to
// whichever plan view the mouse is in. What a gesture means for the plan's objects is decided by
// subclasses through the virtual hooks. Scene units are the subclass's own; thresholds given in
// screen pixels are compared with scene distances times the scale of the view showing the scene.

#include "nimbet_widgets/plan/PlanEvents.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QCursor>
#include <QtGui/QPolygonF>
#include <QtWidgets/QGraphicsScene>

#include <functional>
#include <memory>

class ImageLayer;
class LayerCompositor;
class QGraphicsPolygonItem;
class QGraphicsRectItem;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;

class PlanScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum GridMode : int { NoGrid = 0, LineGrid = 1, DotGrid = 2 };
    enum Mode : int {
        Idle = 0,
        BandPending = 1,
        BandDrag = 2,
        LassoPending = 3,
        LassoDrag = 4,
        ZoomBandPending = 5,
        ZoomBandDrag = 6,
        ItemDrag = 7,
        CopyDrag = 8,
        CustomMode = 128,
    };
    enum SelectPhase : int { Update = 0, Finish = 1, Cancel = 2 };

    // The lines of a line grid over one exposed rectangle, as drawn.
    struct GridLines {
        QVector<QLineF> coarse;
        QVector<QLineF> fine;
        QColor coarseColour;
        QColor fineColour;
    };

    explicit PlanScene(QObject* parent = nullptr);
    ~PlanScene() override;

    // Grid.
    void setGridSpacing(uint spacing);
    void setAsymmetricGridSpacing(const QPoint& spacing);
    void setGridSubdivisions(uint count);
    void setAsymmetricGridSubdivisions(const QPoint& count);
    void setGridMode(GridMode mode);
    void setGridColour(const QColor& colour);
    void setGridClippedToScene(bool clipped);
    void setGridUnitScale(double scale);
    void setSnapUsesGridSpacing(bool on) { m_snapUsesGridSpacing = on; }
    QPoint gridSpacing() const { return m_gridSpacing; }
    QPoint gridSubdivisions() const { return m_gridSubdivisions; }
    GridMode gridMode() const { return m_gridMode; }
    QColor gridColour() const { return m_gridColour; }
    bool isGridClippedToScene() const { return m_gridClipped; }
    double gridUnitScale() const { return m_gridUnitScale; }
    bool snapUsesGridSpacing() const { return m_snapUsesGridSpacing; }
    int minorGridAlpha() const { return m_minorGridAlpha; }
    uint minimumGridPixels() const { return m_minimumGridPixels; }

    // Background.
    void setOutsideBrush(const QBrush& brush);
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return m_backgroundColour; }
    void setLayerCompositor(const std::shared_ptr<LayerCompositor>& compositor);
    const std::shared_ptr<LayerCompositor>& layerCompositor() const { return m_compositor; }
    void setBackgroundImage(const QString& path);
    // The folders a background image named by the project may come from (the project's own);
    // an image elsewhere is not read. Applies from the next image set.
    void setBackgroundImageFolders(const QStringList& folders);
    QRect backgroundImageRect() const;
    void setBackgroundImageMultiply(bool multiply);
    void setBackgroundImageRect(const QRect& rect);
    void setBackgroundImageScaleMode(int mode);
    const std::shared_ptr<ImageLayer>& imageLayer() const { return m_imageLayer; }

    // Selection appearance.
    void setSelectionColour(const QColor& colour);
    void setSelectionPenAndBrush(const QPen& pen, const QBrush& brush);
    QGraphicsRectItem* bandItem() const { return m_bandItem; }
    QGraphicsPolygonItem* lassoItem() const { return m_lassoItem; }

    // Cursor forwarding.
    void setCursor(const QCursor& cursor);
    void unsetCursor();
    void setViewUnderMouse(QWidget* view);
    QWidget* viewUnderMouse() const { return m_viewUnderMouse; }
    bool isMouseInView() const { return m_mouseInView; }

    // The scale of the one view showing the scene; 1.0 with none or several.
    double viewScale() const;
    bool hasVisibleView() const;

    // The line grid over an exposed rectangle at a view scale (drawBackground uses the scale of
    // the view it paints).
    GridLines lineGrid(const QRectF& exposed, double scale) const;
    // The dot grid over an exposed rectangle; empty when the dots would be closer than a pixel.
    QVector<QPointF> dotGrid(const QRectF& exposed, double scale) const;

    // Snapping, for subclasses while dragging.
    static void snapEdges(const QRectF& moving, PlanEdges edges, const QRectF& target, const QPointF& base,
                          QPointF& result, double tolerance, bool& doneX, bool& doneY);
    double snapToItemEdges(const QRectF& moving, PlanEdges edges, const QRectF& target, QPointF& point,
                           bool& doneX, bool& doneY) const;
    void snapToItems(const QRectF& moving, QPointF& delta, bool& doneX, bool& doneY,
                     const std::function<bool(QGraphicsItem*)>& filter = {}) const;
    void snapToGrid(const QPointF& position, QPointF& delta, double step = 0) const;

    // Gestures.
    int mode() const { return m_mode; }
    void setMode(int mode);
    void forceMode(int mode);
    bool cancelInteraction(bool notify);
    int bandDirection() const;
    bool nudge(int key, Qt::KeyboardModifiers modifiers);
    bool duplicateSelection(const QPointF& offset, Qt::KeyboardModifiers modifiers);
    void beginItemDrag(QGraphicsSceneMouseEvent* event);
    void abortItemDrag();
    QPointF clampDragDelta(QPointF& delta) const;
    QPointF clampOffset(QPointF& offset, const QRectF& rect) const;
    void commitDrag(bool final);
    int dragSequence() const { return m_dragSequence; }
    int dragTimerId() const { return m_dragTimerId; }
    bool isDragActive() const { return m_dragActive; }
    int axisLock() const { return m_axisLock; }
    QRectF bandRect() const { return m_bandRect; }
    QPolygonF lassoPolygon() const { return m_lassoPolygon; }

    // Flags that subclasses set in their constructors.
    bool bandSelectionEnabled = true;
    bool bandSelectsIntersectingItems = false;
    bool progressiveSelection = false;
    bool nudgeByGridWithoutGrid = false;
    bool invertNudgeModifier = false;
    Qt::KeyboardModifiers nudgeModifier = Qt::ShiftModifier;
    Qt::KeyboardModifiers axisLockModifier = Qt::AltModifier;
    uint snapThreshold = 0;
    int dragCommitInterval = 250;

    // Hooks, called by the plan view and by the scene itself.
    virtual QRectF fitRect() const;
    virtual QRectF selectionBoundingRect();
    virtual void selectAll() {}
    virtual bool autoScrollAllowed(const QPointF& viewportPos);
    virtual void resetInteraction();
    virtual const QRectF& dragBounds() const { return m_dragBounds; }
    virtual void drawUnderGrid(QPainter* painter, const QRectF& exposed);
    virtual void drawOverGrid(QPainter* painter, const QRectF& exposed);
    virtual void finishInteraction();
    virtual void modeChanged(int oldMode, int newMode);
    virtual void windowActivated() {}
    virtual void mousePressed(QGraphicsSceneMouseEvent* event, int clickCount);
    virtual void mouseMoved(QGraphicsSceneMouseEvent* event);
    virtual void mouseReleased(QGraphicsSceneMouseEvent* event);
    virtual bool contextMenuRequested(QGraphicsSceneContextMenuEvent* event);
    virtual void contextMenuUnhandled(QGraphicsSceneContextMenuEvent* event);
    virtual void selectItemsInRect(const QPointF& start, const QPointF& end, Qt::KeyboardModifiers modifiers,
                                   SelectPhase phase);
    virtual void selectItemsInPolygon(const QPolygonF& polygon, Qt::KeyboardModifiers modifiers, SelectPhase phase);
    virtual void selectItems(const QList<QGraphicsItem*>& items, Qt::KeyboardModifiers modifiers);
    virtual bool nudgeSelection(const QPointF& offset);
    virtual double nudgeDistance(Qt::KeyboardModifiers modifiers);
    virtual QPointF nudgeStep(Qt::KeyboardModifiers modifiers);
    virtual void deleteSelection(Qt::KeyboardModifiers modifiers);
    virtual bool beginCopy(Qt::KeyboardModifiers modifiers);
    virtual QRectF computeDragBounds();
    virtual bool dragItemsBy(QPointF& delta, Qt::KeyboardModifiers modifiers);
    virtual QRectF dragLimits();
    virtual bool applyMove(const QPointF& offset, int sequence, bool final);
    virtual void dragFinished() {}

    void drawLayers(QPainter* painter, const QRectF& rect);
    void drawGrid(QPainter* painter, const QRectF& rect);

signals:
    void gridSpacingChanged(uint spacing);
    void gridSubdivisionsChanged(uint count);
    void asymmetricGridSpacingChanged(const QPoint& spacing);
    void asymmetricGridSubdivisionsChanged(const QPoint& count);

public slots:
    void invalidateSelectionRect();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void invalidateBackground();
    void ensureImageLayer();
    void connectCompositor();
    void changeMode(int mode);
    int countClick(QGraphicsSceneMouseEvent* event);
    void handlePress(QGraphicsSceneMouseEvent* event);
    void itemDragStep(QGraphicsSceneMouseEvent* event);
    void endItemDrag();
    void stopDragTimer();
    void takeItem(QGraphicsItem* item);
    QRectF limitedToDrag(QPointF& offset, const QRectF& bounds) const;
    static bool isBuiltInMode(int mode) { return mode > Idle && mode < CustomMode; }

    int m_minorGridAlpha = 128;
    uint m_minimumGridPixels = 5;
    QMetaObject::Connection m_selectionConnection;
    int m_mode = Idle;
    QBrush m_outsideBrush;
    QColor m_backgroundColour;
    std::shared_ptr<LayerCompositor> m_compositor;
    std::shared_ptr<ImageLayer> m_imageLayer;
    QList<QMetaObject::Connection> m_compositorConnections;
    double m_gridUnitScale = 1.0;
    GridMode m_gridMode = NoGrid;
    QPoint m_gridSpacing{10, 10};
    QPoint m_gridSubdivisions{1, 1};
    bool m_gridClipped = true;
    QColor m_gridColour = Qt::black;
    bool m_snapUsesGridSpacing = false;
    bool m_selectionRectDirty = false;
    QRectF m_selectionRect;
    QRectF m_bandRect;
    QPointF m_currentPos;
    QGraphicsRectItem* m_bandItem;
    Qt::KeyboardModifiers m_storedModifiers;
    QPolygonF m_lassoPolygon;
    QGraphicsPolygonItem* m_lassoItem;
    QPoint m_lastClickScreenPos;
    Qt::MouseButton m_lastClickButton = Qt::NoButton;
    int m_clickCount = 0;
    qint64 m_lastPressTime = 0;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    QPoint m_pressScreenPos;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPoint m_dragScreenPos;
    bool m_dragActive = false;
    int m_axisLock = 0;
    QPointF m_pressPos;
    QPointF m_lastDragPos;
    QRectF m_dragBounds;
    int m_dragTimerId = 0;
    int m_dragSequence = 0;
    bool m_mouseInView = false;
    QPointer<QWidget> m_viewUnderMouse;
    QCursor m_cursor;
    bool m_cursorSet = false;
};
