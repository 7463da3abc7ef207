#include "playback/TimeSourceTable.h"

#include "archive/ArchiveAccess.h"
#include "model/ProjectSettings.h"
#include "nimbet_core/Clock.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr quint32 TimecodeBusesArray = 0;
constexpr quint32 TimecodeBusesObject = 3;

quint32 distance(quint32 a, quint32 b)
{
    return a > b ? a - b : b - a;
}

} // namespace

QEvent::Type TimecodeStateChangeEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

TimeSourceTable::TimeSourceTable()
{
    reset();
}

void TimeSourceTable::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < TimecodeBusCount; ++i) {
        m_timecode[std::size_t(i)] = TimecodeBus();
        m_timecode[std::size_t(i)].timeSource = quint8(FirstTimecodeSource + i);
    }
    for (int i = 0; i < AudioBusCount; ++i) {
        m_audio[std::size_t(i)] = AudioBus();
        m_audio[std::size_t(i)].timeSource = quint8(FirstAudioSource + i);
    }
}

void TimeSourceTable::loadSettings()
{
    const auto buses =
        Archive::ConstObjectPtr<TimecodeBuses>(Archive::getObject(TimecodeBusesArray, TimecodeBusesObject));
    if (!buses)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < TimecodeBusCount; ++i) {
        m_timecode[std::size_t(i)].ignoreJumpFrames = buses->getIgnoreJumpFrames(i);
        m_timecode[std::size_t(i)].regenerateFrames = buses->getRegenerateFrames(i);
    }
}

void TimeSourceTable::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void TimeSourceTable::setListener(Listener listener)
{
    m_listener = std::move(listener);
}

qint64 TimeSourceTable::now() const
{
    return m_clock ? m_clock() : qint64(Time::getCurrent());
}

int TimeSourceTable::frameRate(quint32 rateIndex)
{
    static constexpr int rates[] = {24, 25, 30, 30, 30};
    return rates[std::min<quint32>(rateIndex, UnknownRate)];
}

int TimeSourceTable::receiveTimeoutMs(quint32 rateIndex)
{
    static constexpr int timeouts[] = {125, 120, 100, 100, 100};
    return timeouts[std::min<quint32>(rateIndex, UnknownRate)];
}

void TimeSourceTable::report(const Changes& changes) const
{
    for (const auto& [source, receiving] : changes) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::postEvent(app, new TimecodeStateChangeEvent(source, receiving));
        if (m_listener)
            m_listener(source, receiving);
    }
}

void TimeSourceTable::changeState(TimecodeBus& bus, quint8 state, Changes& changes)
{
    if (bus.state == state)
        return;
    bus.state = state;
    changes.emplace_back(bus.timeSource, state == Receiving);
}

void TimeSourceTable::take(TimecodeBus& bus, quint32 frames, qint64 now, Changes& changes)
{
    bus.baseFrames = frames;
    bus.currentFrames = frames;
    bus.referenceTime = now;
    changeState(bus, Receiving, changes);
}

void TimeSourceTable::evaluateRate(TimecodeBus& bus)
{
    quint32 rate = UnknownRate;
    const quint32 h = bus.highestFrame;
    if (h < 26) {
        if (bus.dropFrameSeen)
            rate = UnknownRate;
        else if (h == 24)
            rate = Ebu25;
        else if (h == 23)
            rate = Film24;
    } else if (h <= 29) {
        rate = bus.dropFrameSeen ? Ntsc30 : Smpte30;
    } else {
        bus.highestFrame = 0;
        bus.framesSinceNewHighest = 0;
        bus.framesCounted = 0;
    }
    const quint32 oldFps = quint32(frameRate(bus.rateIndex));
    const quint32 newFps = quint32(frameRate(rate));
    const quint32 seconds = bus.currentFrames / oldFps;
    const quint32 frames = seconds * newFps + std::min(newFps - 1, bus.currentFrames % oldFps);
    bus.rateIndex = rate;
    bus.baseFrames = frames;
    bus.currentFrames = frames;
}

void TimeSourceTable::detectRate(TimecodeBus& bus, quint8 frameByte)
{
    const quint32 n = frameByte & 0x3F;
    if (frameByte & DropFrameBit) {
        bus.framesSinceDropFrameBit = 0;
        if (!bus.dropFrameSeen) {
            bus.dropFrameSeen = true;
            if (bus.framesCounted >= 31)
                evaluateRate(bus);
        }
    }
    if (n >= bus.highestFrame) {
        bus.framesSinceNewHighest = 0;
        if (n > bus.highestFrame) {
            bus.highestFrame = n;
            if (bus.framesCounted > 30)
                evaluateRate(bus);
        }
    } else if (bus.framesCounted == 30) {
        evaluateRate(bus);
    }
    ++bus.framesCounted;
    ++bus.framesSinceNewHighest;
    ++bus.framesSinceDropFrameBit;
    if (bus.framesSinceNewHighest >= 301) {
        bus.highestFrame = 0;
        bus.framesSinceNewHighest = 0;
        bus.framesCounted = 0;
    }
    if (bus.dropFrameSeen && bus.framesSinceDropFrameBit >= 301) {
        bus.dropFrameSeen = false;
        bus.framesCounted = 0;
        bus.framesSinceDropFrameBit = 0;
    }
}

void TimeSourceTable::timecodeReceived(int busIndex, const Frame& frame)
{
    if (busIndex < 0 || busIndex >= TimecodeBusCount)
        return;
    const qint64 t = now();
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TimecodeBus& bus = m_timecode[std::size_t(busIndex)];
        if (!bus.enabled)
            return;
        const quint32 fps = quint32(frameRate(bus.rateIndex));
        const quint32 f = (quint32(frame.hours) * 3600 + quint32(frame.minutes) * 60 + frame.seconds) * fps
                          + (frame.frameByte & 0x3F);
        const bool force = (frame.frameByte & ForceBit) != 0;
        bool accepted = false;
        bool forced = false;
        if (force || distance(f, bus.currentFrames) <= quint64(bus.jumpCount) + 30) {
            bus.jumpCount = 0;
            take(bus, f, t, changes);
            accepted = true;
            if (force) {
                bus.regenerationDeadline = -1;
                forced = true;
            }
        } else {
            ++bus.jumpCount;
            if (bus.candidateCount != 0 && distance(f, bus.candidateFrames) <= 30) {
                ++bus.candidateCount;
                bus.candidateFrames = f;
                if (bus.candidateCount >= bus.ignoreJumpFrames) {
                    bus.candidateCount = 0;
                    bus.jumpCount = 0;
                    take(bus, f, t, changes);
                    accepted = true;
                }
            } else {
                bus.candidateFrames = f;
                bus.candidateCount = 1;
            }
        }
        if (accepted) {
            if (!forced && bus.regenerateFrames != 0)
                bus.regenerationDeadline = bus.referenceTime + receiveTimeoutMs(bus.rateIndex);
            detectRate(bus, frame.frameByte);
        }
    }
    report(changes);
}

void TimeSourceTable::audioReceived(int busIndex, const quint8* data, std::size_t size)
{
    if (busIndex < 0 || busIndex >= AudioBusCount || data == nullptr)
        return;
    const qint64 t = now();
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        AudioBus& bus = m_audio[std::size_t(busIndex)];
        if (!bus.enabled)
            return;
        std::memcpy(bus.bands.data(), data, std::min<std::size_t>(size, AudioDataSize));
        if (bus.lastInputTime == -1)
            changes.emplace_back(bus.timeSource, true);
        bus.lastInputTime = t;
    }
    report(changes);
}

void TimeSourceTable::update()
{
    update(now());
}

void TimeSourceTable::update(qint64 t)
{
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (TimecodeBus& bus : m_timecode) {
            if (bus.regenerationDeadline != -1 && t >= bus.regenerationDeadline) {
                const qint64 elapsed = qint64(frameRate(bus.rateIndex)) * (t - bus.referenceTime) / 1000;
                bus.currentFrames = quint32(bus.baseFrames + elapsed);
                if (elapsed > qint64(bus.regenerateFrames)) {
                    changeState(bus, Stopped, changes);
                    bus.regenerationDeadline = -1;
                } else {
                    changeState(bus, Regenerating, changes);
                }
                bus.highestFrame = 0;
                bus.dropFrameSeen = false;
                bus.framesSinceNewHighest = 0;
                bus.framesCounted = 0;
                bus.framesSinceDropFrameBit = 0;
            } else if (bus.state == Receiving && t - bus.referenceTime >= receiveTimeoutMs(bus.rateIndex)) {
                changeState(bus, Stopped, changes);
            }
        }
        for (AudioBus& bus : m_audio) {
            if (bus.lastInputTime != -1 && t >= bus.lastInputTime + 1000) {
                changes.emplace_back(bus.timeSource, false);
                bus.lastInputTime = -1;
            }
        }
    }
    report(changes);
}

quint8 TimeSourceTable::timecodeBusState(int bus) const
{
    if (bus < 0 || bus >= TimecodeBusCount)
        return NeverReceived;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timecode[std::size_t(bus)].state;
}

quint32 TimeSourceTable::timecodeBusRateIndex(int bus) const
{
    if (bus < 0 || bus >= TimecodeBusCount)
        return UnknownRate;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timecode[std::size_t(bus)].rateIndex;
}

int TimeSourceTable::timecodeBusFrameRate(int bus) const
{
    return frameRate(timecodeBusRateIndex(bus));
}

TimeSourceTable::Timecode TimeSourceTable::timecodeBusTime(int busIndex) const
{
    Timecode t;
    if (busIndex < 0 || busIndex >= TimecodeBusCount) {
        t.frameRateIndex = UnknownRate;
        return t;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const TimecodeBus& bus = m_timecode[std::size_t(busIndex)];
    const quint32 fps = quint32(frameRate(bus.rateIndex));
    const quint32 seconds = bus.currentFrames / fps;
    t.frames = quint8(bus.currentFrames % fps);
    t.seconds = quint8(seconds % 60);
    t.minutes = quint8(seconds / 60 % 60);
    t.hours = quint8(seconds / 3600);
    t.frameRateIndex = quint8(bus.rateIndex);
    t.state = bus.state;
    return t;
}

qint64 TimeSourceTable::timecodeTicks(int busIndex) const
{
    if (busIndex < 0 || busIndex >= TimecodeBusCount)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const TimecodeBus& bus = m_timecode[std::size_t(busIndex)];
    const qint64 fps = frameRate(bus.rateIndex);
    return qint64(bus.currentFrames) / fps * 100 + qint64(bus.currentFrames) % fps * 100 / fps;
}

void TimeSourceTable::setSourceEnabled(int timeSource, bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (timeSource >= FirstTimecodeSource && timeSource < FirstTimecodeSource + TimecodeBusCount)
        m_timecode[std::size_t(timeSource - FirstTimecodeSource)].enabled = enabled;
    else if (timeSource >= FirstAudioSource && timeSource < FirstAudioSource + AudioBusCount)
        m_audio[std::size_t(timeSource - FirstAudioSource)].enabled = enabled;
}

bool TimeSourceTable::isSourceEnabled(int timeSource) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (timeSource >= FirstTimecodeSource && timeSource < FirstTimecodeSource + TimecodeBusCount)
        return m_timecode[std::size_t(timeSource - FirstTimecodeSource)].enabled;
    if (timeSource >= FirstAudioSource && timeSource < FirstAudioSource + AudioBusCount)
        return m_audio[std::size_t(timeSource - FirstAudioSource)].enabled;
    return false;
}

void TimeSourceTable::setTimecodeBusSettings(int bus, quint32 regenerateFrames, quint32 ignoreJumpFrames)
{
    if (bus < 0 || bus >= TimecodeBusCount)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timecode[std::size_t(bus)].regenerateFrames = regenerateFrames;
    m_timecode[std::size_t(bus)].ignoreJumpFrames = ignoreJumpFrames;
}

void TimeSourceTable::setTimecodeBusState(int bus, quint8 state)
{
    if (bus < 0 || bus >= TimecodeBusCount)
        return;
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        changeState(m_timecode[std::size_t(bus)], state, changes);
    }
    report(changes);
}

void TimeSourceTable::setTimecode(int busIndex, const Timecode& timecode)
{
    if (busIndex < 0 || busIndex >= TimecodeBusCount)
        return;
    const qint64 t = now();
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TimecodeBus& bus = m_timecode[std::size_t(busIndex)];
        bus.rateIndex = std::min<quint32>(timecode.frameRateIndex, UnknownRate);
        const quint32 fps = quint32(frameRate(bus.rateIndex));
        const quint32 frames =
            (quint32(timecode.hours) * 3600 + quint32(timecode.minutes) * 60 + timecode.seconds) * fps
            + std::min<quint32>(timecode.frames, fps - 1);
        bus.baseFrames = frames;
        bus.currentFrames = frames;
        bus.referenceTime = t;
        bus.regenerationDeadline = -1;
        changeState(bus, timecode.state, changes);
    }
    report(changes);
}

quint8 TimeSourceTable::audioBandLevel(int busIndex, int band, int channel, bool secondSet) const
{
    if (busIndex < 0 || busIndex >= AudioBusCount || band < 0 || band >= AudioBands || channel < 0 || channel > 2)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto& bands = m_audio[std::size_t(busIndex)].bands;
    const int set = secondSet ? 2 * AudioBands : 0;
    const quint8 first = bands[std::size_t(set + band)];
    const quint8 second = bands[std::size_t(set + AudioBands + band)];
    if (channel == 2)
        return quint8((unsigned(first) + unsigned(second)) >> 1);
    return channel == 0 ? first : second;
}

bool TimeSourceTable::copyAudioBus(int busIndex, quint8* destination, std::size_t size) const
{
    if (busIndex < 0 || busIndex >= AudioBusCount || destination == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(destination, m_audio[std::size_t(busIndex)].bands.data(), std::min<std::size_t>(size, AudioDataSize));
    return true;
}

bool TimeSourceTable::isAudioBusActive(int busIndex) const
{
    if (busIndex < 0 || busIndex >= AudioBusCount)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio[std::size_t(busIndex)].lastInputTime != -1;
}
