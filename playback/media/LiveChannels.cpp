#include "playback/media/LiveChannels.h"

#include <algorithm>

namespace LiveChannels {

bool evaluate(LiveChannel& c, qint64 t)
{
    const qint32 old = c.current;
    if (c.startTime == std::numeric_limits<qint64>::max() || t < c.startTime || t - c.startTime < c.delay) {
        c.current = c.start;
    } else {
        const qint64 e = t - c.startTime - c.delay;
        if (c.duration <= 0 || (c.repeat != 0 && e >= qint64(c.duration) * c.repeat)) {
            c.current = c.target;
        } else {
            const qint64 f = (e * 65536 / c.duration) & 0xFFFF;
            c.current = qint32(qint64(c.start) + (((qint64(c.target) - c.start) * f + 0x8000) >> 16));
        }
    }
    c.changed = c.current != old;
    return c.changed;
}

void start(LiveChannel& c, qint64 s, const TransitionRecord& record)
{
    c.start = c.current;
    c.target = record.target;
    if (record.wrap) {
        const qint64 span = qint64(record.wrapMaximum) - record.wrapMinimum;
        const qint64 threshold = record.wrapMinimum + (span >> 1);
        if (qint64(c.target) - c.start > threshold)
            c.start = qint32(c.start + span);
        else if (qint64(c.start) - c.target > threshold)
            c.start = qint32(c.start - span);
    }
    c.startTime = s;
    c.repeat = quint16(record.timing[0]);
    c.duration = record.timing[1];
    c.delay = record.timing[2];
}

LiveChannel* channelOf(ContentTargetProperties& p, qint32 kind)
{
    switch (kind) {
    case 1:
        return &p.rotation;
    case 2:
        return &p.x;
    case 3:
        return &p.y;
    case 4:
        return &p.blur;
    default:
        return nullptr;
    }
}

const LiveChannel* channelOf(const ContentTargetProperties& p, qint32 kind)
{
    return channelOf(const_cast<ContentTargetProperties&>(p), kind);
}

} // namespace LiveChannels

bool MasterList::attach(IntensityMaster* master)
{
    if (!master || std::find(m_masters.begin(), m_masters.end(), master) != m_masters.end())
        return false;
    m_masters.push_back(master);
    ++master->userCount;
    return true;
}

void MasterList::detach(IntensityMaster* master)
{
    const auto it = std::find(m_masters.begin(), m_masters.end(), master);
    if (it == m_masters.end())
        return;
    --master->userCount;
    m_masters.erase(it);
}

void MasterList::clear()
{
    for (IntensityMaster* master : m_masters)
        --master->userCount;
    m_masters.clear();
}

qint32 MasterList::level() const
{
    qint64 level = 0x10000;
    for (const IntensityMaster* master : m_masters)
        if (master)
            level = (level * master->level + 0x8000) >> 16;
    return qint32(level);
}
