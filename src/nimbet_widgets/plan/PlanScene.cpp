#include "nimbet_widgets/plan/PlanScene.h"

#include "nimbet_widgets/plan/PlanView.h"

#include "nimbet_core/Clock.h"
#include "painting/ImageLayer.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double TopZ = std::numeric_limits<double>::max();

QPen cosmeticPen(const QColor& colour)
{
    QPen pen(colour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

int manhattan(const QPoint& a, const QPoint& b)
{
    return (a - b).manhattanLength();
}

} // namespace

PlanScene::PlanScene(QObject* parent)
    : QGraphicsScene(parent), m_bandItem(new QGraphicsRectItem), m_lassoItem(new QGraphicsPolygonItem)
{
    m_bandItem->setZValue(TopZ);
    m_lassoItem->setFillRule(Qt::WindingFill);
    m_lassoItem->setZValue(TopZ);
    setSelectionColour(QColor(49, 106, 197));
    m_selectionConnection = connect(this, &QGraphicsScene::selectionChanged, this, &PlanScene::invalidateSelectionRect);
    connect(this, &QGraphicsScene::sceneRectChanged, this, [this](const QRectF& rect) {
        if (m_imageLayer)
            m_imageLayer->setRect(rect);
    });
}

PlanScene::~PlanScene()
{
    stopDragTimer();
    delete m_bandItem;
    delete m_lassoItem;
    m_imageLayer.reset();
    for (const auto& connection : std::as_const(m_compositorConnections))
        disconnect(connection);
    m_compositor.reset();
    disconnect(m_selectionConnection);
}

// ---- Grid ---------------------------------------------------------------------------------------

void PlanScene::invalidateBackground()
{
    invalidate(sceneRect(), QGraphicsScene::BackgroundLayer);
}

void PlanScene::setGridSpacing(uint spacing)
{
    if (spacing == 0 || int(spacing) == m_gridSpacing.x() || spacing > uint(std::numeric_limits<int>::max()))
        return;
    m_gridSpacing = QPoint(int(spacing), int(spacing));
    invalidateBackground();
    emit asymmetricGridSpacingChanged(m_gridSpacing);
    emit gridSpacingChanged(spacing);
}

void PlanScene::setAsymmetricGridSpacing(const QPoint& spacing)
{
    if (spacing.x() <= 0 || spacing.y() <= 0 || spacing == m_gridSpacing)
        return;
    m_gridSpacing = spacing;
    invalidateBackground();
    emit asymmetricGridSpacingChanged(m_gridSpacing);
}

void PlanScene::setGridSubdivisions(uint count)
{
    if (count == 0 || int(count) == m_gridSubdivisions.x() || count > uint(std::numeric_limits<int>::max()))
        return;
    const QPoint both{int(count), int(count)};
    if (m_gridSubdivisions != both) {
        m_gridSubdivisions = both;
        invalidateBackground();
        emit asymmetricGridSubdivisionsChanged(m_gridSubdivisions);
    }
    emit gridSubdivisionsChanged(count);
}

void PlanScene::setAsymmetricGridSubdivisions(const QPoint& count)
{
    const QPoint value = (count.x() <= 0 || count.y() <= 0) ? QPoint(1, 1) : count;
    if (value == m_gridSubdivisions)
        return;
    m_gridSubdivisions = value;
    invalidateBackground();
    emit asymmetricGridSubdivisionsChanged(m_gridSubdivisions);
}

void PlanScene::setGridMode(GridMode mode)
{
    if (mode == m_gridMode)
        return;
    m_gridMode = mode;
    invalidateBackground();
}

void PlanScene::setGridColour(const QColor& colour)
{
    if (colour == m_gridColour)
        return;
    m_gridColour = colour;
    invalidateBackground();
}

void PlanScene::setGridClippedToScene(bool clipped)
{
    if (clipped == m_gridClipped)
        return;
    m_gridClipped = clipped;
    invalidateBackground();
}

void PlanScene::setGridUnitScale(double scale)
{
    if (scale == m_gridUnitScale || !(scale > 0) || !std::isfinite(scale))
        return;
    m_gridUnitScale = scale;
    if (m_gridMode != NoGrid)
        invalidateBackground();
}

PlanScene::GridLines PlanScene::lineGrid(const QRectF& exposed, double scale) const
{
    GridLines grid;
    QRectF r(exposed.x() - 1, exposed.y() - 1, exposed.width() + 2, exposed.height() + 2);
    if (m_gridClipped)
        r = r.intersected(sceneRect());
    const double sx = m_gridUnitScale * m_gridSpacing.x();
    const double sy = m_gridUnitScale * m_gridSpacing.y();
    const int nx = std::max(1, m_gridSubdivisions.x());
    const int ny = std::max(1, m_gridSubdivisions.y());
    if (r.isEmpty() || !(sx > 0) || !(sy > 0) || !(scale > 0))
        return grid;
    const double minimum = m_minimumGridPixels;
    const bool fineVisible = scale * sx >= minimum && scale * sy >= minimum;
    const bool coarseVisible = scale * nx * sx >= minimum && scale * ny * sy >= minimum;
    if (!fineVisible && !coarseVisible)
        return grid;
    grid.coarseColour = m_gridColour;
    if (!fineVisible)
        grid.coarseColour.setAlpha(m_minorGridAlpha);
    grid.fineColour = m_gridColour;
    grid.fineColour.setAlpha(m_minorGridAlpha);

    // Lines sit at whole multiples of the step, counted by index, so steps below one scene unit
    // still advance; the minimum on-screen spacing bounds their number by the exposed pixels.
    const auto lines = [&](double from, double extent, double step, int subdivisions, bool vertical) {
        const auto same = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
        qint64 first = qint64(std::ceil(from / step));
        if (same((first - 1) * step, from))
            --first;
        qint64 last = qint64(std::floor((from + extent) / step));
        if (same((last + 1) * step, from + extent))
            ++last;
        if (m_gridClipped) {
            if (same(first * step, from))
                ++first;
            if (same(last * step, from + extent))
                --last;
        }
        const double crossFrom = vertical ? r.y() : r.x();
        const double crossTo = vertical ? r.bottom() : r.right();
        grid.coarse.reserve(grid.coarse.size() + int(std::max<qint64>(0, (last - first) / subdivisions + 1)));
        if (fineVisible)
            grid.fine.reserve(grid.fine.size() + int(std::max<qint64>(0, last - first + 1)));
        for (qint64 k = first; k <= last; ++k) {
            const double at = k * step;
            const bool coarse = (k < 0 ? -k : k) % subdivisions == 0;
            if (!coarse && !fineVisible)
                continue;
            const QLineF line = vertical ? QLineF(at, crossFrom, at, crossTo) : QLineF(crossFrom, at, crossTo, at);
            (coarse ? grid.coarse : grid.fine).append(line);
        }
    };
    lines(r.x(), r.width(), sx, nx, true);
    lines(r.y(), r.height(), sy, ny, false);
    return grid;
}

QVector<QPointF> PlanScene::dotGrid(const QRectF& exposed, double scale) const
{
    QVector<QPointF> dots;
    QRectF r(exposed.x() - 1, exposed.y() - 1, exposed.width() + 2, exposed.height() + 2);
    if (m_gridClipped)
        r = r.intersected(sceneRect());
    const double sx = m_gridUnitScale * m_gridSpacing.x();
    const double sy = m_gridUnitScale * m_gridSpacing.y();
    // Dots closer than a pixel would only fill the plan and cost one point per scene step.
    if (r.isEmpty() || !(sx > 0) || !(sy > 0) || scale * sx < 1 || scale * sy < 1)
        return dots;
    const qint64 x0 = qint64(std::floor(r.x() / sx));
    const qint64 x1 = qint64(std::floor(r.right() / sx));
    const qint64 y0 = qint64(std::floor(r.y() / sy));
    const qint64 y1 = qint64(std::floor(r.bottom() / sy));
    dots.reserve(int((x1 - x0 + 1) * (y1 - y0 + 1)));
    for (qint64 i = x0; i <= x1; ++i) {
        for (qint64 j = y0; j <= y1; ++j)
            dots.append(QPointF(i * sx, j * sy));
    }
    return dots;
}

// ---- Background ---------------------------------------------------------------------------------

void PlanScene::setOutsideBrush(const QBrush& brush)
{
    m_outsideBrush = brush;
    invalidateBackground();
}

void PlanScene::setBackgroundColour(const QColor& colour)
{
    if (colour == m_backgroundColour)
        return;
    m_backgroundColour = colour;
    setBackgroundBrush(QBrush(colour));
    invalidateBackground();
}

void PlanScene::connectCompositor()
{
    m_compositorConnections.append(connect(m_compositor.get(), &LayerCompositor::invalidated, this,
                                           [this](const QRectF& rect) { invalidate(rect, QGraphicsScene::AllLayers); }));
}

void PlanScene::setLayerCompositor(const std::shared_ptr<LayerCompositor>& compositor)
{
    if (compositor == m_compositor)
        return;
    QRectF area;
    if (m_compositor)
        area = m_compositor->boundingRect();
    for (const auto& connection : std::as_const(m_compositorConnections))
        disconnect(connection);
    m_compositorConnections.clear();
    m_imageLayer.reset();
    m_compositor = compositor;
    if (m_compositor) {
        connectCompositor();
        area = area.united(m_compositor->boundingRect());
    }
    invalidate(area, QGraphicsScene::BackgroundLayer);
}

void PlanScene::ensureImageLayer()
{
    if (m_imageLayer)
        return;
    for (const auto& connection : std::as_const(m_compositorConnections))
        disconnect(connection);
    m_compositorConnections.clear();
    m_compositor = std::make_shared<LayerCompositor>();
    connectCompositor();
    m_imageLayer = m_compositor->addLayer<ImageLayer>();
    m_imageLayer->setRect(sceneRect());
}

void PlanScene::setBackgroundImage(const QString& path)
{
    ensureImageLayer();
    if (m_imageLayer->fileName() == path)
        return;
    const QRectF before = m_imageLayer->boundingRect();
    m_imageLayer->setFileName(path);
    invalidate(before.united(m_imageLayer->boundingRect()), QGraphicsScene::BackgroundLayer);
}

void PlanScene::setBackgroundImageFolders(const QStringList& folders)
{
    ensureImageLayer();
    m_imageLayer->setAllowedFolders(folders);
}

QRect PlanScene::backgroundImageRect() const
{
    if (!m_imageLayer)
        return QRect(0, 0, -1, -1);
    const QSize size = m_imageLayer->imageSize();
    return QRect(0, 0, size.width(), size.height());
}

void PlanScene::setBackgroundImageMultiply(bool multiply)
{
    ensureImageLayer();
    const auto mode = multiply ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_SourceOver;
    if (m_imageLayer->compositionMode() == mode)
        return;
    m_imageLayer->setCompositionMode(mode);
    invalidate(sceneRect(), QGraphicsScene::BackgroundLayer);
}

void PlanScene::setBackgroundImageRect(const QRect& rect)
{
    ensureImageLayer();
    const QRectF target(rect.x(), rect.y(), rect.width(), rect.height());
    if (m_imageLayer->rect() == target)
        return;
    const QRectF before = m_imageLayer->boundingRect();
    m_imageLayer->setRect(target);
    invalidate(before.united(m_imageLayer->boundingRect()), QGraphicsScene::BackgroundLayer);
}

void PlanScene::setBackgroundImageScaleMode(int mode)
{
    ensureImageLayer();
    if (m_imageLayer->scaleMode() == mode)
        return;
    const QRectF before = m_imageLayer->boundingRect();
    m_imageLayer->setScaleMode(mode);
    invalidate(before.united(m_imageLayer->boundingRect()), QGraphicsScene::BackgroundLayer);
}

void PlanScene::drawLayers(QPainter* painter, const QRectF& rect)
{
    if (m_compositor)
        m_compositor->paint(painter, rect);
}

void PlanScene::drawGrid(QPainter* painter, const QRectF& rect)
{
    if (m_gridSpacing.x() == 0 && m_gridSpacing.y() == 0)
        return;
    // The scale of the view being painted: a scene shown in several views gets each one's grid.
    const double scale = std::abs(painter->worldTransform().m11());
    if (m_gridMode == LineGrid) {
        const GridLines grid = lineGrid(rect, scale);
        if (!grid.coarse.isEmpty()) {
            painter->setPen(cosmeticPen(grid.coarseColour));
            painter->drawLines(grid.coarse);
        }
        if (!grid.fine.isEmpty()) {
            painter->setPen(cosmeticPen(grid.fineColour));
            painter->drawLines(grid.fine);
        }
    } else if (m_gridMode == DotGrid) {
        const QVector<QPointF> dots = dotGrid(rect, scale);
        if (!dots.isEmpty()) {
            painter->setPen(cosmeticPen(m_gridColour));
            painter->drawPoints(dots.constData(), int(dots.size()));
        }
    }
}

void PlanScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    const QRectF scene = sceneRect();
    QPainterPath outside;
    outside.addRect(rect);
    QPainterPath inside;
    inside.addRect(scene);
    outside = outside.subtracted(inside);
    if (!outside.isEmpty()) {
        const QBrush brush = m_outsideBrush.style() != Qt::NoBrush
                                 ? m_outsideBrush
                                 : QGuiApplication::palette().brush(QPalette::Current, QPalette::Midlight);
        painter->fillPath(outside, brush);
    }
    const QRectF shown = rect.intersected(scene);
    if (!shown.isEmpty()) {
        painter->fillRect(shown, backgroundBrush());
        drawLayers(painter, shown);
    }
    drawUnderGrid(painter, rect);
    drawGrid(painter, rect);
    drawOverGrid(painter, rect);
}

void PlanScene::drawUnderGrid(QPainter*, const QRectF&) {}
void PlanScene::drawOverGrid(QPainter*, const QRectF&) {}

// ---- Selection appearance and cursor ------------------------------------------------------------

void PlanScene::setSelectionColour(const QColor& colour)
{
    QColor fill = colour;
    fill.setAlpha(70);
    setSelectionPenAndBrush(cosmeticPen(colour), QBrush(fill));
}

void PlanScene::setSelectionPenAndBrush(const QPen& pen, const QBrush& brush)
{
    m_bandItem->setPen(pen);
    m_bandItem->setBrush(brush);
    m_lassoItem->setPen(pen);
    m_lassoItem->setBrush(brush);
}

void PlanScene::setCursor(const QCursor& cursor)
{
    m_cursor = cursor;
    m_cursorSet = true;
    if (m_viewUnderMouse && !m_dragActive)
        m_viewUnderMouse->setCursor(m_cursor);
}

void PlanScene::unsetCursor()
{
    m_cursorSet = false;
    if (m_viewUnderMouse && !m_dragActive)
        m_viewUnderMouse->unsetCursor();
}

void PlanScene::setViewUnderMouse(QWidget* view)
{
    if (view == m_viewUnderMouse)
        return;
    if (m_viewUnderMouse && m_cursorSet)
        m_viewUnderMouse->unsetCursor();
    m_viewUnderMouse = view;
    if (m_viewUnderMouse && m_cursorSet)
        m_viewUnderMouse->setCursor(m_cursor);
}

double PlanScene::viewScale() const
{
    const QList<QGraphicsView*> shown = views();
    return shown.size() == 1 ? shown.first()->transform().m11() : 1.0;
}

bool PlanScene::hasVisibleView() const
{
    const QList<QGraphicsView*> shown = views();
    return std::any_of(shown.begin(), shown.end(), [](const QGraphicsView* view) { return view->isVisible(); });
}

// ---- Hooks with defaults ------------------------------------------------------------------------

QRectF PlanScene::fitRect() const
{
    return sceneRect();
}

QRectF PlanScene::selectionBoundingRect()
{
    if (m_selectionRectDirty) {
        m_selectionRect = QRectF();
        const QList<QGraphicsItem*> selected = selectedItems();
        for (const QGraphicsItem* item : selected)
            m_selectionRect = m_selectionRect.united(item->mapToScene(item->boundingRect()).boundingRect());
        m_selectionRectDirty = false;
    }
    return m_selectionRect;
}

void PlanScene::invalidateSelectionRect()
{
    m_selectionRectDirty = true;
}

bool PlanScene::autoScrollAllowed(const QPointF&)
{
    return true;
}

void PlanScene::resetInteraction()
{
    finishInteraction();
}

void PlanScene::modeChanged(int, int) {}
void PlanScene::mousePressed(QGraphicsSceneMouseEvent*, int) {}
void PlanScene::mouseMoved(QGraphicsSceneMouseEvent*) {}
void PlanScene::mouseReleased(QGraphicsSceneMouseEvent*) {}

bool PlanScene::contextMenuRequested(QGraphicsSceneContextMenuEvent*)
{
    return false;
}

void PlanScene::contextMenuUnhandled(QGraphicsSceneContextMenuEvent*) {}

void PlanScene::selectItemsInRect(const QPointF& start, const QPointF& end, Qt::KeyboardModifiers modifiers,
                                  SelectPhase)
{
    const QRectF band = QRectF(start, end).normalized();
    QList<QGraphicsItem*> found;
    if (band.width() > 0 && band.height() > 0)
        found = items(band, bandSelectsIntersectingItems ? Qt::IntersectsItemShape : Qt::ContainsItemBoundingRect,
                      Qt::AscendingOrder, QTransform());
    selectItems(found, modifiers);
}

void PlanScene::selectItemsInPolygon(const QPolygonF& polygon, Qt::KeyboardModifiers modifiers, SelectPhase)
{
    selectItems(items(polygon, Qt::ContainsItemShape, Qt::AscendingOrder, QTransform()), modifiers);
}

void PlanScene::selectItems(const QList<QGraphicsItem*>&, Qt::KeyboardModifiers) {}

bool PlanScene::nudgeSelection(const QPointF&)
{
    return false;
}

double PlanScene::nudgeDistance(Qt::KeyboardModifiers modifiers)
{
    return nudgeStep(modifiers).x();
}

QPointF PlanScene::nudgeStep(Qt::KeyboardModifiers modifiers)
{
    const double u = m_gridUnitScale;
    const bool modifierHeld = (modifiers & nudgeModifier) == nudgeModifier && nudgeModifier != Qt::NoModifier;
    if ((m_gridMode != NoGrid || nudgeByGridWithoutGrid) && modifierHeld == invertNudgeModifier)
        return QPointF(u * m_gridSpacing.x(), u * m_gridSpacing.y());
    return QPointF(u, u);
}

void PlanScene::deleteSelection(Qt::KeyboardModifiers) {}

bool PlanScene::beginCopy(Qt::KeyboardModifiers)
{
    return false;
}

QRectF PlanScene::computeDragBounds()
{
    return QRectF(0, 0, 0, 0);
}

bool PlanScene::dragItemsBy(QPointF&, Qt::KeyboardModifiers)
{
    return false;
}

QRectF PlanScene::dragLimits()
{
    return sceneRect();
}

bool PlanScene::applyMove(const QPointF&, int, bool)
{
    return false;
}

// ---- Snapping -----------------------------------------------------------------------------------

void PlanScene::snapEdges(const QRectF& moving, PlanEdges edges, const QRectF& target, const QPointF& base,
                          QPointF& result, double tolerance, bool& doneX, bool& doneY)
{
    const auto trySnap = [tolerance](double edge, std::initializer_list<double> targets, double baseValue,
                                     double& out) {
        for (const double t : targets) {
            if (std::abs(t - edge) <= tolerance) {
                out = t - edge + baseValue;
                return true;
            }
        }
        return false;
    };
    if (!doneX) {
        double x = result.x();
        bool matched = false;
        if (edges & PlanEdgeLeft)
            matched = trySnap(moving.left(), {target.left(), target.right()}, base.x(), x);
        if (!matched && (edges & PlanEdgeRight))
            matched = trySnap(moving.right(), {target.left(), target.right()}, base.x(), x);
        if (matched) {
            result.setX(x);
            doneX = true;
        }
    }
    if (!doneY) {
        double y = result.y();
        bool matched = false;
        if (edges & PlanEdgeTop)
            matched = trySnap(moving.top(), {target.top(), target.bottom()}, base.y(), y);
        if (!matched && (edges & PlanEdgeBottom))
            matched = trySnap(moving.bottom(), {target.top(), target.bottom()}, base.y(), y);
        if (matched) {
            result.setY(y);
            doneY = true;
        }
    }
}

double PlanScene::snapToItemEdges(const QRectF& moving, PlanEdges edges, const QRectF& target, QPointF& point,
                                  bool& doneX, bool& doneY) const
{
    const double tolerance = std::max(1.0, 5 / viewScale());
    const QPointF base = point;
    snapEdges(moving, edges, target, base, point, tolerance, doneX, doneY);
    return tolerance;
}

void PlanScene::snapToItems(const QRectF& moving, QPointF& delta, bool& doneX, bool& doneY,
                            const std::function<bool(QGraphicsItem*)>& filter) const
{
    const double t = std::max(1.0, 5 / viewScale());
    const QRectF area = moving.united(moving.translated(-delta)).adjusted(-t, -t, t, t);
    const QList<QGraphicsItem*> near = items(area, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder);
    const PlanEdges all = PlanEdgeTop | PlanEdgeLeft | PlanEdgeBottom | PlanEdgeRight;
    for (QGraphicsItem* item : near) {
        if (doneX && doneY)
            break;
        if (item == m_bandItem || item == m_lassoItem || (filter && !filter(item)))
            continue;
        const QPointF base = delta;
        snapEdges(moving, all, item->sceneBoundingRect(), base, delta, t, doneX, doneY);
    }
}

void PlanScene::snapToGrid(const QPointF& position, QPointF& delta, double step) const
{
    QPointF steps;
    if (step != 0)
        steps = QPointF(step, step);
    else if (m_snapUsesGridSpacing)
        steps = QPointF(m_gridSpacing) * m_gridUnitScale;
    else
        steps = QPointF(m_gridUnitScale, m_gridUnitScale);
    if (!(steps.x() > 0) || !(steps.y() > 0))
        return;
    const QPointF moved = position + delta;
    delta = QPointF(std::floor(moved.x() / steps.x() + 0.5) * steps.x() - position.x(),
                    std::floor(moved.y() / steps.y() + 0.5) * steps.y() - position.y());
    if (snapThreshold != 0) {
        const double scale = viewScale();
        if (scale * std::abs(delta.x()) > snapThreshold)
            delta.setX(0);
        if (scale * std::abs(delta.y()) > snapThreshold)
            delta.setY(0);
    }
}

// ---- Modes and gestures -------------------------------------------------------------------------

void PlanScene::changeMode(int mode)
{
    const int old = m_mode;
    m_mode = mode;
    modeChanged(old, mode);
}

void PlanScene::setMode(int mode)
{
    const auto free = [](int m) { return m == Idle || m >= CustomMode; };
    if (mode != m_mode && free(m_mode) && free(mode))
        changeMode(mode);
}

void PlanScene::forceMode(int mode)
{
    changeMode(mode);
}

bool PlanScene::cancelInteraction(bool notify)
{
    switch (m_mode) {
    case BandPending:
    case BandDrag:
        m_currentPos = m_pressPos;
        m_bandRect = QRectF();
        if (m_mode == BandDrag && notify)
            selectItemsInRect(m_pressPos, m_pressPos, m_storedModifiers, Cancel);
        takeItem(m_bandItem);
        break;
    case LassoPending:
    case LassoDrag:
        m_lassoPolygon.clear();
        if (m_mode == LassoDrag && notify)
            selectItemsInPolygon(QPolygonF(), m_storedModifiers, Cancel);
        takeItem(m_lassoItem);
        break;
    case ZoomBandPending:
    case ZoomBandDrag:
        takeItem(m_bandItem);
        break;
    default:
        return false;
    }
    changeMode(Idle);
    return true;
}

int PlanScene::bandDirection() const
{
    if (m_mode != BandDrag)
        return 0;
    const QPointF d = m_currentPos - m_pressPos;
    const int ix = int(std::abs(d.x()));
    const int iy = int(std::abs(d.y()));
    int base;
    if (d.x() >= 0 && d.y() >= 0)
        base = 2;
    else if (d.x() < 0 && d.y() >= 0)
        base = 4;
    else if (d.x() >= 0)
        base = 6;
    else
        base = 8;
    return iy < ix ? base - 1 : base;
}

bool PlanScene::nudge(int key, Qt::KeyboardModifiers modifiers)
{
    if (m_mode != Idle)
        return false;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    QPointF step;
    if (m_gridSpacing.x() == m_gridSpacing.y() && m_gridSubdivisions.x() == m_gridSubdivisions.y()) {
        const double d = nudgeDistance(modifiers);
        step = QPointF(d, d);
    } else {
        step = nudgeStep(modifiers);
    }
    QPointF offset;
    switch (key) {
    case Qt::Key_Left: offset = QPointF(-step.x(), 0); break;
    case Qt::Key_Up: offset = QPointF(0, -step.y()); break;
    case Qt::Key_Right: offset = QPointF(step.x(), 0); break;
    default: offset = QPointF(0, step.y()); break;
    }
    return nudgeSelection(offset);
}

bool PlanScene::duplicateSelection(const QPointF& offset, Qt::KeyboardModifiers modifiers)
{
    if (!beginCopy(modifiers))
        return false;
    changeMode(CopyDrag);
    applyMove(offset, m_dragSequence, true);
    changeMode(Idle);
    return true;
}

void PlanScene::beginItemDrag(QGraphicsSceneMouseEvent* event)
{
    changeMode(ItemDrag);
    m_dragButton = event->button();
    m_dragScreenPos = event->screenPos();
    m_pressPos = event->scenePos();
    m_lastDragPos = event->scenePos();
}

void PlanScene::takeItem(QGraphicsItem* item)
{
    if (item->scene() == this)
        removeItem(item);
}

void PlanScene::stopDragTimer()
{
    if (m_dragTimerId != 0) {
        killTimer(m_dragTimerId);
        m_dragTimerId = 0;
    }
}

void PlanScene::endItemDrag()
{
    stopDragTimer();
    m_dragActive = false;
    m_dragButton = Qt::NoButton;
    m_dragBounds = QRectF();
    m_lastDragPos = QPointF();
    m_axisLock = 0;
    changeMode(Idle);
}

void PlanScene::abortItemDrag()
{
    if (m_mode != ItemDrag && m_mode != CopyDrag)
        return;
    // The pending offset is dropped, so its timer must not apply it later.
    stopDragTimer();
    dragFinished();
    endItemDrag();
}

QRectF PlanScene::limitedToDrag(QPointF& offset, const QRectF& b) const
{
    const QRectF l = const_cast<PlanScene*>(this)->dragLimits();
    if (l.width() == 0 && l.height() == 0)
        return l;
    if (l.left() > b.left() + offset.x())
        offset.setX(l.left() - b.left());
    if (b.right() + offset.x() > l.right())
        offset.setX(l.right() - b.right());
    if (l.top() > b.top() + offset.y())
        offset.setY(l.top() - b.top());
    if (b.bottom() + offset.y() > l.bottom())
        offset.setY(l.bottom() - b.bottom());
    return l;
}

QPointF PlanScene::clampDragDelta(QPointF& delta) const
{
    const QPointF total = m_lastDragPos + delta - m_pressPos;
    QPointF limited = total;
    limitedToDrag(limited, m_dragBounds);
    delta -= total - limited;
    return limited;
}

QPointF PlanScene::clampOffset(QPointF& offset, const QRectF& rect) const
{
    const QPointF before = offset;
    limitedToDrag(offset, rect);
    return before - offset;
}

void PlanScene::commitDrag(bool final)
{
    stopDragTimer();
    QPointF offset = m_lastDragPos - m_pressPos;
    limitedToDrag(offset, m_dragBounds);
    if (m_mode == CopyDrag) {
        applyMove(offset, m_dragSequence, true);
        return;
    }
    if (offset.isNull())
        return;
    if (applyMove(offset, m_dragSequence, final)) {
        m_pressPos = m_lastDragPos;
        m_dragBounds.translate(offset);
    }
}

void PlanScene::finishInteraction()
{
    if (m_mode == ItemDrag || m_mode == CopyDrag) {
        const bool item = m_mode == ItemDrag;
        if (m_dragActive)
            commitDrag(true);
        dragFinished();
        // Ends the drag as its release would, so that a later release applies nothing again.
        if (item && m_dragActive)
            ++m_dragSequence;
        endItemDrag();
    }
    if (m_mode >= CustomMode)
        changeMode(Idle);
}

void PlanScene::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_dragTimerId && m_dragTimerId != 0) {
        commitDrag(false);
        return;
    }
    QObject::timerEvent(event);
}

// ---- Input --------------------------------------------------------------------------------------

int PlanScene::countClick(QGraphicsSceneMouseEvent* event)
{
    const qint64 now = Time::millisecsSinceBoot();
    const bool samePlace = event->button() == m_lastClickButton && manhattan(event->screenPos(), m_lastClickScreenPos) <= 2;
    if (!samePlace) {
        m_lastClickButton = event->button();
        m_lastClickScreenPos = event->screenPos();
        m_clickCount = 1;
    } else if (now - m_lastPressTime <= QApplication::doubleClickInterval()) {
        ++m_clickCount;
    } else {
        m_clickCount = 1;
    }
    m_lastPressTime = now;
    return m_clickCount;
}

void PlanScene::handlePress(QGraphicsSceneMouseEvent* event)
{
    const int clicks = countClick(event);
    const Qt::MouseButton button = event->button();
    if (m_mode == Idle || m_mode >= CustomMode) {
        mousePressed(event, clicks);
        if (m_mode == Idle && button == Qt::MiddleButton) {
            m_pressPos = event->scenePos();
            m_currentPos = m_pressPos;
            m_pressScreenPos = event->screenPos();
            m_bandRect = QRectF(m_pressPos, QSizeF(0, 0));
            m_bandItem->setRect(m_bandRect);
            addItem(m_bandItem);
            changeMode(ZoomBandPending);
        }
    }
    if (m_mode < CustomMode) {
        if ((event->buttons() & ~button) != Qt::NoButton)
            return;
        m_pressedButton = button;
        m_pressScreenPos = event->screenPos();
    }
    if (bandSelectionEnabled && !event->isAccepted() && m_mode == Idle && button == Qt::LeftButton) {
        m_pressPos = event->scenePos();
        if (progressiveSelection)
            m_storedModifiers = event->modifiers();
        m_currentPos = m_pressPos;
        m_bandRect = QRectF(m_pressPos, QSizeF(0, 0));
        m_bandItem->setRect(m_bandRect);
        addItem(m_bandItem);
        changeMode(BandPending);
    }
}

void PlanScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Mouse events reach items only when a subclass passes them on.
    event->ignore();
    handlePress(event);
}

void PlanScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
    if (Time::millisecsSinceBoot() - m_lastPressTime <= 50)
        return;
    handlePress(event);
}

void PlanScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_mode == BandPending || m_mode == LassoPending || m_mode == ZoomBandPending) {
        if (manhattan(event->screenPos(), m_pressScreenPos) >= QApplication::startDragDistance())
            changeMode(m_mode + 1);
    }
    switch (m_mode) {
    case BandDrag:
    case ZoomBandDrag:
        m_currentPos = event->scenePos();
        m_bandRect = QRectF(m_pressPos, m_currentPos).normalized();
        m_bandItem->setRect(m_bandRect);
        if (m_mode == BandDrag && progressiveSelection)
            selectItemsInRect(m_pressPos, m_currentPos, m_storedModifiers, Update);
        break;
    case LassoDrag:
        m_lassoPolygon.append(event->scenePos());
        m_lassoItem->setPolygon(m_lassoPolygon);
        if (progressiveSelection)
            selectItemsInPolygon(m_lassoPolygon, m_storedModifiers, Update);
        break;
    case ItemDrag:
    case CopyDrag:
        itemDragStep(event);
        break;
    default:
        mouseMoved(event);
        break;
    }
}

void PlanScene::itemDragStep(QGraphicsSceneMouseEvent* event)
{
    QPointF delta = event->scenePos() - m_lastDragPos;
    if (!m_dragActive) {
        if (manhattan(event->screenPos(), m_dragScreenPos) < QApplication::startDragDistance())
            return;
        if ((event->modifiers() & Qt::ControlModifier) && beginCopy(event->modifiers()))
            changeMode(CopyDrag);
        m_axisLock = 0;
        m_dragBounds = computeDragBounds();
        if (m_dragBounds.width() <= 0 || m_dragBounds.height() <= 0)
            return;
        m_dragActive = true;
    }
    if ((event->modifiers() & axisLockModifier) == axisLockModifier && axisLockModifier != Qt::NoModifier) {
        if (m_axisLock == 0)
            m_axisLock = std::abs(delta.x()) >= std::abs(delta.y()) ? 1 : 2;
        if (m_axisLock == 1)
            delta.setY(0);
        else
            delta.setX(0);
    } else {
        m_axisLock = 0;
    }
    const bool moved = dragItemsBy(delta, event->modifiers());
    if (moved && m_mode == ItemDrag && m_dragTimerId == 0 && dragCommitInterval != 0)
        m_dragTimerId = startTimer(dragCommitInterval, Qt::CoarseTimer);
    m_lastDragPos += delta;
}

void PlanScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
    const Qt::MouseButton button = event->button();
    if (isBuiltInMode(m_mode)) {
        if (button != m_pressedButton)
            return;
        m_pressedButton = Qt::NoButton;
    }
    switch (m_mode) {
    case BandPending:
    case LassoPending:
    case ZoomBandPending:
        cancelInteraction(false);
        mouseReleased(event);
        break;
    case BandDrag: {
        if (button != Qt::LeftButton)
            return;
        const Qt::KeyboardModifiers modifiers = progressiveSelection ? m_storedModifiers : event->modifiers();
        selectItemsInRect(m_pressPos, m_currentPos, modifiers, Finish);
        takeItem(m_bandItem);
        m_storedModifiers = Qt::NoModifier;
        changeMode(Idle);
        break;
    }
    case LassoDrag: {
        if (button != Qt::LeftButton)
            return;
        const Qt::KeyboardModifiers modifiers = progressiveSelection ? m_storedModifiers : event->modifiers();
        selectItemsInPolygon(m_lassoPolygon, modifiers, Finish);
        takeItem(m_lassoItem);
        m_lassoPolygon.clear();
        m_storedModifiers = Qt::NoModifier;
        changeMode(Idle);
        break;
    }
    case ZoomBandDrag: {
        if (button != Qt::MiddleButton)
            return;
        if (auto* view = qobject_cast<PlanView*>(m_viewUnderMouse.data());
            view && m_bandRect.width() > 0 && m_bandRect.height() > 0)
            view->zoomToRect(m_bandRect);
        takeItem(m_bandItem);
        changeMode(Idle);
        break;
    }
    case ItemDrag:
    case CopyDrag:
        if (m_dragActive && button == m_dragButton) {
            const bool item = m_mode == ItemDrag;
            commitDrag(true);
            dragFinished();
            if (item)
                ++m_dragSequence;
            endItemDrag();
        } else {
            endItemDrag();
            mouseReleased(event);
        }
        break;
    default:
        mouseReleased(event);
        break;
    }
}

void PlanScene::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_D && (modifiers & Qt::ControlModifier)) {
        if (duplicateSelection(QPointF(5, 5), modifiers)) {
            event->accept();
            return;
        }
    } else if (key == Qt::Key_Escape) {
        cancelInteraction(true);
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        deleteSelection(modifiers);
        cancelInteraction(true);
        event->accept();
        return;
    } else if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        if (nudge(key, modifiers)) {
            event->accept();
            return;
        }
    }
    QGraphicsScene::keyPressEvent(event);
}

void PlanScene::keyReleaseEvent(QKeyEvent* event)
{
    if (m_axisLock != 0 && (event->modifiers() & axisLockModifier) != axisLockModifier)
        m_axisLock = 0;
}

void PlanScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (isBuiltInMode(m_mode))
        return;
    if (contextMenuRequested(event))
        return;
    event->ignore();
    QGraphicsScene::contextMenuEvent(event);
    if (!event->isAccepted())
        contextMenuUnhandled(event);
}

bool PlanScene::event(QEvent* event)
{
    if (event->type() == GraphicsSceneEnterEvent::type()) {
        auto* enter = static_cast<GraphicsSceneEnterEvent*>(event);
        m_mouseInView = true;
        setViewUnderMouse(enter->view());
        return true;
    }
    if (event->type() == GraphicsSceneLeaveEvent::type()) {
        m_mouseInView = false;
        if (m_viewUnderMouse) {
            if (m_cursorSet)
                m_viewUnderMouse->unsetCursor();
            m_viewUnderMouse = nullptr;
        }
        return true;
    }
    switch (event->type()) {
    case QEvent::WindowActivate:
        windowActivated();
        event->accept();
        return true;
    case QEvent::WindowDeactivate:
        event->accept();
        return true;
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            (m_mode == BandPending || m_mode == BandDrag || m_mode == LassoPending || m_mode == LassoDrag ||
             m_mode == ZoomBandPending || m_mode == ZoomBandDrag)) {
            cancelInteraction(true);
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QGraphicsScene::event(event);
}
