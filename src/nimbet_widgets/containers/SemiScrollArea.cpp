#include "nimbet_widgets/containers/SemiScrollArea.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>

SemiScrollArea::SemiScrollArea(Qt::Orientation orientation, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_orientation(orientation)
{
    setOrientation(orientation);
}

QScrollBar* SemiScrollArea::axisBar() const
{
    return m_orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

void SemiScrollArea::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    const bool vertical = orientation == Qt::Vertical;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    updateScrollRange();
    moveWidget();
}

void SemiScrollArea::setWidget(QWidget* widget)
{
    if (widget == m_widget)
        return;
    delete m_widget;
    m_widget = widget;
    if (!widget)
        return;
    widget->setParent(viewport());
    widget->move(0, 0);
    widget->installEventFilter(this);
    widget->show();
    layoutWidget();
}

void SemiScrollArea::setFillViewport(bool fill)
{
    m_fillViewport = fill;
    layoutWidget();
}

QSize SemiScrollArea::minimumSizeHint() const
{
    const int base = style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                     + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (!m_widget)
        return QSize(base + 50, 100);
    if (m_orientation == Qt::Vertical)
        return QSize(base + m_widget->minimumSizeHint().width(), 100);
    return QSize(100, base + m_widget->minimumSizeHint().height());
}

QSize SemiScrollArea::sizeHint() const
{
    return minimumSizeHint();
}

void SemiScrollArea::layoutWidget()
{
    if (!m_widget)
        return;
    const QSize view = viewport()->size();
    const QSize s = QLayout::closestAcceptableSize(m_widget, view);
    if (m_orientation == Qt::Vertical)
        m_widget->resize(view.width(), std::max(s.height(), m_fillViewport ? view.height() : 0));
    else
        m_widget->resize(std::max(s.width(), m_fillViewport ? view.width() : 0), view.height());
    updateScrollRange();
}

void SemiScrollArea::updateScrollRange()
{
    QScrollBar* bar = axisBar();
    const bool vertical = m_orientation == Qt::Vertical;
    const int ve = vertical ? viewport()->height() : viewport()->width();
    const int we = m_widget ? (vertical ? m_widget->height() : m_widget->width()) : 0;
    const int v = bar->value();
    m_overscrolled = ve + v > we;
    bar->setRange(0, std::max(we - ve, v));
    bar->setSingleStep(ve / 10);
    bar->setPageStep(ve);
    moveWidget();
}

void SemiScrollArea::moveWidget()
{
    if (!m_widget)
        return;
    const int offset = -std::max(axisBar()->value(), 0);
    if (m_orientation == Qt::Vertical)
        m_widget->move(0, offset);
    else
        m_widget->move(offset, 0);
}

void SemiScrollArea::ensureVisible(int position, int margin)
{
    QScrollBar* bar = axisBar();
    const int v = bar->value();
    const int ve = m_orientation == Qt::Vertical ? viewport()->height() : viewport()->width();
    if (position - margin < v)
        bar->setValue(std::max(position - margin, 0));
    else if (v + ve - margin >= position)
        return;
    else
        bar->setValue(std::min(bar->maximum(), position + margin - ve));
}

void SemiScrollArea::ensureWidgetVisible(QWidget* child, int margin)
{
    if (!m_widget || !child || !m_widget->isAncestorOf(child))
        return;
    const QPoint p = child->mapTo(m_widget, QPoint(0, 0));
    const bool vertical = m_orientation == Qt::Vertical;
    const int e = vertical ? child->height() : child->width();
    ensureVisible((vertical ? p.y() : p.x()) + e / 2, e + margin);
}

void SemiScrollArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutWidget();
}

bool SemiScrollArea::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layoutWidget();
        updateGeometry();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SemiScrollArea::scrollContentsBy(int, int)
{
    moveWidget();
    if (m_overscrolled)
        updateScrollRange();
}

bool SemiScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Resize) {
        updateScrollRange();
        moveWidget();
    }
    return false;
}
