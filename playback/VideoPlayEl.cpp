#include "playback/VideoPlayEl.h"

#include "playback/AddLook.h"
#include "playback/LiveVideoInput.h"
#include "playback/PlayParam.h"

#include "model/fixtures/FixtureModel.h"
#include "programming/Lkel.h"

#include <algorithm>

// ---- VideoPlayElBase

VideoPlayElBase::VideoPlayElBase(PlaybackBase& playback, quint32 id, bool wide, PlayElClass cls)
    : PlayElKvd(playback, id, cls)
    , wide(wide)
{
}

quint16 VideoPlayElBase::currentValue()
{
    if (isInactive())
        return from;
    const quint16 v = contentValue();
    if (m_fadeTime != 0) {
        const qint32 elapsed = now() - m_startTime;
        if (elapsed >= m_fadeTime) {
            m_fadeTime = 0;
            fadeShareHalf = 0x8000;
            return v;
        }
        if (state() == Releasing) {
            fadeShareHalf = 0x8000;
            return v;
        }
        const qint32 f = qint32(qint64(std::max(elapsed, 0)) * 0x10000 / m_fadeTime);
        fadeShareHalf = quint16(f / 2);
        return quint16(std::clamp(evaluatePath(crossfadePath(), from, v, f), 0, 0xFFFF));
    }
    fadeShareHalf = 0x8000;
    return v;
}

bool VideoPlayElBase::refreshNormal(PlayParamBase& base)
{
    PlayParam& p = static_cast<PlayParam&>(base);
    const qint32 t = now();
    if (p.winnerPlayback) {
        // Overridden: the content keeps blending over the newer winner while its share lasts.
        if (t >= m_startTime && isUsed()) {
            qint64 tp = 0;
            const qint64 o = p.overriddenShare(2 * qint64(fadeShareHalf), overrideEnvelope, tp);
            if (o > 654) {
                const quint16 v = currentValue();
                const qint32 f = qint32((o * tp + 0x8000) >> 16);
                const quint16 blended = quint16(std::clamp(evaluatePath(1, p.workLevel, v, f), 0, 0xFFFF));
                p.workLevel = blended;
                p.workBase = blended;
                markUsed();
                if (m_fadeTime != 0) {
                    p.stackElement(this);
                    return true;
                }
                return false;
            }
        }
        clearUsed();
        if (m_fadeTime == 0)
            return false;
        p.stackElement(this);
        return true;
    }

    overrideEnvelope = 0x8000;
    if (t < m_startTime && !hasFlag(FollowsOwn)) {
        p.pendingPlayEl = this;
        return true;
    }
    if (!hasFlag(Mature)) {
        // A recording on a curved function starts from what the channel shows.
        const bool curved = p.function != nullptr && p.function->dimmerCurve != 0;
        from = elementClass() == PlayElClass::DmxRecord && curved ? p.output : p.fxBase;
        if (p.topPlayback == &playback())
            setFlag(FollowsOwn);
        setFlag(Mature);
    }
    quint16 current = currentValue();
    const quint16 opaque = p.applyReleaseStack(current);
    markUsed();
    p.workLevel = current;
    p.workBase = opaque;
    p.winnerPlayback = &playback();
    p.winnerPlayEl = this;
    if (elementClass() == PlayElClass::DmxRecord) {
        // A recording drives the hue channel directly: the hue table gives way.
        if (auto* hue = dynamic_cast<HueTablePlayParam*>(&p))
            hue->offset = wide ? 0xFFFF : 0xFF;
    }
    if (m_fadeTime != 0) {
        p.stackElement(this);
        return true;
    }
    return false;
}

bool VideoPlayElBase::refreshReleasing(PlayParamBase& base)
{
    PlayParam& p = static_cast<PlayParam&>(base);
    const qint32 t = now();
    // On a timeline wrap with a delayed element of the same playback pending, the content holds
    // until that element starts (only while something is stacked below it).
    if (p.pendingPlayEl && &p.pendingPlayEl->playback() == &playback() && !p.winnerPlayback && p.stackCount >= 1) {
        m_startTime = t;
        m_fadeTime = 0;
        markUsed();
        p.workLevel = currentValue();
        p.winnerPlayback = &playback();
        return false;
    }
    if (t >= m_startTime && isUsed() && t - m_startTime < m_fadeTime) {
        if (!p.winnerPlayback)
            p.stackElement(this);
        return true;
    }
    setState(Ended);
    return true;
}

// ---- VideoPlayEl

VideoPlayEl::VideoPlayEl(PlaybackBase& playback, quint32 id, bool wide, VideoTimer* timer,
                         FrameArrayStore::Reference frames, PlayElClass cls)
    : VideoPlayElBase(playback, id, wide, cls)
    , FxTimingEl<VideoTimer>(timer)
    , frameArray(std::move(frames))
{
    if (pTimer)
        ++pTimer->userCount;
}

VideoPlayEl::~VideoPlayEl()
{
    if (pTimer && pTimer->userCount > 0)
        --pTimer->userCount;
}

void VideoPlayEl::initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data, quint32 channelIndex,
                             qint32 period)
{
    const quint8 function = quint8(param.kind);
    setTiming(function, param, data.startTime, data.elementFade, data.elementDelay, lkel.getPath());
    applyIntensityChange(lkel.getType(), function, data.playFixElement, data.intensityChange);
    channel = channelIndex;
    const quint8 flags = lkel.getFlags();
    if (period == -1)
        setVideoFxTiming(lkel.getFxPeriod(), (flags & 0x02) != 0, (flags & 0x04) != 0);
    else
        setVideoFxTiming(period, false, false);
    setFlag(FxReverse, (flags & 0x02) != 0);
}

quint16 VideoPlayEl::contentValue()
{
    // The effect phase is the position in the array: 0 the first frame, 0x10000 the last.
    const quint8 b = FrameArrayStore::readChannel(frameArray, channel, fxPhase());
    return wide ? quint16(b * 257) : b;
}

quint16 DmxRecordPlayEl::contentValue()
{
    const qint32 phase = fxPhase();
    const quint8 coarse = FrameArrayStore::readChannel(frameArray, channel, phase);
    if (!wide)
        return coarse;
    return quint16(coarse * 256 + FrameArrayStore::readChannel(frameArray, channel + 1, phase));
}

// ---- LiveVideoPlayEl

LiveVideoPlayEl::LiveVideoPlayEl(PlaybackBase& playback, quint32 id, bool wide)
    : VideoPlayElBase(playback, id, wide, PlayElClass::LiveVideo)
{
    LiveVideoInput::instance().addUser();
}

LiveVideoPlayEl::~LiveVideoPlayEl()
{
    LiveVideoInput::instance().removeUser();
}

void LiveVideoPlayEl::initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data, quint8 which)
{
    const quint8 function = quint8(param.kind);
    setTiming(function, param, data.startTime, data.elementFade, data.elementDelay, lkel.getPath());
    applyIntensityChange(lkel.getType(), function, data.playFixElement, data.intensityChange);
    x = quint16(lkel.word2() & 0xFFFF);
    y = quint16(lkel.word2() >> 16);
    component = which;
    // Flag-word bits 8-12, with first-word bits 44-46 above them.
    threshold = quint8((lkel.getFxTable() & 0x1F) | ((lkel.getFxStyle() & 0x7) << 5));
    setFlag(FxMirror, (lkel.getFlags() & 0x01) != 0);
    range = param.dimmerRangeOf();
}

quint16 LiveVideoPlayEl::contentValue()
{
    const LiveVideoInput& input = LiveVideoInput::instance();
    const qint32 v = threshold != 0 ? input.sampleKeyed(x, y, component, threshold) : input.samplePixel(x, y, component);
    const qint32 fraction = hasFlag(FxMirror) ? qint32(qint64(v) * 65536 / 255) : qint32(qint64(255 - v) * 65536 / 255);
    return fractionToLevel(range, fraction);
}
