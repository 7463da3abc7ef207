#include "nimbet_widgets/plan/PlanView.h"

#include "nimbet_widgets/functions/WidgetFunctions.h"
#include "nimbet_widgets/plan/PlanMinimap.h"
#include "nimbet_widgets/plan/PlanRulerWidget.h"
#include "nimbet_widgets/plan/PlanScene.h"
#include "nimbet_widgets/plan/PlanTransformController.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGestureEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <cmath>

namespace {

// Sets a flag for a scope and clears it again.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

} // namespace

PlanView::PlanView(QWidget* parent)
    : TranslatableWidget<QGraphicsView>(parent),
      m_autoScroller(this, this),
      m_zoomToFit(new QAction(this)),
      m_cornerTopLeft(new QAction(this)),
      m_cornerTopRight(new QAction(this)),
      m_cornerBottomLeft(new QAction(this)),
      m_cornerBottomRight(new QAction(this)),
      m_showMinimap(new QAction(this))
{
    m_centreTimer.setParent(this);
    m_centreTimer.setSingleShot(true);
    m_centreTimer.setInterval(0);
    connect(&m_autoScroller, &AutoScrollController::scrolled, this, &PlanView::onAutoScroll);
    connect(&m_centreTimer, &QTimer::timeout, this, &PlanView::publishCentre);

    m_zoomToFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_zoomToFit->setShortcutContext(Qt::WindowShortcut);
    connect(m_zoomToFit, &QAction::triggered, this, [this] { zoomToFit(); });
    m_showMinimap->setCheckable(true);
    connect(m_showMinimap, &QAction::toggled, this, [this](bool on) {
        if (m_minimap)
            m_minimap->setVisible(on);
    });
    auto* corners = new QActionGroup(this);
    corners->setExclusive(true);
    const std::pair<QAction*, int> cornerActions[] = {{m_cornerTopLeft, PlanEdgeTop | PlanEdgeLeft},
                                                      {m_cornerTopRight, PlanEdgeTop | PlanEdgeRight},
                                                      {m_cornerBottomLeft, PlanEdgeBottom | PlanEdgeLeft},
                                                      {m_cornerBottomRight, PlanEdgeBottom | PlanEdgeRight}};
    for (const auto& [action, corner] : cornerActions) {
        action->setCheckable(true);
        corners->addAction(action);
        const int value = corner;
        connect(action, &QAction::triggered, this, [this, value] { setMinimapCorner(value); });
    }
    m_cornerBottomRight->setChecked(true);
    auto* selectAll = new QShortcut(QKeySequence::SelectAll, this);
    selectAll->setContext(Qt::WindowShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] {
        if (m_scene)
            m_scene->selectAll();
    });

    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::WheelFocus);
    setMouseTracking(true);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    grabGesture(Qt::PinchGesture);
}

PlanView::~PlanView()
{
    m_autoScroller.stop(AutoScrollController::Both);
    for (const auto& connection : std::as_const(m_sceneConnections))
        disconnect(connection);
    for (const auto& connection : std::as_const(m_controllerConnections))
        disconnect(connection);
    m_scene = nullptr;
}

void PlanView::retranslate()
{
    m_zoomToFit->setText(tr("Zoom To Fit"));
    setToolTipWithShortcut(m_zoomToFit, QKeySequence(), tr("Zoom To Fit"));
    m_showMinimap->setText(tr("Show Minimap"));
    m_cornerTopLeft->setText(tr("Top left"));
    m_cornerTopRight->setText(tr("Top right"));
    m_cornerBottomLeft->setText(tr("Bottom left"));
    m_cornerBottomRight->setText(tr("Bottom right"));
    if (m_controller)
        m_controller->retranslate();
    if (m_minimap)
        m_minimap->retranslate();
}

PlanScene* PlanView::planScene() const
{
    return m_scene;
}

QAction* PlanView::minimapCornerAction(int corner) const
{
    switch (corner) {
    case PlanEdgeTop | PlanEdgeLeft: return m_cornerTopLeft;
    case PlanEdgeTop | PlanEdgeRight: return m_cornerTopRight;
    case PlanEdgeBottom | PlanEdgeLeft: return m_cornerBottomLeft;
    case PlanEdgeBottom | PlanEdgeRight: return m_cornerBottomRight;
    default: return nullptr;
    }
}

double PlanView::currentScale() const
{
    if (!m_controller)
        return 1.0;
    return m_controller->zoomLevel() * m_zoomFactor / 100;
}

void PlanView::applyScale()
{
    const double s = currentScale();
    setTransform(QTransform::fromScale(s, s));
}

bool PlanView::pointerOverViewport() const
{
    return viewport()->underMouse() || viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()));
}

QPointF PlanView::sceneUnderCursor() const
{
    return mapToScene(mapFromGlobal(QCursor::pos()));
}

void PlanView::setPlanScene(QGraphicsScene* newScene)
{
    auto* plan = qobject_cast<PlanScene*>(newScene);
    if (plan == m_scene.data() && newScene == scene())
        return;
    m_centreTimer.stop();
    if (m_scene) {
        for (const auto& connection : std::as_const(m_sceneConnections))
            disconnect(connection);
        m_sceneConnections.clear();
        if (underMouse()) {
            GraphicsSceneLeaveEvent leave(this);
            QCoreApplication::sendEvent(m_scene, &leave);
        }
    }
    m_scene = plan;
    setScene(newScene);
    if (m_scene) {
        setTransformationAnchor(QGraphicsView::NoAnchor);
        applySceneMargin();
        applyScale();
        if (m_rulersVisible)
            updateRulers();
        if (m_controller) {
            m_centreTimer.stop();
            if (!m_publishingCentre)
                applyCentre(m_controller->center());
        }
        if (underMouse()) {
            GraphicsSceneEnterEvent enter(this, sceneUnderCursor());
            QCoreApplication::sendEvent(m_scene, &enter);
        }
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        if (m_horizontalRuler && m_verticalRuler) {
            m_horizontalRuler->setSpacing(m_scene->gridSpacing().x());
            m_verticalRuler->setSpacing(m_scene->gridSpacing().y());
            m_horizontalRuler->setSubdivisions(m_scene->gridSubdivisions().x());
            m_verticalRuler->setSubdivisions(m_scene->gridSubdivisions().y());
        }
        const auto both = [this](auto setter) {
            return [this, setter](uint value) {
                if (m_horizontalRuler && m_verticalRuler) {
                    (m_horizontalRuler->*setter)(int(value));
                    (m_verticalRuler->*setter)(int(value));
                }
            };
        };
        const auto split = [this](auto setter) {
            return [this, setter](const QPoint& value) {
                if (m_horizontalRuler && m_verticalRuler) {
                    (m_horizontalRuler->*setter)(value.x());
                    (m_verticalRuler->*setter)(value.y());
                }
            };
        };
        m_sceneConnections = {
            connect(m_scene, &PlanScene::gridSpacingChanged, this, both(&PlanRulerWidget::setSpacing)),
            connect(m_scene, &PlanScene::gridSubdivisionsChanged, this, both(&PlanRulerWidget::setSubdivisions)),
            connect(m_scene, &PlanScene::asymmetricGridSpacingChanged, this, split(&PlanRulerWidget::setSpacing)),
            connect(m_scene, &PlanScene::asymmetricGridSubdivisionsChanged, this,
                    split(&PlanRulerWidget::setSubdivisions)),
            connect(m_scene, &QGraphicsScene::sceneRectChanged, this, [this] { applySceneMargin(); }),
        };
    } else {
        resetTransform();
        setTransformationAnchor(QGraphicsView::NoAnchor);
    }
    if (m_minimap) {
        if (m_minimap->testFlag(PlanMinimap::FollowsViewScene))
            m_minimap->setScene(m_scene);
        else
            updateMinimapGeometry();
    }
}

void PlanView::setTransformController(PlanTransformController* controller)
{
    if (controller == m_controller)
        return;
    m_centreTimer.stop();
    for (const auto& connection : std::as_const(m_controllerConnections))
        disconnect(connection);
    m_controllerConnections.clear();
    m_controller = controller;
    if (m_scene) {
        const auto anchor = transformationAnchor();
        setTransformationAnchor(QGraphicsView::NoAnchor);
        applyScale();
        setTransformationAnchor(anchor);
        if (m_rulersVisible)
            updateRulers();
    }
    if (m_controller) {
        m_controllerConnections = {
            connect(m_controller, &PlanTransformController::zoomLevelChanged, this,
                    [this](double zoom, PlanTransformController::ZoomOperation op) { onZoomLevelChanged(zoom, op); }),
            connect(m_controller, &PlanTransformController::centerChanged, this, &PlanView::onCenterChanged),
            connect(m_controller->scrollDragAction(), &QAction::toggled, this, [this] { updateDragMode(); }),
        };
    }
    if (m_minimap)
        m_minimap->setTransformController(m_controller);
    updateDragMode();
}

void PlanView::updateDragMode()
{
    if (m_controller && m_controller->scrollDragAction()->isChecked()) {
        setDragMode(QGraphicsView::ScrollHandDrag);
        setInteractive(false);
    } else {
        setDragMode(QGraphicsView::NoDrag);
        setInteractive(true);
    }
}

void PlanView::setZoomFactor(double factor)
{
    if (factor == m_zoomFactor || !(factor > 0) || !std::isfinite(factor))
        return;
    m_zoomFactor = factor;
    if (m_scene) {
        applyScale();
        if (m_rulersVisible)
            updateRulers();
    }
    if (m_horizontalRuler && m_verticalRuler) {
        m_horizontalRuler->setFactor(factor);
        m_verticalRuler->setFactor(factor);
    }
}

void PlanView::setSceneMargin(int mode, double margin)
{
    if (mode == m_sceneMarginMode && margin == m_sceneMargin)
        return;
    m_sceneMarginMode = mode;
    m_sceneMargin = margin;
    applySceneMargin();
}

void PlanView::applySceneMargin()
{
    const QRectF r = m_scene ? m_scene->sceneRect() : sceneRect();
    switch (m_sceneMarginMode) {
    case 1:
        setSceneRect(r.adjusted(-m_sceneMargin, -m_sceneMargin, m_sceneMargin, m_sceneMargin));
        break;
    case 2:
        setSceneRect(QRectF(r.x() - r.width(), r.y() - r.height(), m_sceneMargin * r.width(), m_sceneMargin * r.height()));
        break;
    default:
        break;
    }
    if (m_rulersVisible)
        updateRulers();
    updateMinimapGeometry();
}

void PlanView::setRulersVisible(bool visible)
{
    if (visible == m_rulersVisible)
        return;
    m_rulersVisible = visible;
    if (visible) {
        if (!m_horizontalRuler) {
            m_horizontalRuler = new PlanRulerWidget(Qt::Horizontal, this);
            m_verticalRuler = new PlanRulerWidget(Qt::Vertical, this);
            for (PlanRulerWidget* ruler : {m_horizontalRuler, m_verticalRuler})
                ruler->setFactor(m_zoomFactor);
            if (m_scene) {
                m_horizontalRuler->setSpacing(m_scene->gridSpacing().x());
                m_verticalRuler->setSpacing(m_scene->gridSpacing().y());
                m_horizontalRuler->setSubdivisions(m_scene->gridSubdivisions().x());
                m_verticalRuler->setSubdivisions(m_scene->gridSubdivisions().y());
            }
        }
        m_horizontalRuler->show();
        m_verticalRuler->show();
        setViewportMargins(RulerWidth, RulerWidth, 0, 0);
        placeRulers();
        updateRulers();
    } else {
        if (m_horizontalRuler)
            m_horizontalRuler->hide();
        if (m_verticalRuler)
            m_verticalRuler->hide();
        setViewportMargins(0, 0, 0, 0);
    }
}

void PlanView::placeRulers()
{
    // The rulers sit in the viewport margins, beside the viewport's top and left edges.
    if (!m_horizontalRuler || !m_verticalRuler)
        return;
    const QRect port = viewport()->geometry();
    m_horizontalRuler->setGeometry(port.left(), port.top() - RulerWidth, port.width(), RulerWidth);
    m_verticalRuler->setGeometry(port.left() - RulerWidth, port.top(), RulerWidth, port.height());
}

void PlanView::setMinimap(PlanMinimap* minimap)
{
    if (minimap == m_minimap)
        return;
    delete m_minimap;
    m_minimap = minimap;
    if (!m_minimap)
        return;
    m_minimap->setAutoFillBackground(true);
    m_minimap->setFrameStyle(QFrame::Panel | QFrame::Plain);
    if (m_controller)
        m_minimap->setTransformController(m_controller);
    m_minimap->setParent(this);
    m_minimap->installEventFilter(this);
    if (m_minimap->testFlag(PlanMinimap::FollowsViewScene))
        m_minimap->setScene(m_scene);
    m_minimap->setVisible(m_showMinimap->isChecked());
    updateMinimapGeometry();
}

void PlanView::setMinimapCorner(int corner)
{
    if (corner == m_minimapCorner)
        return;
    m_minimapCorner = corner;
    updateMinimapGeometry();
}

void PlanView::checkMinimapCornerAction(int corner)
{
    if (QAction* action = minimapCornerAction(corner))
        action->setChecked(true);
}

void PlanView::updateMinimapGeometry()
{
    if (!m_minimap)
        return;
    m_minimap->resize(m_minimap->sizeHint());
    const int x = (m_minimapCorner & PlanEdgeRight)
                      ? width() - m_minimap->width() - verticalScrollBar()->width()
                      : 0;
    const int y = (m_minimapCorner & PlanEdgeBottom)
                      ? height() - m_minimap->height() - horizontalScrollBar()->height()
                      : 0;
    m_minimap->move(x, y);
    m_minimap->setVisibleRect(QRectF(mapToScene(0, 0), mapToScene(viewport()->width(), viewport()->height())));
}

void PlanView::updateRulers()
{
    if (!m_horizontalRuler || !m_verticalRuler)
        return;
    const QRectF r = m_scene ? m_scene->sceneRect() : sceneRect();
    const QPointF topLeft = mapFromScene(r.topLeft());
    const QPointF bottomRight = mapFromScene(r.bottomRight());
    m_horizontalRuler->setRange(topLeft.x(), bottomRight.x());
    m_verticalRuler->setRange(topLeft.y(), bottomRight.y());
    if (m_controller) {
        m_horizontalRuler->setScale(currentScale());
        m_verticalRuler->setScale(currentScale());
    }
}

void PlanView::updateRulerCursor(const QPoint& viewportPos)
{
    if (!m_rulersVisible || !m_horizontalRuler || !m_verticalRuler)
        return;
    m_rulerCursor = viewportPos;
    if (viewportPos == QPoint(NoCursor, NoCursor)) {
        m_horizontalRuler->setCursorPosition(PlanRulerWidget::NoCursor);
        m_verticalRuler->setCursorPosition(PlanRulerWidget::NoCursor);
    } else {
        const QPointF at = mapToScene(viewportPos);
        m_horizontalRuler->setCursorPosition(at.x());
        m_verticalRuler->setCursorPosition(at.y());
    }
    viewport()->update();
}

void PlanView::applyCentre(const QPointF& centre)
{
    FlagGuard applying(m_applyingCentre);
    centerOn(centre);
}

void PlanView::publishCentre()
{
    if (!m_controller)
        return;
    FlagGuard publishing(m_publishingCentre);
    m_controller->setCenter(mapToScene((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2));
}

void PlanView::onZoomLevelChanged(double, int operation)
{
    if (!m_scene)
        return;
    FlagGuard zooming(m_zooming);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    applyScale();
    if (operation == PlanTransformController::ZoomInToStop && centreSelectionOnZoomIn) {
        const QRectF selection = m_scene->selectionBoundingRect();
        if (selection.width() > 0 && selection.height() > 0) {
            if (m_controller)
                m_controller->setCenter(selection.center());
            else
                centerOn(selection.center());
        }
    }
    if (m_rulersVisible)
        updateRulers();
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void PlanView::onCenterChanged(const QPointF& centre)
{
    if (!m_scene)
        return;
    m_centreTimer.stop();
    if (!m_publishingCentre)
        applyCentre(centre);
}

void PlanView::onAutoScroll(const QPoint& delta)
{
    if (!m_scene)
        return;
    ViewAutoScrollEvent event(mapToScene(delta) - mapToScene(QPoint(0, 0)));
    QCoreApplication::sendEvent(m_scene, &event);
}

bool PlanView::resizePending() const
{
    return viewport()->testAttribute(Qt::WA_PendingResizeEvent) || testAttribute(Qt::WA_PendingResizeEvent);
}

void PlanView::zoomToFit()
{
    m_zoomToRectPending = false;
    if (resizePending()) {
        m_fitPending = true;
        return;
    }
    fitNow();
}

void PlanView::zoomToRect(const QRectF& rect)
{
    m_fitPending = false;
    if (resizePending()) {
        m_zoomToRectPending = true;
        m_pendingRect = rect;
        return;
    }
    zoomToRectNow(rect);
}

void PlanView::fitNow()
{
    m_fitPending = false;
    m_zoomToRectPending = false;
    if (!m_scene)
        return;
    setTransformationAnchor(QGraphicsView::NoAnchor);
    const QRectF r = m_scene->fitRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    double freeWidth = viewport()->width() - 2 * fitMargin;
    double freeHeight = viewport()->height() - 2 * fitMargin;
    if (!verticalScrollBar()->isVisible())
        freeWidth -= extent;
    if (!horizontalScrollBar()->isVisible())
        freeHeight -= extent;
    if (m_controller) {
        // A fit rectangle of no size asks for the most zoom; a viewport with no room for the
        // margins gives no zoom level at all, and the controller ignores it.
        const double zoom = (r.width() / r.height() < freeWidth / freeHeight ? freeHeight / r.height()
                                                                             : freeWidth / r.width()) *
                            100 / m_zoomFactor;
        if (freeWidth > 0 && freeHeight > 0)
            m_controller->setZoomLevel(std::isnan(zoom) ? std::numeric_limits<double>::infinity() : zoom);
        m_controller->setCenter(r.center());
    } else {
        applyCentre(r.center());
    }
    if (m_rulersVisible)
        updateRulers();
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void PlanView::zoomToRectNow(QRectF rect)
{
    m_fitPending = false;
    m_zoomToRectPending = false;
    if (!m_controller || !rect.isValid() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return;
    setTransformationAnchor(QGraphicsView::NoAnchor);
    const double w = viewport()->width();
    const double h = viewport()->height();
    const double minimumWidth = w * m_zoomFactor * 100 / m_controller->maximumZoom();
    const double minimumHeight = h * m_zoomFactor * 100 / m_controller->maximumZoom();
    const QPointF centre = rect.center();
    if (rect.width() < minimumWidth)
        rect.setWidth(minimumWidth);
    if (rect.height() < minimumHeight)
        rect.setHeight(minimumHeight);
    rect.moveCenter(centre);
    if (rect.width() > 0 && rect.height() > 0) {
        fitInView(rect, Qt::KeepAspectRatio);
        m_controller->setZoomLevel(transform().m11() * 100 / m_zoomFactor);
        applyScale();
    }
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void PlanView::zoomAround(const QPoint& p, const QPointF& q)
{
    FlagGuard publishing(m_publishingCentre);
    FlagGuard applying(m_applyingCentre);
    const double w = viewport()->width();
    const double h = viewport()->height();
    if (w <= 0 || h <= 0)
        return;
    const QPointF first = mapToScene(QPoint(0, 0));
    const QSizeF extent(mapToScene(QPoint(int(w) - 1, 0)).x() - first.x(), mapToScene(QPoint(0, int(h) - 1)).y() - first.y());
    const QPointF origin(q.x() - p.x() * extent.width() / w, q.y() - p.y() * extent.height() / h);
    ensureVisible(QRectF(origin, extent), 0, 0);
    const QPointF now = mapToScene(p);
    ensureVisible(QRectF(q + (origin - now), extent), 0, 0);
    if (m_controller)
        m_controller->setCenter(mapToScene((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2));
}

void PlanView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
    if (event->modifiers() & Qt::ControlModifier) {
        if (m_controller && dragMode() != QGraphicsView::ScrollHandDrag) {
            const QPoint at = event->position().toPoint();
            const QPointF q = mapToScene(at);
            m_controller->zoomBy(event->angleDelta().y() / 120.0);
            zoomAround(at, q);
            event->accept();
        }
    } else {
        QPoint angle = event->angleDelta();
        QPoint pixels = event->pixelDelta();
        Qt::KeyboardModifiers modifiers = event->modifiers();
        if (modifiers & Qt::ShiftModifier) {
            angle = QPoint(angle.y(), angle.x());
            pixels = QPoint(pixels.y(), pixels.x());
            modifiers &= ~Qt::ShiftModifier;
        }
        QWheelEvent copy(event->position(), event->globalPosition(), pixels, angle, event->buttons(), modifiers,
                         event->phase(), event->inverted(), event->source());
        QGraphicsView::wheelEvent(&copy);
        event->accept();
    }
    updateRulerCursor(event->position().toPoint());
}

void PlanView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && QApplication::mouseButtons() == Qt::NoButton && m_controller)
            m_controller->scrollDragAction()->setChecked(true);
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void PlanView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat() && dragMode() != QGraphicsView::NoDrag && m_controller)
            m_controller->scrollDragAction()->setChecked(false);
        event->accept();
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void PlanView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton && dragMode() == QGraphicsView::NoDrag && m_scene) {
        const QPoint at = event->position().toPoint();
        if (m_scene->autoScrollAllowed(at) && m_autoScroller.isInScrollZone(at))
            m_autoScroller.start(AutoScrollController::Both);
    }
    updateRulerCursor(event->position().toPoint());
    QGraphicsView::mouseMoveEvent(event);
}

void PlanView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    m_autoScroller.stop(AutoScrollController::Both);
}

void PlanView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (m_rulersVisible && m_rulerCursor != QPoint(NoCursor, NoCursor) && viewport()->underMouse()) {
        QPainter painter(viewport());
        painter.setOpacity(0.5);
        painter.drawLine(0, m_rulerCursor.y(), viewport()->width(), m_rulerCursor.y());
        painter.drawLine(m_rulerCursor.x(), 0, m_rulerCursor.x(), viewport()->height());
    }
}

void PlanView::resizeEvent(QResizeEvent* event)
{
    {
        FlagGuard applying(m_applyingCentre);
        QGraphicsView::resizeEvent(event);
    }
    if (m_fitPending)
        fitNow();
    else if (m_zoomToRectPending)
        zoomToRectNow(m_pendingRect);
    else if (m_controller)
        publishCentre();
    if (m_rulersVisible) {
        placeRulers();
        updateRulers();
    }
    updateMinimapGeometry();
}

void PlanView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (!m_applyingCentre && !m_centreTimer.isActive())
        m_centreTimer.start();
    if (m_rulersVisible)
        updateRulers();
    updateMinimapGeometry();
}

bool PlanView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        if (m_scene) {
            GraphicsSceneLeaveEvent leave(this);
            QCoreApplication::sendEvent(m_scene, &leave);
        }
        updateRulerCursor(QPoint(NoCursor, NoCursor));
        break;
    case QEvent::Enter:
        if (m_scene) {
            GraphicsSceneEnterEvent enter(this, sceneUnderCursor());
            QCoreApplication::sendEvent(m_scene, &enter);
        }
        break;
    case QEvent::LayoutRequest:
        updateMinimapGeometry();
        break;
    default:
        break;
    }
    return QGraphicsView::viewportEvent(event);
}

bool PlanView::event(QEvent* event)
{
    if (event->type() == FitInViewRequestEvent::type()) {
        zoomToRect(static_cast<FitInViewRequestEvent*>(event)->rect());
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted && m_controller)
                m_pinchStartZoom = m_controller->zoomLevel();
            else if (pinch->state() == Qt::GestureUpdated && m_controller &&
                     (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)) {
                const QPoint c = pinch->centerPoint().toPoint();
                if (c == QPoint(0, 0)) {
                    m_controller->setZoomLevel(pinch->totalScaleFactor() * m_pinchStartZoom);
                } else {
                    const QPointF q = mapToScene(c);
                    m_controller->setZoomLevel(pinch->totalScaleFactor() * m_pinchStartZoom);
                    if (q != QPointF(0, 0))
                        zoomAround(c, q);
                }
            }
            gestures->accept(pinch);
        }
        return true;
    }
    return TranslatableWidget<QGraphicsView>::event(event);
}

bool PlanView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_minimap && m_minimap) {
        switch (event->type()) {
        case QEvent::Enter:
            updateRulerCursor(QPoint(NoCursor, NoCursor));
            break;
        case QEvent::ContextMenu: {
            QMenu menu;
            menu.addAction(m_cornerTopLeft);
            menu.addAction(m_cornerTopRight);
            menu.addAction(m_cornerBottomLeft);
            menu.addAction(m_cornerBottomRight);
            menu.addSeparator();
            menu.addAction(m_showMinimap);
            menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        case QEvent::Resize:
            updateMinimapGeometry();
            break;
        default:
            break;
        }
    }
    return TranslatableWidget<QGraphicsView>::eventFilter(watched, event);
}
