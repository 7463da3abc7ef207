#include "nimbet_widgets/colour/ColourPaletteEditorWidget.h"

#include "nimbet_widgets/colour/ColourButton.h"
#include "nimbet_widgets/colour/ColourPalette.h"
#include "painting/DpiScaled.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolTip>

#include <cmath>

ColourPaletteEditorWidget::ColourPaletteEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    RGBData::registerMetaTypes();
    m_horizontalSpacing = std::max(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), 0);
    m_verticalSpacing = std::max(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing), 0);
    m_cellWidth = dpiScaled(30.0) + m_horizontalSpacing;
    m_cellHeight = dpiScaled(30.0) + m_verticalSpacing;
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ColourPaletteEditorWidget::setPalette(ColourPalette* palette)
{
    if (palette == m_palette.data())
        return;
    if (m_palette)
        disconnect(m_palette.data(), nullptr, this, nullptr);
    m_palette = palette;
    if (palette)
        connect(palette, &ColourPalette::changed, this, &ColourPaletteEditorWidget::onPaletteChanged);
    m_hoveredIndex = m_pressedIndex = m_dragFromIndex = m_dragToIndex = -1;
    m_hoverOnRemove = false;
    updateGeometry();
    update();
}

void ColourPaletteEditorWidget::onPaletteChanged()
{
    if (m_palette && m_hoveredIndex >= m_palette->count()) {
        m_hoveredIndex = -1;
        m_hoverOnRemove = false;
        updateCursor();
    }
    // A drag or press on a swatch that is gone ends with it.
    if (m_palette && (m_dragFromIndex >= m_palette->count() || m_pressedIndex >= m_palette->count())) {
        m_dragFromIndex = m_dragToIndex = m_pressedIndex = -1;
        updateCursor();
    }
    updateGeometry();
    update();
}

void ColourPaletteEditorWidget::setEditMode(bool on)
{
    if (on == m_editMode)
        return;
    m_editMode = on;
    updateCursor();
    update();
}

int ColourPaletteEditorWidget::swatchSide() const
{
    return int(dpiScaled(30.0));
}

int ColourPaletteEditorWidget::columnCount() const
{
    return std::max(1, int(double(width() - m_horizontalSpacing) / m_cellWidth));
}

int ColourPaletteEditorWidget::heightForWidth(int w) const
{
    if (!m_palette || m_palette->count() == 0)
        return 0;
    const int columns = std::max(1, int(double(w - m_horizontalSpacing) / m_cellWidth));
    const int rows = (m_palette->count() + columns - 1) / columns;
    return int(rows * m_cellHeight + m_verticalSpacing);
}

QSize ColourPaletteEditorWidget::sizeHint() const
{
    const int w = int(m_horizontalSpacing + 6 * m_cellWidth);
    return QSize(w, heightForWidth(w));
}

QRect ColourPaletteEditorWidget::cellRect(int index) const
{
    const int columns = columnCount();
    const int column = index % columns, row = index / columns;
    const int s = swatchSide();
    return QRect(int(m_horizontalSpacing + m_cellWidth * column), int(m_verticalSpacing + m_cellHeight * row), s, s);
}

int ColourPaletteEditorWidget::indexAt(const QPoint& point, bool clamp) const
{
    if (!m_palette || m_palette->count() == 0)
        return -1;
    const int s = swatchSide();
    const int columns = columnCount();
    const double x = point.x() - m_horizontalSpacing;
    const double y = point.y() - m_verticalSpacing;
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / m_cellWidth);
    if (column >= columns || x >= column * m_cellWidth + s)
        return -1;
    const int row = int(y / m_cellHeight);
    if (y >= row * m_cellHeight + s)
        return -1;
    const int index = column + columns * row;
    if (index < m_palette->count())
        return index;
    return clamp ? m_palette->count() - 1 : -1;
}

int ColourPaletteEditorWidget::removeButtonAt(const QPoint& point) const
{
    if (!m_palette || m_palette->count() == 0)
        return -1;
    const int hit = dpiScaled(12);
    const int columns = columnCount();
    const double x = point.x() - m_horizontalSpacing - dpiScaled(18);
    const double y = point.y() - m_verticalSpacing;
    if (x < 0 || y < 0)
        return -1;
    const int column = int(x / m_cellWidth);
    if (column >= columns || x >= column * m_cellWidth + hit)
        return -1;
    const int row = int(y / m_cellHeight);
    if (y >= row * m_cellHeight + hit)
        return -1;
    const int index = column + columns * row;
    return index < m_palette->count() ? index : -1;
}

void ColourPaletteEditorWidget::updateCursor()
{
    if (m_dragFromIndex != -1)
        setCursor(Qt::ClosedHandCursor);
    else if (m_editMode && m_hoveredIndex != -1 && !m_hoverOnRemove)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void ColourPaletteEditorWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_palette || m_hoveredIndex == -1)
        return;
    if (m_hoverOnRemove) {
        m_palette->removeColourAt(m_hoveredIndex);
    } else if (m_editMode) {
        m_dragFromIndex = m_dragToIndex = m_hoveredIndex;
        updateCursor();
    } else {
        m_pressedIndex = m_hoveredIndex;
    }
    update();
}

void ColourPaletteEditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragFromIndex == -1) {
        const int badge = m_editMode ? removeButtonAt(point) : -1;
        if (badge != -1) {
            m_hoveredIndex = badge;
            m_hoverOnRemove = true;
        } else {
            const int hovered = indexAt(point, false);
            if (hovered == m_hoveredIndex && !m_hoverOnRemove)
                return;
            m_hoveredIndex = hovered;
            m_hoverOnRemove = false;
        }
        updateCursor();
        update();
        return;
    }
    const int target = indexAt(point, true);
    if (target != -1 && target != m_dragToIndex) {
        m_dragToIndex = target;
        update();
    }
}

void ColourPaletteEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragFromIndex != -1) {
        if (m_palette && m_dragToIndex != -1)
            m_palette->moveColour(m_dragFromIndex, m_dragToIndex);
        m_dragFromIndex = m_dragToIndex = -1;
        updateCursor();
        update();
    }
    if (m_pressedIndex != -1) {
        const RGBData colour = m_palette ? m_palette->colourAt(m_pressedIndex) : RGBData();
        m_pressedIndex = -1;
        update();
        emit colourSelected(colour);
    }
}

void ColourPaletteEditorWidget::paintSwatch(QPainter& painter, QStyleOptionButton& option, const RGBData& colour,
                                            bool badge)
{
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    const int inset = dpiScaled(4);
    const QRect patch = option.rect.adjusted(inset, inset, -inset, -inset);
    const QColor fill = colour.toColor();
    if (fill.isValid()) {
        if (colour.alpha != 255)
            painter.fillRect(patch, m_checker);
        painter.fillRect(patch, fill);
    }
    if (!badge)
        return;
    const int b = dpiScaled(12);
    const int c = dpiScaled(3);
    const QRect circle(option.rect.right() - b, option.rect.top(), b, b);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(circle);
    QPen cross(Qt::white, 2);
    cross.setCapStyle(Qt::SquareCap);
    cross.setJoinStyle(Qt::BevelJoin);
    painter.setPen(cross);
    const int left = circle.left(), top = circle.top();
    painter.drawLine(left + c, top + c, left + 3 * c, top + 3 * c);
    painter.drawLine(left + 3 * c, top + c, left + c, top + 3 * c);
    painter.restore();
}

void ColourPaletteEditorWidget::paintEvent(QPaintEvent*)
{
    if (!m_palette)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionButton option;
    option.initFrom(this);
    const int count = m_palette->count();
    const int from = m_dragFromIndex, to = m_dragToIndex;
    const bool dragging = from != -1 && to != -1;
    bool tipShown = false;
    for (int i = 0; i < count; ++i) {
        if (i == from && dragging)
            continue;
        int shift = 0;
        if (dragging) {
            if (to <= i && i < from)
                shift = 1;
            else if (from < i && i <= to)
                shift = -1;
        }
        option.rect = cellRect(i + shift);
        option.state = QStyle::State_Enabled;
        const bool hovered = i == m_hoveredIndex && !m_hoverOnRemove;
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        option.state |= i == m_pressedIndex ? QStyle::State_Sunken : QStyle::State_Raised;
        if (i != m_pressedIndex && i == m_hoveredIndex) {
            setToolTip(ColourButton::colourToolTip("ColourPaletteEditorWidget", m_palette->colourAt(i)));
            tipShown = true;
        }
        paintSwatch(painter, option, m_palette->colourAt(i), m_editMode);
    }
    if (!tipShown && m_hoveredIndex == -1 && !toolTip().isEmpty()) {
        setToolTip(QString());
        QToolTip::hideText();
    }
    if (dragging) {
        const int grow = dpiScaled(2);
        option.rect = cellRect(to).adjusted(-grow, -grow, grow, grow);
        option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
        paintSwatch(painter, option, m_palette->colourAt(from), false);
    }
}
