#include "playback/LevelPlayEl.h"

#include "playback/AddLook.h"
#include "playback/EngineCurves.h"
#include "playback/PlayFixElement.h"
#include "playback/PlaybackEngine.h"

#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/Assert.h"
#include "nimbet_core/Logging.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "programming/Timeline.h"

#include <algorithm>
#include <atomic>
#include <cstring>

bool LevelTrace::enabled = false;

#define LEVEL_TRACE(...)                                                                            \
    do {                                                                                            \
        if (LevelTrace::enabled) [[unlikely]]                                                       \
            _gDebugTrace(0, __VA_ARGS__);                                                           \
    } while (false)

namespace {

qint32 mul16(qint64 a, qint64 b)
{
    return qint32((a * b + 0x8000) >> 16);
}

PlayParam& asParam(PlayParamBase& p)
{
    return static_cast<PlayParam&>(p);
}

} // namespace

// ---- LtpPlayEl

template <class T>
void LtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data)
{
    LEVEL_TRACE("LtpPlayEl[%p]::initialise\n", static_cast<void*>(this));
    target = T(lkel.getTarget());
    const quint8 function = quint8(param.kind);
    const quint8 type = lkel.getType();
    setTiming(function, param, data.startTime, data.elementFade, data.elementDelay, lkel.getPath());
    applyIntensityChange(type, function, data.playFixElement, data.intensityChange);
    fxTable = lkel.getFxTable();
    const bool text = type == 9 || type == 10;
    if (fxTable == 0 && !text) {
        fxAmpTarget = 0;
        return;
    }
    LEVEL_TRACE("LtpPlayEl[%p]::initialise - with FX\n", static_cast<void*>(this));
    if (type == 10) {
        fxAmpTarget = 0;
    } else {
        const qint64 s = lkel.getFxSize();
        const ParamRange* range = param.dimmerRangeOf();
        const qint64 span = range ? qint64(range->to) - range->from : 0;
        qint64 amp;
        if (sizeof(T) == 1)
            amp = s * span / 255;
        else if (param.function && param.function->is16Bit())
            amp = s * 257 * span / 65535;
        else
            amp = s * span / 255;
        fxAmpTarget = T(std::clamp<qint64>(amp, 0, Full));
    }
    setFxTiming(lkel, lkel.getFxPeriod(), data.fxElapsed);
    const quint8 flags = lkel.getFlags();
    setFlag(FxReverse, (flags & 0x02) != 0);
    setFlag(FxMirror, (flags & 0x01) != 0);
    setFlag(FxReleasePath, (flags & 0x10) != 0);
}

template <class T>
void LtpPlayEl<T>::initialise(PlayParam& param, quint16 level, qint32 start, qint32 fade, unsigned path,
                              IntensityChange change, const PlayFixElement* element)
{
    target = T(level);
    setTiming(quint8(param.kind), param, start, fade, 0, quint8(path));
    applyIntensityChange(-1, quint8(param.kind), element, change);
    fxTable = 0;
    fxAmpTarget = 0;
}

template <class T>
quint16 LtpPlayEl<T>::calculateCurrent()
{
    if (hasFlag(RecalcEnd))
        calculateEndVal();
    if (m_fadeTime == 0) {
        fxAmp = fxAmpTarget;
        LEVEL_TRACE("LtpPlayEl[%p]::calculateCurrent - base %x fx %x\n", static_cast<void*>(this), unsigned(target),
                    unsigned(fxAmp));
        return target;
    }
    const qint32 elapsed = now() - m_startTime;
    if (elapsed < 0) {
        fxAmp = 0;
        LEVEL_TRACE("LtpPlayEl[%p]::calculateCurrent not yet started\n", static_cast<void*>(this));
        return from;
    }
    if (elapsed >= m_fadeTime) {
        m_fadeTime = 0;
        fxAmp = fxAmpTarget;
        LEVEL_TRACE("LtpPlayEl[%p]::calculateCurrent - fade complete base %x fx %x\n", static_cast<void*>(this),
                    unsigned(target), unsigned(fxAmp));
        return target;
    }
    const qint64 f = qint64(elapsed) * 0x10000 / m_fadeTime;
    const qint64 s = pathShape(crossfadePath(), qint32(f));
    qint64 result = qint64(from) + ((qint64(qint32(target) - qint32(from)) * s + 0x8000) >> 16);
    result = std::clamp<qint64>(result, 0, 65535);
    fxAmp = fxAmpTarget == 0 ? T(0) : T(std::clamp<qint64>((qint64(fxAmpTarget) * s + 0x8000) >> 16, 0, Full));
    LEVEL_TRACE("LtpPlayEl[%p]::calculateCurrent - fade elapsed %d fraction %x base %x fx %x\n",
                static_cast<void*>(this), elapsed, unsigned(s), unsigned(result), unsigned(fxAmp));
    return quint16(result);
}

template <class T>
qint32 LtpPlayEl<T>::calculateFx(PlayParam&)
{
    LEVEL_TRACE("LtpPlayEl[%p]::calculateFx\n", static_cast<void*>(this));
    const qint32 phase = fxPhase();
    LEVEL_TRACE("LtpPlayEl[%p]::calculateFx - fx fraction %x\n", static_cast<void*>(this), unsigned(phase));
    const FxTable& table = playback().engine().curves().fxTable(fxTable);
    const qint32 r = table.evaluate(fxAmp, quint16(std::clamp(phase, 0, 0xFFFF)));
    return isFxMirror() ? -r : r;
}

template <class T>
qint32 LtpPlayEl<T>::stackProduct(PlayParam& p)
{
    qint64 product = 0x10000;
    for (int i = int(p.stackCount) - 1; i >= 0; --i) {
        bool transparent = false;
        product = mul16(product, 0x10000 - p.releaseStack[std::size_t(i)]->modifyFraction(transparent));
    }
    return qint32(product);
}

template <class T>
bool LtpPlayEl<T>::refreshNormal(PlayParamBase& base)
{
    PlayParam& p = asParam(base);
    const qint32 t = now();
    if (p.winnerPlayback) {
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - overridden\n", static_cast<void*>(this));
        if (t >= m_startTime && isUsed() && fxAmpTarget != 0) {
            LEVEL_TRACE("LtpPlayEl[%p]::refresh - overridden fx (%x)\n", static_cast<void*>(this), unsigned(fxAmpTarget));
            qint64 tp = 0;
            const qint64 o = p.overriddenShare(0x10000, overrideEnvelope, tp);
            if (o > 654) {
                qint64 amount = (tp * o * 65536 + (qint64(1) << 31)) >> 32;
                amount = (qint64(fxOut) * amount + 0x8000) >> 16;
                LEVEL_TRACE("LtpPlayEl[%p]::refresh - overridden fx modified (%x)\n", static_cast<void*>(this),
                            unsigned(amount));
                fxHeld = T(std::clamp<qint64>(amount, 0, Full));
                fxAmp = fxHeld;
                p.offset += calculateFx(p);
                markUsed();
                if (m_fadeTime != 0)
                    stackSelf(p);
                return m_fadeTime != 0;
            }
        }
        clearUsed();
        if (m_fadeTime != 0) {
            stackSelf(p);
            return true;
        }
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - overridden, fade == 0\n", static_cast<void*>(this));
        return false;
    }

    overrideEnvelope = 0x8000;
    if (t < m_startTime && !hasFlag(FollowsOwn)) {
        p.pendingPlayEl = this;
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - unexpired delay\n", static_cast<void*>(this));
        return true;
    }
    if (!hasFlag(Mature)) {
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - mature\n", static_cast<void*>(this));
        from = T(p.fxBase);
        if (p.topPlayback == &playback())
            setFlag(FollowsOwn);
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - startVal is %x\n", static_cast<void*>(this), unsigned(from));
        setFlag(Mature);
    }
    quint16 current = calculateCurrent();
    T fx = fxAmp;
    quint16 opaque = current;
    if (p.stackCount != 0) {
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - %d modifiers\n", static_cast<void*>(this), int(p.stackCount));
        for (int i = int(p.stackCount) - 1; i >= 0; --i) {
            PlayEl* e = p.releaseStack[std::size_t(i)];
            qint32 fraction = 0;
            e->modify(current, fraction, e->getReleaseVal(), current, 0);
            if (fx != 0) {
                quint16 amp = fxAmp;
                if (e->isTransparent()) {
                    e->modify(amp, fraction, 0, fxAmp, 0);
                    fxAmp = T(std::min<qint32>(amp, Full));
                } else {
                    e->modify(amp, fraction, fxHeld, fxAmp, e->hasFlag(DefaultPath) ? 1 : 0);
                    fxAmp = T(std::min<qint32>(amp, Full));
                    fx = fxAmp;
                    opaque = current;
                }
                LEVEL_TRACE("LtpPlayEl[%p]::refresh - fx modified to %x\n", static_cast<void*>(this), unsigned(fxAmp));
            } else if (!e->isTransparent()) {
                opaque = current;
            }
            LEVEL_TRACE("LtpPlayEl[%p]::refresh - base modified to %x\n", static_cast<void*>(this), unsigned(current));
        }
    }
    const qint32 fxOffset = fxAmp != 0 ? calculateFx(p) : 0;
    fxOut = fx;
    LEVEL_TRACE("LtpPlayEl[%p]::refresh - result %x + %d\n", static_cast<void*>(this), unsigned(current), fxOffset);
    markUsed();
    p.workLevel = current;
    p.workBase = opaque;
    p.offset += fxOffset;
    p.winnerPlayback = &playback();
    p.winnerPlayEl = this;
    if (m_fadeTime != 0) {
        stackSelf(p);
        return true;
    }
    return false;
}

template <class T>
bool LtpPlayEl<T>::refreshReleasing(PlayParamBase& base)
{
    PlayParam& p = asParam(base);
    LEVEL_TRACE("LtpPlayEl[%p]::refresh - releasing\n", static_cast<void*>(this));
    const qint32 t = now();
    if (p.pendingPlayEl && !p.winnerPlayback && p.stackCount == 0 && &p.pendingPlayEl->playback() == &playback()) {
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - holding for delayed cue on wrap\n", static_cast<void*>(this));
        if (!hasFlag(Mature)) {
            target = from = T(p.fxBase);
            fxAmpTarget = fxAmp;
            setFlag(Mature);
        }
        m_startTime = t;
        m_fadeTime = 0;
        markUsed();
        p.workLevel = target;
        if (fxAmp != 0)
            p.offset += calculateFx(p);
        p.winnerPlayback = &playback();
        return false;
    }
    if (t < m_startTime) {
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - releasing, but before startTime - suicide\n", static_cast<void*>(this));
        setState(Ended);
        return true;
    }
    if (fxOut >= 2) {
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - releasing - handling for fx fading out\n", static_cast<void*>(this));
        if (!hasFlag(Mature)) {
            from = T(std::min<qint32>(p.level, Full));
            fxAmpTarget = fxOut;
            setFlag(Mature);
        }
        unsigned path = crossfadePath();
        if (hasFlag(FxReleasePath))
            path = 2;
        else if (hasFlag(DefaultPath))
            path = 1;
        quint16 out = 0;
        qint32 fraction = 0;
        PlayEl::modify(out, fraction, fxAmpTarget, 0, path);
        fxOut = T(std::min<qint32>(out, Full));
        const qint64 product = stackProduct(p);
        fxAmp = T(std::clamp<qint64>((product * fxOut + 0x8000) >> 16, 0, Full));
        if (!p.winnerPlayback)
            stackSelf(p);
        const qint32 fx = calculateFx(p);
        p.offset += fx;
        markUsed();
        LEVEL_TRACE("LtpPlayEl[%p]::refresh - releasing - fx fading out result %d\n", static_cast<void*>(this), fx);
        return true;
    }
    if (!p.winnerPlayback && p.stackCount <= 3 && t - m_startTime <= m_fadeTime) {
        if (!hasFlag(Mature)) {
            from = T(std::min<qint32>(p.fxBase, Full));
            setFlag(Mature);
        }
        stackSelf(p);
        return true;
    }
    LEVEL_TRACE("LtpPlayEl[%p]::refresh - releasing - but fade ended or overridden\n", static_cast<void*>(this));
    setState(Ended);
    return true;
}

// ---- TransparencyLtpPlayEl

template <class T>
qint32 TransparencyLtpPlayEl<T>::calculateFxFrac(qint32 phase)
{
    // A plain transparency without an effect table has no effect timing: full strength, so that
    // only its fade shapes the tint.
    if (!this->hasFxTiming())
        return 0x10000;
    const FxTable& table = this->playback().engine().curves().fxTable(this->fxTable);
    qint32 g = table.evaluate(0x10000, quint16(std::clamp(phase, 0, 0xFFFF)));
    if (this->isFxMirror())
        g = 0x10000 - g;
    return g;
}

template <class T>
qint32 TransparencyLtpPlayEl<T>::modifyFraction(bool& transparent)
{
    this->markUsed();
    transparent = true;
    const qint64 f = this->fadeFraction();
    const qint64 g = calculateFxFrac(this->fxPhase());
    return qint32((f * g + 0x8000) >> 16);
}

template <class T>
bool TransparencyLtpPlayEl<T>::modify(quint16& out, qint32& fraction, quint16 from, quint16 to, unsigned path)
{
    bool transparent = true;
    fraction = modifyFraction(transparent);
    const qint32 v = this->evaluatePath(path == 0xFFFFFFFFu ? 2 : 1, to, from, fraction);
    out = quint16(std::clamp(v, 0, 65535));
    return true;
}

template <class T>
void TransparencyLtpPlayEl<T>::endRelease()
{
    LEVEL_TRACE("TranparencyLtpPlayEl::refresh - releasing - but fade ended or overridden\n");
    this->clearUsed();
    this->setState(PlayEl::Ended);
}

template <class T>
bool TransparencyLtpPlayEl<T>::refreshNormal(PlayParamBase& base)
{
    PlayParam& p = asParam(base);
    const qint32 t = this->now();
    if (p.winnerPlayback && t >= this->m_startTime && p.stackCount != 0 && this->isUsed()) {
        LEVEL_TRACE("LtpPlayEl::refresh - overridden fx (%x)\n", unsigned(this->fxAmpTarget));
        const qint64 product = LtpPlayEl<T>::stackProduct(p);
        if (product > 0) {
            bool transparent = true;
            const qint64 f = (product * modifyFraction(transparent) + 0x8000) >> 16;
            const qint32 v = this->evaluatePath(1, p.workLevel, this->calculateCurrent(), qint32(f));
            p.workLevel = quint16(std::clamp(v, 0, 65535));
            this->markUsed();
            this->stackSelf(p);
            return true;
        }
    }
    if (p.winnerPlayback)
        LEVEL_TRACE("TranparencyLtpPlayEl::refresh - overridden\n");
    this->clearUsed();
    if (t < this->m_startTime && !this->hasFlag(PlayEl::FollowsOwn)) {
        p.pendingPlayEl = this;
        LEVEL_TRACE("TranparencyLtpPlayEl::refresh - unexpired delay\n");
        return true;
    }
    if (!this->hasFlag(PlayEl::Mature)) {
        p.releaseMatchingPlayels(*this);
        this->from = T(std::min<qint32>(p.fxBase, LtpPlayEl<T>::Full));
        if (p.topPlayback == &this->playback())
            this->setFlag(PlayEl::FollowsOwn);
        this->setFlag(PlayEl::Mature);
    }
    this->stackSelf(p);
    return true;
}

template <class T>
bool TransparencyLtpPlayEl<T>::refreshReleasing(PlayParamBase& base)
{
    PlayParam& p = asParam(base);
    LEVEL_TRACE("TranparencyLtpPlayEl::refresh - releasing\n");
    const qint32 t = this->now();
    const qint32 elapsed = t - this->m_startTime;
    if (elapsed < 0) {
        LEVEL_TRACE("TranparencyLtpPlayEl::refresh - releasing, but before startTime - suicide\n");
        this->setState(PlayEl::Ended);
        this->clearUsed();
        return true;
    }
    if (elapsed > this->m_fadeTime) {
        endRelease();
        return true;
    }
    if (!p.winnerPlayback && p.stackCount < 4) {
        this->clearUsed();
        if (!this->hasFlag(PlayEl::Mature)) {
            this->from = this->target;
            this->setFlag(PlayEl::Mature);
        }
        this->stackSelf(p);
        return true;
    }
    if (!this->isUsed() || elapsed >= this->m_fadeTime) {
        endRelease();
        return true;
    }
    const qint64 product = LtpPlayEl<T>::stackProduct(p);
    if (product <= 0) {
        endRelease();
        return true;
    }
    bool transparent = true;
    const qint64 f = (product * modifyFraction(transparent) + 0x8000) >> 16;
    const qint32 v = this->evaluatePath(1, p.workLevel, this->target, qint32(f));
    p.workLevel = quint16(std::clamp(v, 0, 65535));
    this->markUsed();
    this->stackSelf(p);
    return true;
}

// ---- Text

namespace {

std::atomic<TextLookup::Function> g_textLookup{nullptr};

struct LkelWords {
    quint64 w0;
    quint32 w1;
    quint32 w2;
};

// The look element's three words as stored (the record is plain data, 20 bytes).
LkelWords wordsOf(const Lkel& lkel)
{
    static_assert(sizeof(Lkel) == 20);
    LkelWords w{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(&lkel);
    std::memcpy(&w.w0, bytes, 8);
    std::memcpy(&w.w1, bytes + 8, 4);
    std::memcpy(&w.w2, bytes + 12, 4);
    return w;
}

} // namespace

void TextLookup::install(Function function)
{
    g_textLookup.store(function);
}

qint32 TextLookup::lookup(qint32 timeline, quint32 selector, qint32 phase, quint8 step, quint16 word1, quint16 word2)
{
    const Function f = g_textLookup.load(std::memory_order_relaxed);
    return f ? f(timeline, selector, phase, step, word1, word2) : 0;
}

void TextPlayElBase::copyText(const Lkel& lkel, const PlaybackBase& playback)
{
    const LkelWords w = wordsOf(lkel);
    textWord1 = quint16(w.w2);
    textWord2 = quint16(w.w2 >> 16);
    textSelector = ((w.w1 >> 8) & 0x1F) | (((w.w1 >> 5) & 0x7) << 5);
    timelineNumber = -1;
    if (const auto* timeline = dynamic_cast<const TimelinePlayback*>(&playback)) {
        if (const Timeline* t = timeline->timeline())
            timelineNumber = t->userObjectId().getUserNumber();
    }
}

template <class T>
void TextLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data)
{
    LEVEL_TRACE("TextTransparencyLtpPlayEl::initialise\n");
    LtpPlayEl<T>::initialise(lkel, param, data);
    this->setFlag(PlayEl::RecalcEnd);
    baseLevel = T(lkel.getTarget());
    qint32 a = lkel.getFxSize();
    if (sizeof(T) == 2 && param.function && param.function->is16Bit())
        a *= 257;
    amplitude = T(a);
    copyText(lkel, this->playback());
}

template <class T>
void TextLtpPlayEl<T>::calculateEndVal()
{
    const qint32 phase = this->fxPhase();
    const qint64 t = TextLookup::lookup(timelineNumber, textSelector, phase, this->cycle, textWord1, textWord2);
    qint64 d = (qint64(amplitude) * t + 0x8000) >> 16;
    if (this->isFxMirror())
        d = -d;
    this->target = T(qint64(baseLevel) + d); // wraps within the channel width
}

template <class T>
void TextTransparencyLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data)
{
    LEVEL_TRACE("TextTransparencyLtpPlayEl::initialise\n");
    LtpPlayEl<T>::initialise(lkel, param, data);
    copyText(lkel, this->playback());
}

template <class T>
qint32 TextTransparencyLtpPlayEl<T>::calculateFxFrac(qint32 phase)
{
    qint32 t = TextLookup::lookup(timelineNumber, textSelector, phase, this->cycle, textWord1, textWord2);
    if (this->isFxMirror())
        t = 0x10000 - t;
    return t;
}

// ---- Flicker

template <class T>
void FlickerLtpPlayEl<T>::initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data)
{
    LEVEL_TRACE("LtpPlayEl::initialise\n");
    const quint8 low = quint8(lkel.getTarget());
    this->target = sizeof(T) == 1 ? T(low) : T(low * 256);
    this->setTiming(quint8(param.kind), param, data.startTime, data.elementFade, data.elementDelay, lkel.getPath());
    this->fxAmpTarget = 255;
    const LkelWords w = wordsOf(lkel);
    for (int k = 0; k < 4; ++k)
        amplitudes[std::size_t(k)] = quint8(w.w2 >> (8 * k));
    const quint32 f = w.w1;
    const quint32 style = quint32((w.w0 >> 44) & 0xF);
    phases[0] = quint8((((f >> 5) & 0xF) << 4) | style);
    phases[1] = quint8((f >> 5) & 0xFF);
    phases[2] = quint8((((f >> 16) & 0xF) << 4) | ((f >> 9) & 0xF));
    phases[3] = quint8((style << 4) | ((f >> 16) & 0xF));
    this->setFxTiming(lkel, lkel.getFxPeriod(), 0);
}

template <class T>
qint32 FlickerLtpPlayEl<T>::calculateFx(PlayParam&)
{
    const qint64 p = this->fxPhase();
    const FxTable& table = this->playback().engine().curves().fxTable(17);
    static constexpr int multipliers[4] = {1, 2, 4, 8};
    qint64 sum = 0;
    for (int k = 0; k < 4; ++k) {
        const quint16 phase = quint16((p + qint64(phases[std::size_t(k)]) * 256) * multipliers[k]);
        sum += table.evaluate(amplitudes[std::size_t(k)], phase);
    }
    // A table with negative points could give a negative sum: the flicker stays within 0..255.
    const qint64 flicker = std::clamp<qint64>((sum * qint64(this->fxAmp) * 257 + 0x8000) >> 16, 0, 255);
    LEVEL_TRACE("FlickerLtpPlayEl[%p]::calculateFx - fx fraction %x, flicker %d\n", static_cast<void*>(this),
                unsigned(p), int(flicker));
    result = qint32(flicker * 65536 / 255);
    return 0;
}

// ---- Sequences

namespace {

void addTimerUser(VideoTimer& timer, int delta)
{
    timer.userCount = std::max(0, timer.userCount + delta);
}
void addTimerUser(FlickerResultHolder&, int) {}

} // namespace

template <class C>
SequencePlayEl<C>::SequencePlayEl(PlaybackBase& playback, quint32 id, C& clock, const LookSequence& seq)
    : PlayElKvd(playback, id, PlayElClass::Sequence), FxTimingEl<C>(&clock), sequence(&seq)
{
    addTimerUser(clock, 1);
}

template <class C>
SequencePlayEl<C>::~SequencePlayEl()
{
    if (this->pTimer)
        addTimerUser(*this->pTimer, -1);
}

template <class C>
bool SequencePlayEl<C>::initialise(const Lkel& lkel, PlayParam& p, const AddLookData& data)
{
    const LookSequence::Steps* found = sequence ? sequence->find(lkel.getParameterIndex()) : nullptr;
    // The look must give steps for every function a sequence is made for; without any the element
    // is not used (no out-of-range read).
    if (!found || found->empty())
        return false;
    steps = *found;
    param = &p;
    const quint8 function = quint8(p.kind);
    setTiming(function, p, data.startTime, data.elementFade, data.elementDelay, lkel.getPath());
    applyIntensityChange(lkel.getType(), function, data.playFixElement, data.intensityChange);
    if constexpr (std::is_same_v<C, VideoTimer>)
        this->setFxTiming(lkel, 0, 0);
    else
        this->setFlickerLookup();
    this->rate = qint32(qint64(lkel.getFxLength()) * 65536 / 4095);
    const qint64 n = qint64(steps.size());
    const quint32 size = n >= 2 ? quint32(65536 / (n - 1) + 1) & 0xFFFF : 0;
    stepSize = size < 2 ? 0xFFFF : quint16(size);
    setFlag(FxReverse, (lkel.getFlags() & 0x02) != 0);
    return true;
}

template <class C>
quint16 SequencePlayEl<C>::lookupVal(qint32 phase) const
{
    const ParamRange* range = param ? param->dimmerRangeOf() : nullptr;
    if (steps.empty())
        return from;
    const qint64 n = qint64(steps.size());
    phase = std::clamp(phase, 0, 0x10000);
    const qint64 size = stepSize ? stepSize : 0xFFFF;
    const qint64 i = std::min<qint64>(phase / size, n - 1);
    const qint64 f = (phase - i * size) * 65536 / size;
    const qint64 a = qint64(steps[std::size_t(i)]);
    qint64 x = a;
    if (this->rate < f && this->rate < 0x10000) {
        const qint64 g = (f - this->rate) * 65536 / (65536 - this->rate);
        const qint64 b = qint64(steps[std::size_t(std::min<qint64>(i + 1, n - 1))]);
        x = a + (((b - a) * g + 0x8000) >> 16);
    }
    return fractionToLevel(range, qint32(std::clamp<qint64>(x, 0, 0x10000)));
}

template <class C>
quint16 SequencePlayEl<C>::calculateVal()
{
    const qint32 elapsed = now() - m_startTime;
    if (elapsed < 0)
        return from;
    qint32 v = lookupVal(this->fxPhase());
    if (state() != Releasing && m_fadeTime != 0) {
        if (elapsed < m_fadeTime)
            v = evaluatePath(crossfadePath(), from, v, qint32(qint64(elapsed) * 0x10000 / m_fadeTime));
        else
            m_fadeTime = 0;
    }
    LEVEL_TRACE("SequencePlayEl[%p]::calculateCurrent - result %x\n", static_cast<void*>(this), unsigned(v));
    return quint16(std::clamp(v, 0, 65535));
}

template <class C>
quint16 SequencePlayEl<C>::getReleaseVal() const
{
    return steps.empty() ? from : const_cast<SequencePlayEl*>(this)->calculateVal();
}

template <class C>
bool SequencePlayEl<C>::refreshNormal(PlayParamBase& base)
{
    PlayParam& p = asParam(base);
    if (p.winnerPlayback) {
        clearUsed();
        return m_fadeTime != 0;
    }
    if (now() < m_startTime && !hasFlag(FollowsOwn)) {
        p.pendingPlayEl = this;
        return true;
    }
    if (!hasFlag(Mature)) {
        from = p.fxBase;
        if (p.topPlayback == &playback())
            setFlag(FollowsOwn);
        setFlag(Mature);
    }
    quint16 current = calculateVal();
    const quint16 opaque = p.applyReleaseStack(current);
    markUsed();
    p.workLevel = current;
    p.workBase = opaque;
    p.winnerPlayback = &playback();
    p.winnerPlayEl = nullptr;
    if (m_fadeTime != 0)
        p.stackElement(this);
    return m_fadeTime != 0;
}

template <class C>
bool SequencePlayEl<C>::refreshReleasing(PlayParamBase& base)
{
    PlayParam& p = asParam(base);
    const qint32 elapsed = now() - m_startTime;
    if (elapsed >= 0 && isUsed() && elapsed < m_fadeTime) {
        if (!p.winnerPlayback)
            p.stackElement(this);
        return true;
    }
    setState(Ended);
    return true;
}

template class LtpPlayEl<unsigned char>;
template class LtpPlayEl<unsigned short>;
template class TransparencyLtpPlayEl<unsigned char>;
template class TransparencyLtpPlayEl<unsigned short>;
template class TextLtpPlayEl<unsigned char>;
template class TextLtpPlayEl<unsigned short>;
template class TextTransparencyLtpPlayEl<unsigned char>;
template class TextTransparencyLtpPlayEl<unsigned short>;
template class FlickerLtpPlayEl<unsigned char>;
template class FlickerLtpPlayEl<unsigned short>;
template class SequencePlayEl<VideoTimer>;
template class SequencePlayEl<FlickerResultHolder>;
