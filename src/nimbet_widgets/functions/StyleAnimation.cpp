#include "nimbet_widgets/functions/StyleAnimation.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

StyleAnimation::StyleAnimation(QObject* target) : QAbstractAnimation(target), m_startTime(QTime::currentTime()) {}

void StyleAnimation::updateTarget()
{
    if (!target())
        return;
    QEvent event(QEvent::StyleAnimationUpdate);
    QCoreApplication::sendEvent(target(), &event);
}

bool StyleAnimation::isUpdateNeeded() const
{
    return currentTime() > m_delay;
}

void StyleAnimation::updateCurrentTime(int)
{
    QObject* object = target();
    if (!object)
        return;
    if (object->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(object);
        if (!widget->isVisible() || widget->window()->isMinimized()) {
            stop();
            return;
        }
    }
    if (isUpdateNeeded())
        updateTarget();
}

ProgressStyleAnimation::ProgressStyleAnimation(int speed, QObject* target) : StyleAnimation(target), m_speed(speed) {}

int ProgressStyleAnimation::animationStep() const
{
    if (m_speed <= 0)
        return 0;
    return int(currentTime() / (1000.0 / m_speed));
}

int ProgressStyleAnimation::progressStep(int width) const
{
    if (width <= 0 || m_speed <= 0)
        return 0;
    const qint64 p = qint64(animationStep()) * width / m_speed;
    const qint64 remainder = p % width;
    return int(p % (2 * qint64(width)) < width ? remainder : width - remainder);
}

bool ProgressStyleAnimation::isUpdateNeeded() const
{
    if (!StyleAnimation::isUpdateNeeded())
        return false;
    const int step = animationStep();
    if (m_step == -1 || m_step != step) {
        m_step = step;
        return true;
    }
    return false;
}
