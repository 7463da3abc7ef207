#pragma once
// Events between plan views, their scenes and the application: the mouse entering and leaving a
// view (so the scene can put its cursor on the right view), a view's auto-scroll step (so a drag in
// progress can follow the scrolled content) and a request to zoom a view to a rectangle.

#include <QtCore/QEvent>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

class QWidget;

enum PlanEdge : int { PlanEdgeTop = 1, PlanEdgeLeft = 2, PlanEdgeBottom = 4, PlanEdgeRight = 8 };
Q_DECLARE_FLAGS(PlanEdges, PlanEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(PlanEdges)

class GraphicsSceneEnterEvent : public QEvent {
public:
    GraphicsSceneEnterEvent(QWidget* view, const QPointF& scenePos)
        : QEvent(type()), m_view(view), m_scenePos(scenePos) {}
    static QEvent::Type type();
    QWidget* view() const { return m_view; }
    QPointF scenePos() const { return m_scenePos; }

private:
    QWidget* m_view;
    QPointF m_scenePos;
};

class GraphicsSceneLeaveEvent : public QEvent {
public:
    explicit GraphicsSceneLeaveEvent(QWidget* view) : QEvent(type()), m_view(view) {}
    static QEvent::Type type();
    QWidget* view() const { return m_view; }

private:
    QWidget* m_view;
};

class ViewAutoScrollEvent : public QEvent {
public:
    explicit ViewAutoScrollEvent(const QPointF& delta) : QEvent(type()), m_delta(delta) {}
    static QEvent::Type type();
    QPointF delta() const { return m_delta; }

private:
    QPointF m_delta;
};

class FitInViewRequestEvent : public QEvent {
public:
    explicit FitInViewRequestEvent(const QRectF& rect) : QEvent(type()), m_rect(rect) {}
    static QEvent::Type type();
    QRectF rect() const { return m_rect; }

private:
    QRectF m_rect;
};
