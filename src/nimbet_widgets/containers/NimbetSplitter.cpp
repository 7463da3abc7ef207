#include "nimbet_widgets/containers/NimbetSplitter.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <algorithm>
#include <cmath>

NimbetSplitter::NimbetSplitter(QWidget* parent)
    : QWidget(parent)
{
    setOrientation(Qt::Horizontal);
}

NimbetSplitter::~NimbetSplitter()
{
    m_destroying = true;
    // The widgets die after this part of the splitter: their ends must not reach back into it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        disconnect(child, &QObject::destroyed, this, nullptr);
}

void NimbetSplitter::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation && m_layout)
        return;
    m_orientation = orientation;
    delete m_layout;
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        m_layout = new QHBoxLayout(this);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        m_layout = new QVBoxLayout(this);
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

int NimbetSplitter::addWidget(QWidget* widget)
{
    if (!widget)
        return -1;
    const int index = m_layout->count() - 1;
    m_layout->insertWidget(index, widget);
    auto* handle = new NimbetSplitterHandle(widget, this);
    handle->setOrientation(m_orientation);
    m_layout->insertWidget(index + 1, handle);
    handle->setVisible(widget->isVisibleTo(this));
    connect(widget, &QObject::destroyed, this, [this, widget] { removeWidget(widget); });
    return index;
}

QWidget* NimbetSplitter::handleOf(QWidget* widget) const
{
    const int index = widget ? m_layout->indexOf(widget) : -1;
    if (index < 0)
        return nullptr;
    QLayoutItem* next = m_layout->itemAt(index + 1);
    return next ? next->widget() : nullptr;
}

void NimbetSplitter::removeWidget(QWidget* widget)
{
    if (m_destroying || !widget)
        return;
    // Runs for a widget being destroyed too: the layout is searched by address only.
    const int index = m_layout->indexOf(widget);
    if (index < 0)
        return;
    if (QLayoutItem* next = m_layout->itemAt(index + 1); next && next->widget()) {
        QWidget* handle = next->widget();
        delete m_layout->takeAt(index + 1);
        handle->deleteLater();
    }
    delete m_layout->takeAt(index);
}

NimbetSplitterHandle::NimbetSplitterHandle(QWidget* controlledWidget, NimbetSplitter* splitter)
    : QWidget(splitter)
    , m_splitter(splitter)
    , m_controlledWidget(controlledWidget)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::SizeHorCursor);
    controlledWidget->installEventFilter(this);
}

void NimbetSplitterHandle::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setCursor(Qt::SizeHorCursor);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::SizeVerCursor);
    }
}

QSize NimbetSplitterHandle::minimumSizeHint() const
{
    QStyleOption option;
    option.initFrom(this);
    const int extent = style()->pixelMetric(QStyle::PM_SplitterWidth, &option, this);
    return m_orientation == Qt::Horizontal ? QSize(extent, 10) : QSize(10, extent);
}

QSize NimbetSplitterHandle::sizeHint() const { return minimumSizeHint(); }

void NimbetSplitterHandle::resizeWidgetTo(int position)
{
    QWidget* widget = m_controlledWidget;
    if (m_orientation == Qt::Horizontal) {
        const int x = widget->x();
        widget->setFixedWidth(std::max(position, x + widget->minimumSizeHint().width()) - x);
    } else {
        const int y = widget->y();
        widget->setFixedHeight(std::max(position, y + widget->minimumSizeHint().height()) - y);
    }
}

void NimbetSplitterHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    m_pressOffset = m_orientation == Qt::Horizontal ? position.x() : position.y();
    m_pressed = true;
    update();
}

void NimbetSplitterHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const QPoint inSplitter = m_splitter->mapFromGlobal(event->globalPosition().toPoint());
    resizeWidgetTo((m_orientation == Qt::Horizontal ? inSplitter.x() : inSplitter.y()) - m_pressOffset);
}

void NimbetSplitterHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    emit m_splitter->splitterMoved(m_controlledWidget, m_orientation == Qt::Horizontal
                                                          ? m_controlledWidget->width()
                                                          : m_controlledWidget->height());
}

void NimbetSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.rect = contentsRect();
    option.palette = palette();
    const QStyle::State horizontal = m_orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None;
    option.state = horizontal;
    if (m_hovered)
        option.state |= QStyle::State_MouseOver;
    if (m_pressed)
        option.state |= QStyle::State_Sunken;
    if (isEnabled())
        option.state |= QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

bool NimbetSplitterHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controlledWidget) {
        switch (event->type()) {
        case QEvent::Show:
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::LayoutRequest:
            // Keeps the chosen extent but follows a minimum that grew.
            resizeWidgetTo(m_orientation == Qt::Horizontal ? m_controlledWidget->x() + m_controlledWidget->width()
                                                           : m_controlledWidget->y() + m_controlledWidget->height());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool NimbetSplitterHandle::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter) {
        m_hovered = true;
        update();
    } else if (event->type() == QEvent::HoverLeave) {
        m_hovered = false;
        update();
    }
    return QWidget::event(event);
}
