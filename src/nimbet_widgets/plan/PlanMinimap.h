#pragma once
// The overview a plan view shows in a corner: a thumbnail of the whole plan with a red frame on the
// part the view shows, a zoom slider between zoom-out and zoom-in buttons, and click, drag and wheel
// navigation through the plan's transform controller.

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsView>

#include "nimbet_widgets/plan/PlanTransformController.h"

class NimbetSlider;
class PlanTransformController;
class QToolButton;

class PlanMinimapView : public QGraphicsView {
    Q_OBJECT
public:
    explicit PlanMinimapView(QWidget* parent = nullptr);

    void setScene(QGraphicsScene* scene);
    void setVisibleRect(const QRectF& rect);
    QRectF frameRect() const { return m_frameRect; }
    void setTransformController(PlanTransformController* controller) { m_controller = controller; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void centreOn(const QPointF& viewportPos);

    QPointer<PlanTransformController> m_controller;
    QRectF m_frameRect;
};

class PlanMinimap : public QFrame {
    Q_OBJECT
public:
    enum Flag : int { FollowsViewScene = 1 };

    explicit PlanMinimap(QWidget* parent = nullptr);

    void retranslate();
    void setFlag(Flag flag, bool on);
    bool testFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setScene(QGraphicsScene* scene);
    void setVisibleRect(const QRectF& rect);
    void setTransformController(PlanTransformController* controller);

    PlanMinimapView* thumbnail() const { return m_thumbnail; }
    NimbetSlider* zoomSlider() const { return m_slider; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }

private:
    int m_flags = FollowsViewScene;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    NimbetSlider* m_slider;
    PlanMinimapView* m_thumbnail;
    QPointer<PlanTransformController> m_controller;
    QList<QMetaObject::Connection> m_controllerConnections;
};
