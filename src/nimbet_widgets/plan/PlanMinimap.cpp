#include "nimbet_widgets/plan/PlanMinimap.h"

#include "nimbet_widgets/input/NimbetSlider.h"
#include "nimbet_widgets/plan/PlanTransformController.h"
#include "painting/DpiScaled.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

PlanMinimapView::PlanMinimapView(QWidget* parent) : QGraphicsView(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PlanMinimapView::setScene(QGraphicsScene* newScene)
{
    if (newScene == scene())
        return;
    if (scene())
        disconnect(scene(), &QGraphicsScene::sceneRectChanged, this, nullptr);
    QGraphicsView::setScene(newScene);
    m_frameRect = QRectF();
    if (newScene)
        connect(newScene, &QGraphicsScene::sceneRectChanged, this, [this] { updateGeometry(); });
    updateGeometry();
}

void PlanMinimapView::setVisibleRect(const QRectF& rect)
{
    if (!scene())
        return;
    const QRectF framed = rect.intersected(scene()->sceneRect());
    if (framed == m_frameRect)
        return;
    m_frameRect = framed;
    viewport()->update();
}

QSize PlanMinimapView::minimumSizeHint() const
{
    if (!scene())
        return QSize(0, 0);
    const QRectF r = scene()->sceneRect();
    if (!(r.width() > 0) || !(r.height() > 0))
        return QSize(0, 0);
    const double s = dpiScaled(200.0);
    if (r.height() > r.width())
        return QSize(int(s * r.width() / r.height()), int(s));
    return QSize(int(s), int(s * r.height() / r.width()));
}

QSize PlanMinimapView::sizeHint() const
{
    return minimumSizeHint();
}

void PlanMinimapView::centreOn(const QPointF& viewportPos)
{
    if (m_controller)
        m_controller->setCenter(mapToScene(viewportPos.toPoint()));
}

void PlanMinimapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        centreOn(event->position());
}

void PlanMinimapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        centreOn(event->position());
}

void PlanMinimapView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        centreOn(event->position());
}

void PlanMinimapView::wheelEvent(QWheelEvent* event)
{
    if (!m_controller || !(event->modifiers() & Qt::ControlModifier))
        return;
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        m_controller->zoomBy(notches);
    m_controller->setCenter(mapToScene(event->position().toPoint()));
    event->accept();
}

void PlanMinimapView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (scene())
        fitInView(scene()->sceneRect(), Qt::IgnoreAspectRatio);
}

void PlanMinimapView::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

void PlanMinimapView::drawForeground(QPainter* painter, const QRectF&)
{
    if (!(m_frameRect.width() > 0) || !(m_frameRect.height() > 0))
        return;
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    QPen pen(QColor(255, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_frameRect);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
}

PlanMinimap::PlanMinimap(QWidget* parent)
    : QFrame(parent),
      m_zoomOut(new QToolButton(this)),
      m_zoomIn(new QToolButton(this)),
      m_slider(new NimbetSlider(Qt::Horizontal, this)),
      m_thumbnail(new PlanMinimapView(this))
{
    m_slider->setDefaultValue(100);
    m_slider->setRange(0, 0);
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_zoomOut);
    controls->addWidget(m_slider, 1);
    controls->addWidget(m_zoomIn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_thumbnail, 1, Qt::AlignHCenter);
    layout->addLayout(controls);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    retranslate();
}

void PlanMinimap::retranslate()
{
    m_slider->setToolTip(tr("Zoom level"));
}

void PlanMinimap::setFlag(Flag flag, bool on)
{
    if (on)
        m_flags |= flag;
    else
        m_flags &= ~flag;
}

void PlanMinimap::setScene(QGraphicsScene* scene)
{
    m_thumbnail->setScene(scene);
}

void PlanMinimap::setVisibleRect(const QRectF& rect)
{
    m_thumbnail->setVisibleRect(rect);
}

void PlanMinimap::setTransformController(PlanTransformController* controller)
{
    if (controller == m_controller)
        return;
    for (const auto& connection : std::as_const(m_controllerConnections))
        disconnect(connection);
    m_controllerConnections.clear();
    m_zoomOut->setDefaultAction(nullptr);
    m_zoomIn->setDefaultAction(nullptr);
    m_controller = controller;
    m_thumbnail->setTransformController(controller);
    const bool blocked = m_slider->blockSignals(true);
    if (controller) {
        m_zoomOut->setDefaultAction(controller->zoomOutAction());
        m_zoomIn->setDefaultAction(controller->zoomInAction());
        m_slider->setRange(int(controller->minimumZoom()), int(controller->maximumZoom()));
        m_slider->setValue(int(controller->zoomLevel()));
        m_controllerConnections.append(connect(m_slider, &QSlider::valueChanged, controller,
                                               qOverload<double>(&PlanTransformController::setZoomLevel)));
        m_controllerConnections.append(
            connect(controller, &PlanTransformController::zoomLevelChanged, this, [this](double zoom) {
                const bool wasBlocked = m_slider->blockSignals(true);
                m_slider->setValue(int(zoom));
                m_slider->blockSignals(wasBlocked);
            }));
    } else {
        m_slider->setRange(0, 0);
    }
    m_slider->blockSignals(blocked);
}
