#pragma once
// The zoom level and centre shared by a family of plan views and their minimaps, with the zoom
// and scroll-drag actions they share. Zoom levels are percentages of a view's base scale.

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtWidgets/QWidgetAction>

#include <set>

class QAction;

class PlanTransformController : public QObject {
    Q_OBJECT
public:
    enum ZoomOperation : int { SetZoom = 0, StepZoom = 1, ZoomInToStop = 2, ZoomOutToStop = 3, ZoomActual = 4 };
    Q_ENUM(ZoomOperation)

    explicit PlanTransformController(QObject* parent = nullptr);

    void retranslate();

    double zoomLevel() const { return m_zoomLevel; }
    double minimumZoom() const { return m_minimumZoom; }
    double maximumZoom() const { return m_maximumZoom; }
    QPointF center() const { return m_center; }

    void setZoomLevel(double zoom);
    void setZoomLevel(ZoomOperation operation, double zoom);
    void setZoomRange(double minimum, double maximum);
    void setCenter(const QPointF& center);

    QAction* zoomInAction() const { return m_zoomIn; }
    QAction* zoomOutAction() const { return m_zoomOut; }
    QAction* zoomActualAction() const { return m_zoomActual; }
    QAction* scrollDragAction() const { return m_scrollDrag; }

    // Percent by which one step changes the zoom multiplicatively.
    double zoomStep = 5;
    // The levels offered by the zoom box and used by Zoom In and Zoom Out when not empty.
    std::set<double> zoomStops;

public slots:
    void zoomBy(double steps);
    void zoomIn();
    void zoomOut();
    void zoomActual();

signals:
    void zoomLevelChanged(double zoom, PlanTransformController::ZoomOperation operation);
    void centerChanged(const QPointF& center);

private:
    void applyZoom(double zoom, ZoomOperation operation);
    void updateZoomActions();

    double m_zoomLevel = 100;
    double m_minimumZoom = 20;
    double m_maximumZoom = 400;
    QPointF m_center;
    QAction* m_zoomIn;
    QAction* m_zoomOut;
    QAction* m_zoomActual;
    QAction* m_scrollDrag;
};

Q_DECLARE_METATYPE(PlanTransformController::ZoomOperation)

// A tool-bar combo box that shows the controller's zoom level, lists its stops and sets the level
// the user picks or types.
class PlanZoomLevelAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit PlanZoomLevelAction(PlanTransformController* controller);

    PlanTransformController* controller() const { return m_controller; }

public slots:
    void onZoomChange(double zoom);
    void onZoomChange(const QString& text);
    void onZoomChange();

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    PlanTransformController* m_controller;
};
