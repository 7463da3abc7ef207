#include "widgets/PlanTransformControls.h"

#include "widgets/AppWidgetsResources.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsItem>

#include <cmath>

namespace {

constexpr int HandleSize = 6;
// Distance of the distribute and flip buttons from the band around the selection.
constexpr double ButtonOffset = 30;
constexpr double AlignGap = 6;

const char* const IconNames[PlanTransformControls::ControlCount] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "transform_layout_V.svg", "transform_layout_H.svg", "transform_reflect_V.svg", "transform_reflect_H.svg",
    "transform_align_left.svg", "transform_align_midV.svg", "transform_align_right.svg", "transform_align_top.svg",
    "transform_align_midH.svg", "transform_align_bottom.svg", "transform_rotate_base.svg", "transform_rotate_handle.svg",
};

struct Text {
    const char* source;
    const char* comment;
};

const Text Tooltips[PlanTransformControls::ControlCount] = {
    {}, {}, {}, {}, {}, {}, {}, {},
    QT_TRANSLATE_NOOP3("QObject", "Distribute the selected fixtures vertically", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Distribute the selected fixtures horizontally", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Flip the selected fixtures vertically", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Flip the selected fixtures horizontally", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Align the selected fixtures to the left edge", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Align the selected fixtures vertically", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Align the selected fixtures to the right edge", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Align the selected fixtures to the top edge", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Align the selected fixtures horizontally", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Align the selected fixtures to the bottom edge", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Move the centre of rotation", "Transform control tooltips"),
    QT_TRANSLATE_NOOP3("QObject", "Rotate the selected fixtures", "Transform control tooltips"),
};

// Rounded half away from zero.
double roundAway(double value)
{
    return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

// The direction of the item's local x axis in the scene, in whole degrees.
double itemRotation(const QGraphicsItem* item)
{
    const QPointF origin = item->mapToScene(QPointF(0, 0));
    const QPointF unit = item->mapToScene(QPointF(1, 0));
    return roundAway(std::atan2(unit.y() - origin.y(), unit.x() - origin.x()) * 180.0 / M_PI);
}

QPointF singlePrecision(const QPointF& point)
{
    return QPointF(double(float(point.x())), double(float(point.y())));
}

QRectF square(double left, double top, double size)
{
    return QRectF(left, top, size, size);
}

} // namespace

PlanTransformControls::PlanTransformControls()
{
    initialiseAppWidgetsResources();
    m_icons.resize(ControlCount);
    for (int i = 0; i < ControlCount; ++i)
        if (IconNames[i])
            m_icons[std::size_t(i)] = QIcon(QStringLiteral("vlmr:/icons/") + QLatin1String(IconNames[i]))
                                          .pixmap(QSize(int(m_size), int(m_size)), QIcon::Normal, QIcon::Off);
}

QString PlanTransformControls::tooltip(int control)
{
    if (control < 0 || control >= ControlCount || !Tooltips[control].source)
        return QString();
    return QCoreApplication::translate("QObject", Tooltips[control].source, Tooltips[control].comment);
}

void PlanTransformControls::setSelection(const QList<QGraphicsItem*>& items)
{
    m_selection = items;
    m_rotationBlocked = items.size() >= 2 && selectionKind == 0;
    update();
}

void PlanTransformControls::update()
{
    if (m_shown && m_enabled)
        recompute();
    else
        m_stale = true;
}

void PlanTransformControls::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_shown && m_enabled && m_stale)
        recompute();
}

void PlanTransformControls::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_shown && m_enabled && m_stale)
        recompute();
}

void PlanTransformControls::resetCentre()
{
    if (!centrePlaced)
        m_centre = singlePrecision(m_bounds.center());
}

void PlanTransformControls::endDrag()
{
    rotating = false;
    busy = false;
}

void PlanTransformControls::recompute()
{
    m_stale = false;
    m_bounds = QRectF();
    m_sameX = m_sameY = selectionKind == 1;
    QPointF reference;
    double angle = 0;
    bool mixed = false;
    for (const QGraphicsItem* item : std::as_const(m_selection)) {
        const QRectF box = item->sceneTransform().map(item->shape()).boundingRect();
        if (m_bounds.width() == 0 && m_bounds.height() == 0) {
            m_bounds = box;
            reference = box.center();
            angle = itemRotation(item);
            continue;
        }
        m_bounds = m_bounds.united(box);
        if (box.center().x() != reference.x())
            m_sameX = false;
        if (box.center().y() != reference.y())
            m_sameY = false;
        if (!mixed && itemRotation(item) != angle)
            mixed = true;
    }
    if (!centrePlaced)
        m_centre = singlePrecision(m_bounds.center());
    m_angle = mixed || m_selection.isEmpty() ? 0 : angle;
}

bool PlanTransformControls::rotationControlsApply() const
{
    return (controlKinds & RotationControls) && !busy && !m_rotationBlocked;
}

PlanTransformControls::ControlRects PlanTransformControls::controlRects(const QRectF& box) const
{
    ControlRects rects;
    const double s = m_size;
    const double x = box.x();
    const double y = box.y();
    const double w = box.width();
    const double h = box.height();

    if (controlKinds & ResizeHandles) {
        const QPointF points[8] = {{x, y},         {x + w / 2, y},     {x + w, y}, {x + w, y + h / 2},
                                   {x + w, y + h}, {x + w / 2, y + h}, {x, y + h}, {x, y + h / 2}};
        for (int i = 0; i < 8; ++i) {
            ControlRect& r = rects[std::size_t(i)];
            r.rect = QRectF(points[i].x() - HandleSize / 2.0, points[i].y() - HandleSize / 2.0, HandleSize, HandleSize);
            if (m_sameY)
                r.visible = (i == RightHandle || i == LeftHandle) && !m_sameX;
            else
                r.visible = i == TopHandle || i == BottomHandle || !m_sameX;
        }
    }
    if (busy)
        return rects;

    // The band around the selection, at least three buttons wide and high.
    QRectF band = box;
    if (band.width() < 3 * s)
        band.adjust(-(3 * s - band.width()) / 2, 0, (3 * s - band.width()) / 2, 0);
    if (band.height() < 3 * s)
        band.adjust(0, -(3 * s - band.height()) / 2, 0, (3 * s - band.height()) / 2);
    const QPointF mid = box.center();
    const bool distribute = controlKinds & DistributeButtons;
    const bool flip = controlKinds & FlipButtons;
    const double shift = s / 2 + 2;

    if (distribute) {
        ControlRect& vertical = rects[DistributeVertically];
        vertical.rect = square(band.left() - ButtonOffset, mid.y() - s / 2, s);
        vertical.visible = !m_sameY;
        if (flip && !m_sameY)
            vertical.rect.translate(0, shift);
        ControlRect& horizontal = rects[DistributeHorizontally];
        horizontal.rect = square(mid.x() - s / 2, band.top() - ButtonOffset, s);
        horizontal.visible = !m_sameX;
        if (flip && !m_sameX)
            horizontal.rect.translate(-shift, 0);
    }
    if (flip) {
        ControlRect& vertical = rects[FlipVertically];
        vertical.rect = square(band.left() - ButtonOffset, mid.y() - s / 2, s);
        if (distribute && !m_sameY)
            vertical.rect.translate(0, -shift);
        vertical.visible = true;
        ControlRect& horizontal = rects[FlipHorizontally];
        horizontal.rect = square(mid.x() - s / 2, band.top() - ButtonOffset, s);
        if (distribute && !m_sameX)
            horizontal.rect.translate(shift, 0);
        horizontal.visible = true;
    }
    if (controlKinds & AlignButtons) {
        const double below = band.bottom() + AlignGap;
        rects[AlignLeft] = {square(band.left(), below, s), !m_sameX};
        rects[AlignCentresVertically] = {square(mid.x() - s / 2, below, s), !m_sameX};
        rects[AlignRight] = {square(band.right() - s, below, s), !m_sameX};
        const double right = band.right() + AlignGap;
        rects[AlignTop] = {square(right, band.top(), s), !m_sameY};
        rects[AlignCentresHorizontally] = {square(right, mid.y() - s / 2, s), !m_sameY};
        rects[AlignBottom] = {square(right, band.bottom() - s, s), !m_sameY};
    }
    return rects;
}

QPolygonF PlanTransformControls::rotationHandlePolygon(const QTransform& sceneToView) const
{
    const double s = m_size;
    const QPointF c = sceneToView.map(m_centre);
    QTransform frame;
    frame.translate(c.x(), c.y());
    frame.rotate(m_angle);
    return frame.map(QPolygonF(QRectF(-s / 2, -3 * s / 2 + 2, s, s)));
}

int PlanTransformControls::hitTest(const QPointF& position, const QTransform& sceneToView)
{
    m_hovered = NoControl;
    if (!m_shown || !m_enabled)
        return m_hovered;
    if (rotationControlsApply()) {
        const double s = m_size;
        const QPointF c = sceneToView.map(m_centre);
        if (QRectF(c.x() - s / 2, c.y() - s / 2, s, s).contains(position)) {
            m_hovered = CentreOfRotation;
            return m_hovered;
        }
        if (rotationHandlePolygon(sceneToView).containsPoint(position, Qt::OddEvenFill)) {
            m_hovered = RotationHandle;
            return m_hovered;
        }
    }
    const ControlRects rects = controlRects(sceneToView.mapRect(m_bounds));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].visible && rects[i].rect.contains(position)) {
            m_hovered = int(i);
            break;
        }
    }
    return m_hovered;
}

Qt::CursorShape PlanTransformControls::cursorShape() const
{
    switch (m_hovered) {
    case TopLeftHandle:
    case BottomRightHandle:
        return Qt::SizeFDiagCursor;
    case TopHandle:
    case BottomHandle:
        return Qt::SizeVerCursor;
    case TopRightHandle:
    case BottomLeftHandle:
        return Qt::SizeBDiagCursor;
    case RightHandle:
    case LeftHandle:
        return Qt::SizeHorCursor;
    case CentreOfRotation:
        return Qt::SizeAllCursor;
    case RotationHandle:
        return Qt::OpenHandCursor;
    case NoControl:
        return Qt::ArrowCursor;
    default:
        return Qt::PointingHandCursor;
    }
}

QString PlanTransformControls::hoveredTooltip() const
{
    return tooltip(m_hovered);
}

void PlanTransformControls::paint(QPainter* painter, const QPalette& palette, const QTransform& sceneToView) const
{
    if (!m_shown || !m_enabled)
        return;
    const double s = m_size;
    painter->save();
    if (rotating) {
        const QPointF c = sceneToView.map(m_centre);
        const QRectF label(m_angle < 180 ? c.x() - s / 2 - 35 : c.x() + s / 2, c.y() + s / 2, 35, 18);
        painter->setPen(QPen(QColor(192, 192, 192), 1));
        painter->setBrush(QColor(242, 242, 242));
        painter->drawRoundedRect(label, 2, 2);
        painter->setPen(Qt::black);
        painter->drawText(label, Qt::AlignCenter, QString::number(roundAway(m_angle), 'g', 6) + QChar(0x00B0));
        painter->restore();
        return;
    }

    const QRectF box = sceneToView.mapRect(m_bounds);
    QPen solid(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(solid);
    painter->drawRect(box);
    QPen dashed(palette.color(QPalette::Mid), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(dashed);
    painter->drawRect(box);

    const ControlRects rects = controlRects(box);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].visible)
            continue;
        const QPixmap& icon = m_icons[i];
        if (!IconNames[i]) {
            painter->setPen(QPen(Qt::black, 1));
            painter->setBrush(Qt::white);
            painter->drawRect(rects[i].rect);
        } else {
            painter->drawPixmap(rects[i].rect.topLeft(), icon);
        }
    }

    if (rotationControlsApply()) {
        const QPoint c = sceneToView.map(m_centre).toPoint();
        painter->drawPixmap(QPointF(c.x() - s / 2 - 1, c.y() - s / 2 - 1), m_icons[CentreOfRotation]);
        painter->translate(c);
        painter->rotate(m_angle);
        painter->drawPixmap(QPointF(-s / 2 - 1, -3 * s / 2 + 1), m_icons[RotationHandle]);
    }
    painter->restore();
}
