#include "painting/SyncPropertyAnimation.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QTimeLine>

#include <map>
#include <memory>

namespace {

struct SharedTimeLine {
    int uses = 0;
    std::unique_ptr<QTimeLine> timeLine;
};

// Period -> timeline. Never destroyed, so an animation that dies during exit still finds it;
// entries exist only while some animation of their period runs.
std::map<int, SharedTimeLine>& sharedTimeLines()
{
    static auto* table = new std::map<int, SharedTimeLine>;
    return *table;
}

// Frames being delivered right now: a timeline whose last animation stops while its frame is
// being delivered is deleted once the delivery is over.
int deliveringFrames = 0;

} // namespace

SyncPropertyAnimation::SyncPropertyAnimation(QObject* parent)
    : QObject(parent), m_animation(new QPropertyAnimation(this))
{
    // The animation stops by itself when its target dies; it then lets go of the timeline too.
    connect(m_animation, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        if (state == QAbstractAnimation::Stopped && m_attached)
            detach();
    });
}

SyncPropertyAnimation::~SyncPropertyAnimation()
{
    // Let go of the shared timeline; the target may already be gone, so nothing is written.
    if (m_attached)
        detach();
}

bool SyncPropertyAnimation::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Paused;
}

void SyncPropertyAnimation::setRunning(bool running)
{
    if (running == isRunning())
        return;
    if (running) {
        attach();
        m_animation->start(QAbstractAnimation::KeepWhenStopped);
        m_animation->pause();
    } else {
        detach();
        m_animation->stop();
        writeProperty(m_offValue);
    }
}

void SyncPropertyAnimation::setPeriod(int milliseconds)
{
    if (milliseconds == m_animation->duration())
        return;
    if (!isRunning()) {
        m_animation->setDuration(milliseconds);
        return;
    }
    detach();
    m_animation->stop();
    m_animation->setDuration(milliseconds);
    attach();
    m_animation->start(QAbstractAnimation::KeepWhenStopped);
    m_animation->pause();
}

void SyncPropertyAnimation::setOffValue(const QVariant& value)
{
    m_offValue = value;
    if (!isRunning())
        writeProperty(value);
}

void SyncPropertyAnimation::applyValueIfRunning(const QVariant& value)
{
    if (isRunning())
        writeProperty(value);
}

int SyncPropertyAnimation::timeForFrame(int period, int frame)
{
    // In 64 bits: 2 x period x frame leaves 32 bits for periods above about 35 minutes.
    const qint64 d = period;
    qint64 t = 2 * d * frame / LastFrame;
    if (t > d)
        t = 2 * d - t;
    return int(t);
}

void SyncPropertyAnimation::frameChanged(int frame)
{
    ++deliveringFrames;
    m_animation->setCurrentTime(timeForFrame(m_animation->duration(), frame));
    --deliveringFrames;
}

void SyncPropertyAnimation::attach()
{
    const int period = m_animation->duration();
    SharedTimeLine& entry = sharedTimeLines()[period];
    if (!entry.timeLine) {
        entry.timeLine = std::make_unique<QTimeLine>(period);
        entry.timeLine->setLoopCount(0);
        entry.timeLine->setEasingCurve(QEasingCurve::Linear);
        entry.timeLine->setFrameRange(0, LastFrame);
        entry.timeLine->start();
    }
    connect(entry.timeLine.get(), &QTimeLine::frameChanged, this, &SyncPropertyAnimation::frameChanged);
    ++entry.uses;
    m_attached = true;
}

void SyncPropertyAnimation::detach()
{
    m_attached = false;
    auto& table = sharedTimeLines();
    const auto found = table.find(m_animation->duration());
    if (found == table.end())
        return;
    disconnect(found->second.timeLine.get(), &QTimeLine::frameChanged, this, &SyncPropertyAnimation::frameChanged);
    if (--found->second.uses > 0)
        return;
    if (deliveringFrames > 0) {
        QTimeLine* timeLine = found->second.timeLine.release();
        timeLine->stop();
        timeLine->deleteLater();
    }
    table.erase(found);
}

void SyncPropertyAnimation::writeProperty(const QVariant& value) const
{
    if (QObject* target = m_animation->targetObject())
        target->setProperty(m_animation->propertyName().constData(), value);
}

QTimeLine* SyncPropertyAnimation::sharedTimeLine(int period)
{
    auto& table = sharedTimeLines();
    const auto found = table.find(period);
    return found == table.end() ? nullptr : found->second.timeLine.get();
}

int SyncPropertyAnimation::sharedTimeLineCount()
{
    return int(sharedTimeLines().size());
}
