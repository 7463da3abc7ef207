#include "nimbet_widgets/input/SegmentedControl.h"

#include "nimbet_core/Assert.h"
#include "nimbet_widgets/input/DefaultSegmentedControlDelegate.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QActionEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

#include <cmath>

SegmentedControl::SegmentedControl(QWidget* parent)
    : SegmentedControl(DefaultSegmentedControlDelegate::instance(), parent)
{
}

SegmentedControl::SegmentedControl(std::shared_ptr<Delegate> delegate, QWidget* parent)
    : QWidget(parent)
{
    NIMBET_ASSERT(delegate);
    m_delegate = std::move(delegate);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MouseTracking);
    const int side = int(QFontMetricsF(font()).height());
    m_iconSize = QSize(side, side);
}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::setDelegate(std::shared_ptr<Delegate> delegate)
{
    m_delegate = delegate ? std::move(delegate) : DefaultSegmentedControlDelegate::instance();
    invalidate();
}

void SegmentedControl::invalidate()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
    update();
}

void SegmentedControl::invalidateSizeHint()
{
    m_cachedSizeHint = QSize();
    updateGeometry();
}

int SegmentedControl::insertSegment(int index, const QIcon& icon, const QString& text, const QVariant& data)
{
    if (!isValidIndex(index))
        index = count();
    Segment segment;
    segment.icon = icon;
    segment.text = text;
    segment.data = data;
    insertSegment(index, segment);
    return index;
}

void SegmentedControl::insertSegment(int index, const Segment& segment)
{
    if (index < 0 || index > count())
        return;
    m_segments.insert(m_segments.begin() + index, segment);
    // The same segments stay current and hovered; their indices move up.
    if (m_currentIndex >= index)
        ++m_currentIndex;
    if (m_hoveredIndex >= index)
        ++m_hoveredIndex;
    invalidate();
}

int SegmentedControl::insertTextSegment(int index, const QString& text, const QVariant& data)
{
    return insertSegment(index, QIcon(), text, data);
}

int SegmentedControl::insertIconSegment(int index, const QIcon& icon, const QVariant& data)
{
    return insertSegment(index, icon, QString(), data);
}

int SegmentedControl::addSegment(const QString& text, const QVariant& data)
{
    return insertTextSegment(-1, text, data);
}

int SegmentedControl::addIconSegment(const QIcon& icon, const QVariant& data)
{
    return insertIconSegment(-1, icon, data);
}

int SegmentedControl::insertActionSegment(int index, QAction* action)
{
    if (!action || indexOfAction(action) >= 0)
        return -1;
    if (!isValidIndex(index))
        index = count();
    Segment segment;
    segment.text = action->text();
    segment.icon = action->icon();
    segment.data = action->data();
    segment.action = action;
    insertSegment(index, segment);
    addAction(action);
    action->setCheckable(true);
    if (action->isChecked())
        setCurrentIndex(index);
    return index;
}

int SegmentedControl::addActionSegment(QAction* action)
{
    return insertActionSegment(-1, action);
}

int SegmentedControl::indexOfAction(QAction* action) const
{
    if (!action)
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (m_segments[size_t(i)].action == action)
            return i;
    }
    return -1;
}

void SegmentedControl::removeSegment(int index)
{
    if (!isValidIndex(index))
        return;
    if (m_currentIndex == index)
        m_currentIndex = -1;
    else if (m_currentIndex > index)
        --m_currentIndex;
    if (m_hoveredIndex == index)
        m_hoveredIndex = -1;
    else if (m_hoveredIndex > index)
        --m_hoveredIndex;
    m_segments.erase(m_segments.begin() + index);
    invalidate();
}

void SegmentedControl::setSegmentText(int index, const QString& text)
{
    if (!isValidIndex(index) || m_segments[size_t(index)].text == text)
        return;
    m_segments[size_t(index)].text = text;
    invalidate();
}

void SegmentedControl::setSegmentToolTip(int index, const QString& text)
{
    if (isValidIndex(index))
        m_segments[size_t(index)].toolTip = text;
}

void SegmentedControl::setSegmentIcon(int index, const QIcon& icon)
{
    if (!isValidIndex(index))
        return;
    m_segments[size_t(index)].icon = icon;
    invalidate();
}

void SegmentedControl::setSegmentData(int index, const QVariant& data)
{
    if (isValidIndex(index))
        m_segments[size_t(index)].data = data;
}

QVariant SegmentedControl::segmentData(int index) const
{
    return isValidIndex(index) ? m_segments[size_t(index)].data : QVariant();
}

QVariant SegmentedControl::currentData() const
{
    return segmentData(m_currentIndex);
}

int SegmentedControl::findData(const QVariant& value) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_segments[size_t(i)].data == value)
            return i;
    }
    return -1;
}

void SegmentedControl::setSegmentEnabled(int index, bool enabled)
{
    if (!isValidIndex(index) || m_segments[size_t(index)].enabled == enabled)
        return;
    m_segments[size_t(index)].enabled = enabled;
    update();
}

bool SegmentedControl::isSegmentEnabled(int index) const
{
    return isValidIndex(index) && m_segments[size_t(index)].enabled;
}

void SegmentedControl::setIconSize(const QSize& size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    invalidate();
}

void SegmentedControl::makeCurrent(int index)
{
    if (isValidIndex(m_currentIndex))
        m_segments[size_t(m_currentIndex)].selected = false;
    m_currentIndex = index;
    if (isValidIndex(index))
        m_segments[size_t(index)].selected = true;
    emit currentIndexChanged(index);
    update();
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index == m_currentIndex || (index != -1 && !isValidIndex(index)))
        return;
    makeCurrent(index);
}

void SegmentedControl::setHoveredIndex(int index)
{
    if (index == m_hoveredIndex || (index != -1 && !isValidIndex(index)))
        return;
    if (isValidIndex(m_hoveredIndex))
        m_segments[size_t(m_hoveredIndex)].hovered = false;
    m_hoveredIndex = index;
    if (isValidIndex(index))
        m_segments[size_t(index)].hovered = true;
    update();
}

int SegmentedControl::segmentAt(int x) const
{
    return m_delegate->segmentAt(x, this, m_segments);
}

int SegmentedControl::previousEnabledIndex() const
{
    if (m_currentIndex < 0)
        return -1;
    for (int i = m_currentIndex - 1; i >= 0; --i) {
        if (m_segments[size_t(i)].enabled)
            return i;
    }
    return -1;
}

int SegmentedControl::nextEnabledIndex() const
{
    if (m_currentIndex < 0)
        return -1;
    for (int i = m_currentIndex + 1; i < count(); ++i) {
        if (m_segments[size_t(i)].enabled)
            return i;
    }
    return -1;
}

void SegmentedControl::clickSegment(int index)
{
    if (!isValidIndex(index))
        return;
    if (m_segments[size_t(index)].enabled && index != m_currentIndex)
        makeCurrent(index);
    // The segment may have been removed by a receiver of currentIndexChanged.
    if (!isValidIndex(index))
        return;
    QAction* action = m_segments[size_t(index)].action;
    emit clicked(index);
    if (action && indexOfAction(action) >= 0)
        action->activate(QAction::Trigger);
}

QSize SegmentedControl::sizeHint() const
{
    return minimumSizeHint();
}

QSize SegmentedControl::minimumSizeHint() const
{
    if (m_cachedSizeHint.isValid())
        return m_cachedSizeHint;
    auto& segments = const_cast<SegmentedControl*>(this)->m_segments;
    const std::vector<int> minimumSegmentWidths = m_delegate->minimumSegmentWidths(this, segments);
    NIMBET_ASSERT(minimumSegmentWidths.size() == segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i].minimumWidth = double(minimumSegmentWidths[i]);
    m_cachedSizeHint = m_delegate->sizeHint(this, segments);
    m_geometryDirty = true;
    return m_cachedSizeHint;
}

void SegmentedControl::updateSegmentGeometries()
{
    auto& segments = m_segments;
    const std::vector<std::pair<double, double>> segmentGeometries = m_delegate->segmentGeometries(this, segments);
    NIMBET_ASSERT(segmentGeometries.size() == segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i].x = segmentGeometries[i].first;
        segments[i].width = segmentGeometries[i].second;
    }
    m_geometryDirty = false;
}

bool SegmentedControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = segmentAt(help->pos().x());
        if (index < 0)
            return QWidget::event(event);
        const Segment& segment = m_segments[size_t(index)];
        if (!segment.toolTip.isEmpty()) {
            const int left = int(segment.x);
            const QRect rect(QPoint(left, 0), QPoint(left + int(segment.width) - 1, height() - 1));
            QToolTip::showText(help->globalPos(), segment.toolTip, this, rect, -1);
        }
        return true;
    }
    return QWidget::event(event);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    const int index = segmentAt(int(std::lround(event->position().x())));
    if (index >= 0)
        clickSegment(index);
}

void SegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    int index = segmentAt(int(std::lround(event->position().x())));
    if (index >= 0 && !m_segments[size_t(index)].enabled)
        index = -1;
    setHoveredIndex(index);
}

void SegmentedControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Right) {
        const int next = nextEnabledIndex();
        if (next >= 0) {
            makeCurrent(next);
            return;
        }
    } else if (event->key() == Qt::Key_Left) {
        const int previous = m_currentIndex > 0 ? previousEnabledIndex() : -1;
        if (previous >= 0) {
            makeCurrent(previous);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void SegmentedControl::leaveEvent(QEvent* event)
{
    if (m_hoveredIndex != -1)
        setHoveredIndex(-1);
    QWidget::leaveEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    if (!m_cachedSizeHint.isValid())
        sizeHint();
    QPainter painter(this);
    m_delegate->paint(this, m_segments, &painter);
}

void SegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateSegmentGeometries();
}

void SegmentedControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_geometryDirty)
        updateSegmentGeometries();
}

void SegmentedControl::actionEvent(QActionEvent* event)
{
    QAction* action = event->action();
    const int index = indexOfAction(action);
    if (index < 0)
        return;
    if (event->type() == QEvent::ActionChanged) {
        Segment& segment = m_segments[size_t(index)];
        segment.text = action->text();
        segment.icon = action->icon();
        // Triggering the action of a disabled segment checks it; a disabled segment still never
        // becomes current through a click.
        if (action->isChecked() && index != m_currentIndex && segment.enabled)
            makeCurrent(index);
    } else if (event->type() == QEvent::ActionRemoved) {
        removeSegment(index);
    } else {
        return;
    }
    invalidate();
}
