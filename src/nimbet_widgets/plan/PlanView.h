#pragma once
// The view on which every plan scene is shown. Zoom and centre are shared with the other views of
// a family through a PlanTransformController: the view's scale is the controller's percentage times
// the view's zoom factor, and scrolling one view moves the centre of all. It zooms with Ctrl+wheel or
// a pinch around the pointer, fits, zooms to a rectangle, drags the plan while Space is held, and
// can show a minimap in a corner and rulers with a cross-hair.

#include "nimbet_widgets/AutoScrollController.h"
#include "nimbet_widgets/TranslatableWidget.h"
#include "nimbet_widgets/plan/PlanEvents.h"
#include "nimbet_widgets/plan/PlanTransformController.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QGraphicsView>

class PlanMinimap;
class PlanRulerWidget;
class PlanScene;
class PlanTransformController;
class QAction;
class QActionGroup;

class PlanView : public TranslatableWidget<QGraphicsView> {
    Q_OBJECT
public:
    // The ruler cursor position meaning "pointer not over the viewport".
    static constexpr int NoCursor = -2147483647 - 1;
    // Width of the ruler margins at the top and left of the viewport.
    static constexpr int RulerWidth = 20;

    explicit PlanView(QWidget* parent = nullptr);
    ~PlanView() override;

    void retranslate() override;

    virtual void setPlanScene(QGraphicsScene* scene);
    virtual void zoomToFit();
    virtual QRectF extraRect() const { return {}; }

    PlanScene* planScene() const;
    void setTransformController(PlanTransformController* controller);
    PlanTransformController* transformController() const { return m_controller; }
    void setZoomFactor(double factor);
    double zoomFactor() const { return m_zoomFactor; }
    void setSceneMargin(int mode, double margin);
    void setRulersVisible(bool visible);
    bool rulersVisible() const { return m_rulersVisible; }
    PlanRulerWidget* horizontalRuler() const { return m_horizontalRuler; }
    PlanRulerWidget* verticalRuler() const { return m_verticalRuler; }
    void setMinimap(PlanMinimap* minimap);
    PlanMinimap* minimap() const { return m_minimap; }
    void setMinimapCorner(int corner);
    int minimapCorner() const { return m_minimapCorner; }
    void checkMinimapCornerAction(int corner);
    void zoomToRect(const QRectF& rect);
    void zoomAround(const QPoint& viewportPos, const QPointF& scenePoint);

    int fitMargin = 5;
    bool centreSelectionOnZoomIn = false;
    bool isZooming() const { return m_zooming; }
    AutoScrollController& autoScroller() { return m_autoScroller; }

    QAction* zoomToFitAction() const { return m_zoomToFit; }
    QAction* showMinimapAction() const { return m_showMinimap; }
    QAction* minimapCornerAction(int corner) const;
    QPoint rulerCursor() const { return m_rulerCursor; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double currentScale() const;
    void applyScale();
    void applySceneMargin();
    void updateRulers();
    void placeRulers();
    void updateRulerCursor(const QPoint& viewportPos);
    void updateMinimapGeometry();
    void updateDragMode();
    void publishCentre();
    void applyCentre(const QPointF& centre);
    void onZoomLevelChanged(double zoom, int operation);
    void onCenterChanged(const QPointF& centre);
    void onAutoScroll(const QPoint& delta);
    void fitNow();
    void zoomToRectNow(QRectF rect);
    bool resizePending() const;
    QPointF sceneUnderCursor() const;
    bool pointerOverViewport() const;

    AutoScrollController m_autoScroller;
    QPointer<PlanScene> m_scene;
    double m_zoomFactor = 1.0;
    bool m_fitPending = false;
    bool m_zoomToRectPending = false;
    QRectF m_pendingRect;
    bool m_zooming = false;
    double m_pinchStartZoom = 100;
    QTimer m_centreTimer;
    bool m_publishingCentre = false;
    bool m_applyingCentre = false;
    int m_sceneMarginMode = 0;
    double m_sceneMargin = 1.0;
    bool m_rulersVisible = false;
    QPoint m_rulerCursor;
    PlanRulerWidget* m_horizontalRuler = nullptr;
    PlanRulerWidget* m_verticalRuler = nullptr;
    QAction* m_zoomToFit;
    QAction* m_cornerTopLeft;
    QAction* m_cornerTopRight;
    QAction* m_cornerBottomLeft;
    QAction* m_cornerBottomRight;
    QAction* m_showMinimap;
    QPointer<PlanTransformController> m_controller;
    QList<QMetaObject::Connection> m_controllerConnections;
    QList<QMetaObject::Connection> m_sceneConnections;
    PlanMinimap* m_minimap = nullptr;
    int m_minimapCorner = PlanEdgeBottom | PlanEdgeRight;
};
