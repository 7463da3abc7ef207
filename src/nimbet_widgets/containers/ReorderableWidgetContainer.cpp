#include "nimbet_widgets/containers/ReorderableWidgetContainer.h"

#include <QtCore/QMimeData>
#include <QtGui/QtEvents>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpacerItem>

#include <algorithm>

ReorderableWidgetContainer::ReorderableWidgetContainer(QWidget* parent)
    : QScrollArea(parent)
    , m_innerWidget(new QWidget(this))
    , m_layout(new QBoxLayout(QBoxLayout::TopToBottom, m_innerWidget))
{
    setBackgroundRole(QPalette::Base);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    rebuildTrailingSpacer();
    setWidget(m_innerWidget);
    setWidgetResizable(true);
}

ReorderableWidgetContainer::~ReorderableWidgetContainer()
{
    m_destroying = true;
    // The items outlive this part of the container (the base classes delete them): they must
    // not reach back into it.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* item = dynamic_cast<ReorderableWidget*>(child); item && item->m_container == this)
            item->m_container = nullptr;
    // A placeholder out of the layout (a drag cut short) is still ours.
    if (m_placeholder && m_layout->indexOf(m_placeholder) < 0)
        delete m_placeholder;
}

void ReorderableWidgetContainer::rebuildTrailingSpacer()
{
    if (m_trailingSpacer) {
        m_layout->removeItem(m_trailingSpacer);
        delete m_trailingSpacer;
    }
    const int extent = m_layout->spacing() + 10;
    m_trailingSpacer = m_orientation == Qt::Vertical
                           ? new QSpacerItem(0, extent, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed)
                           : new QSpacerItem(extent, 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    m_layout->insertItem(m_layout->count() - 1, m_trailingSpacer);
}

void ReorderableWidgetContainer::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    m_layout->setDirection(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    rebuildTrailingSpacer();
}

int ReorderableWidgetContainer::count() const { return m_layout->count() - 2; }

int ReorderableWidgetContainer::itemLimit() const { return std::max(count(), 0); }

void ReorderableWidgetContainer::addWidget(QWidget* widget) { insertWidget(widget, count()); }

void ReorderableWidgetContainer::insertWidget(QWidget* widget, int position)
{
    if (!widget)
        return;
    m_layout->insertWidget(std::clamp(position, 0, itemLimit()), widget);
    widget->installEventFilter(this);
}

int ReorderableWidgetContainer::indexOf(const QWidget* widget) const
{
    if (!widget || m_destroying)
        return -1;
    return m_layout->indexOf(widget);
}

QWidget* ReorderableWidgetContainer::widgetAt(int position) const
{
    QLayoutItem* item = position >= 0 ? m_layout->itemAt(position) : nullptr;
    return item ? item->widget() : nullptr;
}

void ReorderableWidgetContainer::clear()
{
    for (int i = m_layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = m_layout->itemAt(i);
        if (QWidget* widget = item->widget()) {
            delete m_layout->takeAt(i);
            widget->deleteLater();
        }
    }
}

bool ReorderableWidgetContainer::canAcceptFormat(const QString&) const { return false; }

bool ReorderableWidgetContainer::acceptsAnyFormat(const QStringList& formats) const
{
    if (!acceptDrops())
        return false;
    return std::any_of(formats.begin(), formats.end(), [this](const QString& format) { return canAcceptFormat(format); });
}

bool ReorderableWidgetContainer::canAcceptMimeData(const QMimeData* data) const
{
    return data && acceptsAnyFormat(data->formats());
}

QWidget* ReorderableWidgetContainer::createWidget(const QMimeData*) { return nullptr; }

int ReorderableWidgetContainer::dropIndexAt(const QPoint& point) const
{
    const int entries = m_layout->count();
    if (entries < 2)
        return 0;
    const bool vertical = m_orientation == Qt::Vertical;
    int c = vertical ? point.y() : point.x();
    int k = 0;
    for (int i = 0; i < entries - 1; ++i) {
        QLayoutItem* item = m_layout->itemAt(i);
        const QRect geometry = item->geometry();
        if (item->spacerItem()) {
            // Comparing with the midpoints the items would have without the gap keeps the
            // threshold still while the gap moves.
            c += vertical ? geometry.height() : geometry.width();
            continue;
        }
        const int start = vertical ? geometry.top() : geometry.left();
        const int end = vertical ? geometry.top() + geometry.height() : geometry.left() + geometry.width();
        if (c < (start + end) / 2)
            return k;
        ++k;
    }
    return k;
}

void ReorderableWidgetContainer::moveSpacer(QSpacerItem* spacer, int position)
{
    m_layout->removeItem(spacer);
    m_layout->insertItem(std::clamp(position, 0, m_layout->count() - 1), spacer);
}

bool ReorderableWidgetContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (qobject_cast<QScrollBar*>(watched) || !watched->isWidgetType())
        return QScrollArea::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    auto* item = dynamic_cast<ReorderableWidget*>(widget);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressPosition = mouse->position().toPoint();
        if (item) {
            m_pressedIndex = indexOf(item);
            item->setCursor(Qt::ClosedHandCursor);
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (m_pressedIndex == -1)
            break;
        if (!item)
            return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        if (!m_dragging && (position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return true;
        const QPoint p = item->mapToParent(position - m_pressPosition);
        const int drop = dropIndexAt(p);
        const bool vertical = m_orientation == Qt::Vertical;
        if (!m_dragging) {
            m_layout->removeWidget(item);
            item->raise();
            m_dragging = true;
            const int spacing = m_layout->spacing();
            m_placeholder =
                vertical ? new QSpacerItem(0, item->height() + spacing, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed)
                         : new QSpacerItem(item->width() + spacing, 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
        }
        if (vertical)
            item->move(0, std::clamp(p.y(), 0, std::max(m_innerWidget->height() - item->height(), 0)));
        else
            item->move(std::clamp(p.x(), 0, std::max(m_innerWidget->width() - item->width(), 0)), 0);
        if (drop != m_dropIndex) {
            m_dropIndex = drop;
            moveSpacer(m_placeholder, drop);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (!item)
            return true;
        if (m_dragging) {
            m_layout->removeItem(m_placeholder);
            delete m_placeholder;
            m_placeholder = nullptr;
            const int target = std::clamp(m_dropIndex, 0, itemLimit());
            m_layout->insertWidget(target, item);
            const int from = m_pressedIndex;
            m_dragging = false;
            m_pressedIndex = -1;
            m_dropIndex = -1;
            if (from != target)
                emit widgetReordered(from, target);
        }
        item->setCursor(Qt::OpenHandCursor);
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ReorderableWidgetContainer::dragEnterEvent(QDragEnterEvent* event)
{
    if (canAcceptMimeData(event->mimeData()))
        dragMoveEvent(event);
    else
        event->ignore();
}

void ReorderableWidgetContainer::dragMoveEvent(QDragMoveEvent* event)
{
    // Data of a format the container does not take never opens a gap.
    if (!canAcceptMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint() +
                         QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int drop = dropIndexAt(point);
    m_dragging = true;
    if (drop != m_dropIndex) {
        m_dropIndex = drop;
        moveSpacer(m_trailingSpacer, drop);
    }
    event->accept();
}

void ReorderableWidgetContainer::endExternalDrag()
{
    if (!m_dragging)
        return;
    moveSpacer(m_trailingSpacer, m_layout->count() - 1);
    m_dragging = false;
    m_dropIndex = -1;
}

void ReorderableWidgetContainer::dragLeaveEvent(QDragLeaveEvent*) { endExternalDrag(); }

void ReorderableWidgetContainer::dropEvent(QDropEvent* event)
{
    if (!canAcceptMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    if (QWidget* widget = createWidget(event->mimeData())) {
        const int position = std::clamp(m_dropIndex, 0, itemLimit());
        // The gap sits at the drop position: put it back first so positions count items only.
        endExternalDrag();
        m_layout->insertWidget(position, widget);
        widget->installEventFilter(this);
        emit widgetDropped(position);
        event->accept();
    } else {
        event->ignore();
    }
    endExternalDrag();
}

ReorderableWidget::ReorderableWidget(ReorderableWidgetContainer* container)
    : QWidget(container)
    , m_container(container)
{
    if (container)
        container->addWidget(this);
}

ReorderableWidget::~ReorderableWidget()
{
    if (!m_container || m_container->isDestroying())
        return;
    const int position = m_container->indexOf(this);
    if (position >= 0)
        emit m_container->widgetRemoved(position, this);
}

int ReorderableWidget::index() const { return m_container ? m_container->indexOf(this) : -1; }

void ReorderableWidget::setContainer(ReorderableWidgetContainer* container, int position)
{
    if (m_container && !m_container->isDestroying())
        if (QLayout* layout = m_container->innerWidget()->layout())
            layout->removeWidget(this);
    m_container = container;
    if (!container)
        return;
    setParent(container);
    const int limit = container->count();
    container->insertWidget(this, position < 0 || position > limit ? limit : position);
}

void ReorderableWidget::detach()
{
    setParent(nullptr);
    if (m_container && !m_container->isDestroying())
        if (QLayout* layout = m_container->innerWidget()->layout())
            layout->removeWidget(this);
    m_container = nullptr;
}

bool ReorderableWidget::isDragging() const { return m_container && m_container->isDragging(); }

void ReorderableWidget::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    QWidget::enterEvent(event);
}

void ReorderableWidget::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}
