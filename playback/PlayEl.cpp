#include "playback/PlayEl.h"

#include "playback/EngineCurves.h"
#include "playback/PlayFixElement.h"
#include "playback/PlayParam.h"
#include "playback/PlaybackEngine.h"

#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/Assert.h"
#include "programming/Lkel.h"

#include <boost/pool/pool.hpp>

#include <array>
#include <memory>

// ---- Pools

namespace {

constexpr std::size_t PoolGranule = 8;
constexpr std::size_t PooledSizeLimit = 1024;

struct PoolSlot {
    boost::pool<>* pool = nullptr;
    std::size_t taken = 0;
};

std::array<PoolSlot, PooledSizeLimit / PoolGranule + 1>& poolSlots()
{
    // Never destroyed: elements may still be freed by objects destroyed at exit.
    static auto* table = new std::array<PoolSlot, PooledSizeLimit / PoolGranule + 1>();
    return *table;
}

PoolSlot* slotFor(std::size_t size)
{
    if (size == 0 || size > PooledSizeLimit)
        return nullptr;
    return &poolSlots()[(size + PoolGranule - 1) / PoolGranule];
}

} // namespace

void* PlayEl::operator new(std::size_t size)
{
    PoolSlot* slot = slotFor(size);
    if (!slot)
        return ::operator new(size);
    if (!slot->pool)
        slot->pool = new boost::pool<>((size + PoolGranule - 1) / PoolGranule * PoolGranule, 32);
    void* p = slot->pool->malloc();
    if (!p)
        throw std::bad_alloc();
    ++slot->taken;
    return p;
}

void PlayEl::operator delete(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    PoolSlot* slot = slotFor(size);
    if (!slot || !slot->pool) {
        ::operator delete(p);
        return;
    }
    --slot->taken;
    slot->pool->free(p);
}

std::size_t PlayEl::pooledObjects(std::size_t size)
{
    PoolSlot* slot = slotFor(size);
    return slot ? slot->taken : 0;
}

// ---- PlayEl

void PlayEl::unsupportedOperation()
{
    NIMBET_TRAP(true);
    std::abort();
}

qint32 PlayEl::evaluatePath(unsigned path, qint32 to, qint32 from, qint32 fraction) const
{
    return m_playback->engine().curves().evaluate(path, to, from, fraction);
}

qint32 PlayEl::pathShape(unsigned path, qint32 progress) const
{
    return EngineCurves::shape(m_playback->engine().curves().path(path), progress);
}

bool PlayEl::modify(quint16& out, qint32& fraction, quint16 from, quint16 to, unsigned path)
{
    markUsed();
    const qint32 elapsed = now() - m_startTime;
    if (elapsed < 0) {
        out = from;
        return true;
    }
    if (elapsed >= m_fadeTime) {
        out = to;
        return false;
    }
    fraction = 0x10000 - qint32(qint64(elapsed) * 0x10000 / m_fadeTime);
    const unsigned p = path != 0 ? path : crossfadePath();
    NIMBET_ASSERT(p < Brevix::MAX_CROSSFADEPATH_OBJECTS);
    const qint32 v = evaluatePath(p, to, from, fraction);
    out = quint16(v < 0 ? 0 : (v > 65535 ? 65535 : v));
    return true;
}

qint32 PlayEl::fadeFraction() const
{
    const qint32 elapsed = now() - m_startTime;
    qint32 f;
    if (elapsed < 0)
        f = 0;
    else if (elapsed >= m_fadeTime)
        f = 0x10000;
    else
        f = qint32(qint64(elapsed) * 0x10000 / m_fadeTime);
    return state() == Releasing ? 0x10000 - f : f;
}

qint32 PlayEl::modifyFraction(bool&)
{
    markUsed();
    return fadeFraction();
}

bool PlayEl::release(PlayParamBase& param, qint32 start, qint32 fade, bool killIfNoFade)
{
    if (state() != Ended) {
        if (state() == Releasing && qint64(m_startTime) + m_fadeTime <= qint64(start) + fade)
            return true;
        if (fade != 0 && isUsed()) {
            setState(Releasing);
            setFlag(Mature, false);
            m_startTime = start;
            m_fadeTime = fade;
            if (hasFlag(DefaultPath))
                setCrossfadePath(param.getDefaultPath());
            return true;
        }
    }
    if (killIfNoFade) {
        kill();
        return true;
    }
    return false;
}

void PlayEl::setTiming(quint8, PlayParamBase& param, qint32 start, qint32 fade, qint32 delay, quint8 path)
{
    m_startTime = start + delay;
    m_fadeTime = fade;
    setCrossfadePath(path);
    if ((path & 0x0F) == 0) {
        setFlag(DefaultPath);
        setCrossfadePath(param.getDefaultPath());
    }
}

// ---- PlayElKvd

void PlayElKvd::setTiming(quint8 function, PlayParamBase& param, qint32 start, qint32 fade, qint32 delay, quint8 path)
{
    m_startTime = start + delay;
    m_fadeTime = fade;
    path &= 0x0F;
    if (path == 0) {
        setFlag(DefaultPath);
        setCrossfadePath(param.getDefaultPath());
        return;
    }
    quint8 p = path;
    if (function == 0) {
        if (path == 8 || path == 9)
            p = 1;
        else if (path == 12)
            p = 13;
        else if (path == 13)
            p = 12;
    } else if (function <= 4) {
        if (path == 10 || path == 11)
            p = 1;
    } else if (path >= 8) {
        p = 1;
    }
    setCrossfadePath(p);
}

void PlayElKvd::applyIntensityChange(int lkelType, quint8 function, const PlayFixElement* element, IntensityChange change)
{
    const quint8 path = crossfadePath();
    if (path == 2 || path == 3 || path >= 8)
        return;
    const bool colour = function >= 1 && function <= 4;
    const bool hasFunction = element && element->modelHasHueFunction(function);
    if (lkelType == 12) {
        if (path == 0) {
            setFlag(DefaultPath);
            setCrossfadePath(1);
        }
    } else if (change != NoChange && (hasFunction || colour)) {
        setFlag(DefaultPath);
        setCrossfadePath(change == RisingFromZero ? 2 : 3);
    } else if (element && element->hasColourFlag(PlayFixElement::ExtraColours) && colour && element->hueCacheEmpty()) {
        setFlag(DefaultPath);
        setCrossfadePath(2);
    }
}

// ---- Effect timing

template <class T>
void FxTimingEl<T>::setFxTiming(const Lkel& lkel, qint32 rateBase, qint32 phaseReference)
{
    NIMBET_ASSERT(pTimer);
    period = lkel.getFxPeriod();
    if (period <= 0)
        period = 1;
    const qint32 reference = ((phaseReference % period) + period) % period;
    offset = qint32(((qint64(lkel.getFxOffset()) + period - reference) % period + period) % period);
    rate = rateBase > 0 ? qint32(qint64(lkel.getFxLength()) * 0x10000 / rateBase) : 0;
    if (rate == 0)
        rate = 0x10000;
    const quint8 type = lkel.getType();
    const quint8 f = lkel.getFlags();
    const bool reverseBit = (f & 0x02) != 0;
    const bool bounceBit = (f & 0x04) != 0;
    const bool atEndBit = (f & 0x08) != 0;
    const bool text = type == 9 || type == 10;
    shotsLeft = lkel.getFxMode();
    style = lkel.getFxStyle();
    cycle = reverseBit && !text ? 1 : 0;
    lastHalf = 0;
    FxDirection direction;
    if (text)
        direction = reverseBit ? FxDirection::ReverseCount : FxDirection::Count;
    else if (bounceBit)
        direction = FxDirection::Bounce;
    else
        direction = reverseBit ? FxDirection::Reverse : FxDirection::None;
    lookup = selectFxLookup<T>(rate != 0x10000, atEndBit, shotsLeft != 0, direction);
}

template <class T>
void FxTimingEl<T>::setVideoFxTiming(qint32 p, bool reverse, bool bounce)
{
    period = p <= 0 ? 1 : p;
    NIMBET_ASSERT(pTimer);
    offset = 0;
    rate = 0x10000;
    shotsLeft = 0;
    cycle = 0;
    style = 0;
    lastHalf = 0;
    FxDirection direction = FxDirection::None;
    if (reverse && bounce)
        direction = FxDirection::ReverseBounce;
    else if (bounce)
        direction = FxDirection::Bounce;
    else if (reverse)
        direction = FxDirection::Reverse;
    lookup = selectFxLookup<T>(false, false, false, direction);
}

namespace {

template <class T, bool R, bool B, bool C>
constexpr std::array<typename FxTimingEl<T>::Lookup, 8> lookupRow()
{
    return {&fxLookup<T, false, false, false, R, B, C>, &fxLookup<T, false, false, true, R, B, C>,
            &fxLookup<T, false, true, false, R, B, C>,  &fxLookup<T, false, true, true, R, B, C>,
            &fxLookup<T, true, false, false, R, B, C>,  &fxLookup<T, true, false, true, R, B, C>,
            &fxLookup<T, true, true, false, R, B, C>,   &fxLookup<T, true, true, true, R, B, C>};
}

} // namespace

template <class T>
typename FxTimingEl<T>::Lookup selectFxLookup(bool duty, bool atEnd, bool shots, FxDirection direction)
{
    static constexpr std::array<std::array<typename FxTimingEl<T>::Lookup, 8>, 5> rows = {
        lookupRow<T, false, false, false>(), lookupRow<T, true, false, false>(), lookupRow<T, false, true, false>(),
        lookupRow<T, false, false, true>(), lookupRow<T, true, false, true>()};
    if (direction == FxDirection::ReverseBounce)
        return &fxLookup<T, false, false, false, true, true, false>;
    const int index = (duty ? 4 : 0) | (atEnd ? 2 : 0) | (shots ? 1 : 0);
    return rows[std::size_t(direction)][std::size_t(index)];
}

template class FxTimingEl<FxTimer>;
template class FxTimingEl<VideoTimer>;
template FxTimingEl<FxTimer>::Lookup selectFxLookup<FxTimer>(bool, bool, bool, FxDirection);
template FxTimingEl<VideoTimer>::Lookup selectFxLookup<VideoTimer>(bool, bool, bool, FxDirection);
