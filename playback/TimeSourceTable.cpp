#include "playback/TimeSourceTable.h"

namespace {

quint64 pack(const TimeSourceTable::Timecode& t)
{
    return quint64(t.hours) | quint64(t.minutes) << 8 | quint64(t.seconds) << 16 | quint64(t.frames) << 24
           | quint64(t.frameRateIndex) << 32 | quint64(t.state) << 40;
}

TimeSourceTable::Timecode unpack(quint64 v)
{
    TimeSourceTable::Timecode t;
    t.hours = quint8(v);
    t.minutes = quint8(v >> 8);
    t.seconds = quint8(v >> 16);
    t.frames = quint8(v >> 24);
    t.frameRateIndex = quint8(v >> 32);
    t.state = quint8(v >> 40);
    return t;
}

} // namespace

void TimeSourceTable::setTimecode(int bus, const Timecode& timecode)
{
    if (bus >= 0 && bus < TimecodeBusCount)
        m_timecode[std::size_t(bus)].store(pack(timecode), std::memory_order_relaxed);
}

TimeSourceTable::Timecode TimeSourceTable::timecode(int bus) const
{
    if (bus < 0 || bus >= TimecodeBusCount)
        return {};
    return unpack(m_timecode[std::size_t(bus)].load(std::memory_order_relaxed));
}

quint8 TimeSourceTable::timecodeBusState(int bus) const
{
    return (bus < 0 || bus >= TimecodeBusCount) ? quint8(Stopped) : timecode(bus).state;
}

int TimeSourceTable::frameRate(quint8 index)
{
    switch (index) {
    case 0:
        return 24;
    case 1:
        return 25;
    default:
        return 30;
    }
}

qint64 TimeSourceTable::timecodeTicks(int bus) const
{
    if (bus < 0 || bus >= TimecodeBusCount)
        return 0;
    const Timecode t = timecode(bus);
    return ((qint64(t.hours) * 60 + t.minutes) * 60 + t.seconds) * 100
           + qint64(unsigned(t.frames) * 100u / unsigned(frameRate(t.frameRateIndex)));
}

void TimeSourceTable::setAudioLevel(int bus, quint8 level)
{
    if (bus >= 0 && bus < AudioBusCount)
        m_audio[std::size_t(bus)].store(level, std::memory_order_relaxed);
}

quint8 TimeSourceTable::audioLevel(int bus) const
{
    return (bus < 0 || bus >= AudioBusCount) ? quint8(0) : m_audio[std::size_t(bus)].load(std::memory_order_relaxed);
}
