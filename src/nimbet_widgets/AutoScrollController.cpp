#include "nimbet_widgets/AutoScrollController.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QCursor>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

AutoScrollController::AutoScrollController(QAbstractScrollArea* scrollArea, QObject* parent)
    : QObject(parent), m_scrollArea(scrollArea)
{
}

bool AutoScrollController::isInScrollZone(const QPoint& p) const
{
    if (!m_enabled || !m_scrollArea)
        return false;
    const QWidget* viewport = m_scrollArea->viewport();
    return p.x() < leftMargin || p.x() >= (viewport->width() - 1) - rightMargin || p.y() < topMargin ||
           p.y() >= (viewport->height() - 1) - bottomMargin;
}

void AutoScrollController::start(int directions)
{
    if (!m_enabled)
        return;
    if (m_timerId == 0)
        m_timerId = startTimer(m_interval, Qt::CoarseTimer);
    m_directions = directions & Both;
}

void AutoScrollController::killTimerIfIdle()
{
    if (m_directions == 0 && m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void AutoScrollController::stop(int directions)
{
    m_directions &= ~directions;
    killTimerIfIdle();
}

void AutoScrollController::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        m_directions = 0;
        killTimerIfIdle();
    }
}

int AutoScrollController::step(int distance) const
{
    if (rampDistance == 0)
        return minimumStep;
    return int(minimumStep + (maximumStep - minimumStep) * std::min(1.0, double(distance) / rampDistance));
}

void AutoScrollController::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0)
        return;
    if (!m_scrollArea)
        return;
    tick(m_scrollArea->viewport()->mapFromGlobal(QCursor::pos()));
}

void AutoScrollController::tick(const QPoint& p)
{
    if (!m_scrollArea)
        return;
    const QWidget* viewport = m_scrollArea->viewport();
    const int w = viewport->width() - 1;
    const int h = viewport->height() - 1;
    QScrollBar* horizontal = m_scrollArea->horizontalScrollBar();
    QScrollBar* vertical = m_scrollArea->verticalScrollBar();
    const int hv = horizontal->value();
    const int vv = vertical->value();
    int newH = hv;
    int newV = vv;
    if (m_directions & Horizontal) {
        if (p.x() < leftMargin)
            newH = hv - step(p.x() < 0 ? -p.x() : 0);
        else if (p.x() >= w - rightMargin)
            newH = hv + step(std::max(0, p.x() - w));
    }
    if (m_directions & Vertical) {
        if (p.y() < topMargin)
            newV = vv - step(p.y() < 0 ? -p.y() : 0);
        else if (p.y() >= h - bottomMargin)
            newV = vv + step(std::max(0, p.y() - h));
    }
    if (newH == hv) {
        m_directions &= ~Horizontal;
        killTimerIfIdle();
    } else {
        horizontal->setValue(newH);
    }
    if (newV == vv) {
        m_directions &= ~Vertical;
        killTimerIfIdle();
        if (newH == hv)
            return;
    } else {
        vertical->setValue(newV);
    }
    emit scrolled(QPoint(newH - hv, newV - vv));
}
