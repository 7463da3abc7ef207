#include "playback/PlayParam.h"

#include "playback/EngineCurves.h"
#include "playback/PlayEl.h"
#include "playback/PlayFixElement.h"

#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/Assert.h"
#include "nimbet_core/Logging.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

bool ParamTrace::enabled = false;

#define PARAM_TRACE(...)                                                                            \
    do {                                                                                            \
        if (ParamTrace::enabled) [[unlikely]]                                                       \
            _gDebugTrace(0, __VA_ARGS__);                                                           \
    } while (false)

// ---- Function kinds

const char* FunctionKind::name(quint32 kind)
{
    static const char* const names[] = {
        "Intensity", "Cyan", "Magenta", "Yellow", "Colour Temperature", "Amber", "White", "Strobe",
        "Pan", "Tilt", "Colour Mode", "Colour", "Colour Mode 2", "Colour 2", "Gobo Mode", "Gobo",
        "Gobo <> Mode", "Gobo <>", "Gobo Mode 2", "Gobo 2", "Gobo <> Mode 2", "Gobo <> 2", "Iris",
        "Warm White", "Cool White", "Hue", "Saturation", "Brightness"};
    return kind < std::size(names) ? names[kind] : "";
}

// ---- The parameter-change hook

namespace {

struct HookState {
    std::mutex mutex;
    std::atomic<bool> installed{false};
    ParameterChangeHook::Function function = nullptr;
    void* context = nullptr;
};

HookState& hookState()
{
    static auto* state = new HookState; // never destroyed: the playback thread may outlive statics
    return *state;
}

} // namespace

void ParameterChangeHook::install(Function function, void* context)
{
    HookState& s = hookState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.function = function;
    s.context = context;
    s.installed.store(function != nullptr);
}

void ParameterChangeHook::remove()
{
    install(nullptr, nullptr);
}

bool ParameterChangeHook::isInstalled()
{
    return hookState().installed.load(std::memory_order_relaxed);
}

bool ParameterChangeHook::call(qint32 fixtureElementId, quint32 kind)
{
    HookState& s = hookState();
    if (!s.installed.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.function)
        return false;
    s.function(fixtureElementId, kind, s.context);
    return true;
}

// ---- Range conversions

qint32 levelToFraction(const ParamRange* range, qint32 level)
{
    if (!range)
        return 0;
    return qint32(range->positionOf(quint16(std::clamp(level, 0, 65535))));
}

quint16 fractionToLevel(const ParamRange* range, qint32 fraction)
{
    if (!range)
        return 0;
    return range->valueAt(quint32(std::clamp(fraction, 0, 0x10000)));
}

// ---- PlayParamBase

void PlayParamBase::forgetCurrent(Stack::iterator position)
{
    if (position->get() != m_currentPlayEl)
        return;
    m_currentPlayEl = position == m_playEls.begin() ? nullptr : std::prev(position)->get();
}

PlayParamBase::Stack::iterator PlayParamBase::eraseAt(Stack::iterator position)
{
    forgetCurrent(position);
    return erasePlayEl(position);
}

PlayParamBase::Stack::iterator PlayParamBase::erasePlayEl(Stack::iterator position)
{
    aboutToErase(position);
    return m_playEls.erase(position);
}

void PlayParamBase::addPlayEl(std::unique_ptr<PlayEl>& handle, bool replaceSamePlayback)
{
    if (!handle)
        return;
    PlayEl* el = handle.get();
    const PlaybackBase* P = &el->playback();
    const qint16 priority = priorityOf(*P);
    const bool t = el->isTransparent();
    bool passed = false;
    auto note = [&](const PlayEl* e) {
        if (e == m_currentPlayEl)
            passed = true;
    };

    // The insertion point.
    std::size_t ins = m_playEls.size();
    bool found = false;
    if (replaceSamePlayback) {
        bool walkPassed = false;
        for (std::size_t i = 0; i < m_playEls.size(); ++i) {
            if (&m_playEls[i]->playback() == P) {
                ins = i;
                found = true;
                break;
            }
            if (m_playEls[i].get() == m_currentPlayEl)
                walkPassed = true;
        }
        if (found)
            passed = walkPassed;
    }
    if (!found) {
        for (std::size_t i = 0; i < m_playEls.size(); ++i) {
            if (priorityOf(m_playEls[i]->playback()) <= priority) {
                ins = i;
                found = true;
                break;
            }
            note(m_playEls[i].get());
        }
    }
    if (!found) {
        m_playEls.push_back(std::move(handle));
        handle.reset();
        return;
    }

    // Replace an element of the same slot, or insert.
    std::size_t elPos = m_playEls.size();
    std::unique_ptr<PlayEl> replaced;
    std::size_t i = ins;
    while (i < m_playEls.size() && &m_playEls[i]->playback() == P) {
        PlayEl* e = m_playEls[i].get();
        if (e->elementId() == el->elementId()
            && (passed || (!e->isUsed() && !t) || e->state() == PlayEl::Ended)) {
            aboutToErase(m_playEls.begin() + std::ptrdiff_t(i));
            forgetCurrent(m_playEls.begin() + std::ptrdiff_t(i));
            replaced = std::move(m_playEls[i]);
            m_playEls.erase(m_playEls.begin() + std::ptrdiff_t(i));
            std::size_t k = i;
            while (k > ins) {
                const PlayEl* above = m_playEls[k - 1].get();
                if (&above->playback() == P && above->lookNumber() == el->lookNumber()
                    && above->elementId() > el->elementId())
                    break;
                --k;
            }
            m_playEls.insert(m_playEls.begin() + std::ptrdiff_t(k), std::move(handle));
            elPos = k;
            break;
        }
        note(e);
        ++i;
    }
    if (!replaced) {
        // Insert after the elements of the same look with a larger element id.
        std::size_t k = ins;
        // passed must reflect the elements above the new element's place.
        passed = false;
        for (std::size_t j = 0; j < ins; ++j)
            note(m_playEls[j].get());
        while (k < m_playEls.size()) {
            const PlayEl* e = m_playEls[k].get();
            if (&e->playback() == P && e->lookNumber() == el->lookNumber() && e->elementId() > el->elementId()) {
                note(e);
                ++k;
            } else {
                break;
            }
        }
        m_playEls.insert(m_playEls.begin() + std::ptrdiff_t(k), std::move(handle));
        elPos = k;
    } else {
        // Recompute passed for the elements above the new element.
        passed = false;
        for (std::size_t j = 0; j < elPos; ++j)
            note(m_playEls[j].get());
    }
    handle = std::move(replaced);

    // Retire what the new element supersedes.
    int transparentCount = 0;
    auto it = m_playEls.begin() + std::ptrdiff_t(elPos) + 1;
    while (it != m_playEls.end()) {
        PlayEl* e = it->get();
        bool erase = false;
        bool updatePassed = true;
        if (&e->playback() != P) {
            erase = e->state() == PlayEl::Ended && !e->playback().running;
        } else if (e->elementId() != el->elementId()) {
            erase = e->state() == PlayEl::Ended;
        } else {
            if (e->isTransparent() && ++transparentCount >= 4) {
                erase = true;
                updatePassed = false;
            }
            if (!erase)
                erase = passed || (!e->isUsed() && !t) || e->state() == PlayEl::Ended;
        }
        if (updatePassed)
            note(e);
        if (erase)
            it = eraseAt(it);
        else
            ++it;
    }
}

void PlayParamBase::releaseWhere(const PlaybackBase& playback, qint32 start, qint32 fade, bool anyId, quint32 elementId)
{
    bool passed = false;
    bool first = true;
    auto it = m_playEls.begin();
    while (it != m_playEls.end()) {
        PlayEl* e = it->get();
        if (&e->playback() == &playback && (anyId || e->elementId() == quint16(elementId))) {
            if (passed)
                e->clearUsed();
            if (e == m_currentPlayEl)
                passed = true;
            const bool kept = e->release(*this, start, fade, first);
            first = false;
            if (!kept) {
                it = eraseAt(it);
                continue;
            }
        } else if (e == m_currentPlayEl) {
            passed = true;
        }
        ++it;
    }
}

void PlayParamBase::releasePlayEl(const PlaybackBase& playback, qint32 start, quint32 elementId, qint32 fade)
{
    releaseWhere(playback, start, fade, false, elementId);
}

void PlayParamBase::releasePlayback(const PlaybackBase& playback, qint32 start, qint32 fade)
{
    releaseWhere(playback, start, fade, true, 0);
}

void PlayParamBase::reorderPlayback(const PlaybackBase& playback)
{
    bool passed = false;
    auto it = m_playEls.begin();
    for (; it != m_playEls.end(); ++it) {
        if (&(*it)->playback() == &playback)
            break;
        if (it->get() == m_currentPlayEl)
            passed = true;
    }
    if (it == m_playEls.end())
        return;
    if (passed)
        (*it)->clearUsed();
    std::unique_ptr<PlayEl> moving = std::move(*it);
    m_playEls.erase(it);
    const qint16 priority = priorityOf(playback);
    auto to = std::find_if(m_playEls.begin(), m_playEls.end(),
                           [&](const std::unique_ptr<PlayEl>& e) { return priorityOf(e->playback()) <= priority; });
    m_playEls.insert(to, std::move(moving));
}

void PlayParamBase::removePlayback(const PlaybackBase& playback)
{
    auto it = m_playEls.begin();
    while (it != m_playEls.end()) {
        if (&(*it)->playback() == &playback)
            it = eraseAt(it);
        else
            ++it;
    }
}

// ---- PlayParam

PlayParam::PlayParam(quint32 k, PlayFixElement& owner, const Parameter* fn, quint16 curve, bool inv)
    : kind(k), function(fn), invert(inv), dimmerCurve(curve), outputParam(this), m_owner(&owner)
{
    m_is16Bit = fn && fn->is16Bit();
    const quint16 d = defaultLevel();
    output = level = fxBase = workLevel = workBase = d;
    lastOutput = prevOutput = d;
    if (k >= 1 && k <= 3 && d == 0 && scaledByIntensity())
        lastOutput = prevOutput = full();
    if (ParameterChangeHook::call(owner.fixtureElementId(), kind))
        notified = true;
    publish();
}

unsigned PlayParam::getDefaultPath() const
{
    return function ? unsigned(std::clamp(function->crossfade, 0, 2)) : 1;
}

void PlayParam::aboutToErase(Stack::iterator position)
{
    if (winnerPlayEl == position->get())
        winnerPlayEl = nullptr;
    if (pendingPlayEl == position->get())
        pendingPlayEl = nullptr;
    for (quint16 i = 0; i < stackCount; ++i) {
        if (releaseStack[i] == position->get()) {
            std::copy(releaseStack.begin() + i + 1, releaseStack.begin() + stackCount, releaseStack.begin() + i);
            --stackCount;
            break;
        }
    }
}

void PlayParam::setFunction(const Parameter* fn)
{
    function = fn;
    m_is16Bit = fn && fn->is16Bit();
}

quint16 PlayParam::defaultLevel() const
{
    return function ? function->defaultValue : 0;
}

const ParamRange* PlayParam::firstRange() const
{
    return function && !function->ranges.empty() ? &function->ranges.front() : nullptr;
}

const ParamRange* PlayParam::dimmerRangeOf() const
{
    return function ? function->defaultRange() : nullptr;
}

bool PlayParam::isVirtual() const
{
    return function && function->isVirtual;
}

bool PlayParam::scaledByIntensity() const
{
    return function && function->followsVirtualIntensity;
}

qint32 PlayParam::fraction() const
{
    return levelToFraction(firstRange(), value());
}

void PlayParam::setFraction(qint32 f)
{
    output = fractionToLevel(firstRange(), f);
}

const EngineCurves& PlayParam::curves() const
{
    return m_owner->curves();
}

void PlayParam::runElements()
{
    workLevel = workBase = defaultLevel();
    offset = 0;
    stackCount = 0;
    winnerPlayback = nullptr;
    winnerPlayEl = nullptr;
    pendingPlayEl = nullptr;
    prevOutput = lastOutput;
    prevActive = active;
    prevTopPlayback = topPlayback;
    m_currentPlayEl = nullptr;
    for (auto& e : m_playEls) {
        m_currentPlayEl = e.get();
        if (!e->refresh(*this))
            break;
    }
}

qint64 PlayParam::overriddenShare(qint64 share, quint16& envelope, qint64& transparentShare) const
{
    const auto mul16 = [](qint64 a, qint64 b) { return qint32((a * b + 0x8000) >> 16); };
    transparentShare = 0x10000;
    for (int i = int(stackCount) - 1; i >= 0; --i) {
        bool transparent = false;
        const qint32 m = releaseStack[std::size_t(i)]->modifyFraction(transparent);
        if (transparent)
            transparentShare = mul16(transparentShare, 0x10000 - m);
        else
            share = mul16(share, 0x10000 - m);
    }
    if (envelope >= share / 2) {
        envelope = quint16(share / 2);
    } else {
        const qint64 old = share;
        share = (old * envelope * 2 + 0x8000) >> 16;
        envelope = quint16((old * envelope * 2 + 0x8000) >> 17);
    }
    return share;
}

void PlayParam::applyReleaseStack(unsigned otherPath, bool intensityStyle)
{
    qint32 f = 0;
    bool first = true;
    for (int i = int(stackCount) - 1; i >= 0; --i) {
        PlayEl* e = releaseStack[std::size_t(i)];
        const quint16 r = e->getReleaseVal();
        const bool transparency = e->elementClass() == PlayElClass::Transparency;
        quint16 v = workLevel;
        if (intensityStyle) {
            e->modify(v, f, r, workLevel, 0);
            workLevel = v;
            if (!transparency)
                workBase = workLevel;
        } else if (transparency) {
            e->modify(v, f, r, workLevel, first ? 0xFFFFFFFFu : 0u);
            workLevel = v;
        } else {
            e->modify(v, f, r, workLevel, otherPath);
            workLevel = v;
            workBase = workLevel;
        }
        if (f != 0)
            first = false;
    }
}

void PlayParam::notifyIfChanged()
{
    if (notified || !ParameterChangeHook::isInstalled())
        return;
    if ((active && (output != prevOutput || forceNotify || topPlayback != prevTopPlayback)) || active != prevActive) {
        forceNotify = false;
        if (ParameterChangeHook::call(m_owner->fixtureElementId(), kind))
            notified = true;
    }
}

void PlayParam::refresh(PlayFixElement& owner)
{
    runElements();
    if (!winnerPlayback && stackCount > 0)
        applyReleaseStack(owner.intensityReleasing ? 2 : 0, false);
    level = workLevel;
    fxBase = workBase;
    topPlayback = winnerPlayback;
    if (winnerPlayEl && winnerPlayEl->elementClass() == PlayElClass::DmxRecord) {
        output = level;
    } else {
        const qint64 f = full();
        if (scaledByIntensity()) {
            const qint32 v = owner.applyVirtualIntensity(offset + level, m_is16Bit);
            qint64 c = curves().applyDimmer(dimmerCurve, v, m_is16Bit);
            c = std::clamp<qint64>(c, 0, f);
            output = quint16(invert ? f - c : c);
        } else {
            qint64 v = qint64(offset) + level;
            if (invert)
                v = f - v;
            output = clampFull(v);
        }
    }
    if (topPlayback)
        PARAM_TRACE("PlayParam[%d]::refresh - result %x (%x,%d)\n", int(kind), unsigned(output), unsigned(level), offset);
    lastOutput = output;
    notifyIfChanged();
}

namespace {

constexpr quint64 FxHasEffect = 1;
constexpr quint64 FxMirror = 2;
constexpr quint64 FxReverse = 4;

} // namespace

void PlayParam::publish()
{
    const PlayEl* winner = winnerPlayEl;
    const quint64 count = std::min<std::size_t>(m_playEls.size(), 255);
    const quint64 word = quint64(output) | (quint64(lastOutput) << 16) | (quint64(level) << 32)
                         | (quint64(active ? 1 : 0) << 48) | (quint64(winner ? quint8(winner->elementClass()) : 0) << 49)
                         | (count << 56);
    const PlayEl* current = m_currentPlayEl;
    FxReadout fx;
    const bool hasEffect = current && current->fxReadout(m_is16Bit, fx);
    const quint64 path = current ? current->crossfadePath() : 0;
    const quint64 flags = (hasEffect ? FxHasEffect : 0) | (fx.mirror ? FxMirror : 0) | (fx.reverse ? FxReverse : 0);
    const quint64 fxWord = quint64(fx.table) | (quint64(fx.style) << 16) | (path << 32) | (flags << 36)
                           | (quint64(fx.size & 0xFFFFFF) << 40);
    const quint64 top = quint64(quint32(topPlayback ? topPlayback->objectId : -1)) | (quint64(quint32(fx.active)) << 32);
    const quint64 timing = quint64(quint32(fx.period)) | (quint64(quint32(fx.offset)) << 32);

    // One writer (the playback thread): the count goes odd, the words are written, the count
    // goes even again.
    const quint32 sequence = m_publishSequence.load(std::memory_order_relaxed);
    m_publishSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_published.store(word, std::memory_order_relaxed);
    m_publishedTop.store(top, std::memory_order_relaxed);
    m_publishedFx.store(fxWord, std::memory_order_relaxed);
    m_publishedTiming.store(timing, std::memory_order_relaxed);
    m_publishSequence.store(sequence + 2, std::memory_order_release);
}

PlayParam::Snapshot PlayParam::snapshot() const
{
    quint64 word, top, fxWord, timing;
    for (;;) {
        const quint32 before = m_publishSequence.load(std::memory_order_acquire);
        if (before & 1) {
            std::this_thread::yield();
            continue;
        }
        word = m_published.load(std::memory_order_relaxed);
        top = m_publishedTop.load(std::memory_order_relaxed);
        fxWord = m_publishedFx.load(std::memory_order_relaxed);
        timing = m_publishedTiming.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_publishSequence.load(std::memory_order_relaxed) == before)
            break;
    }
    Snapshot s;
    s.output = quint16(word);
    s.lastOutput = quint16(word >> 16);
    s.level = quint16(word >> 32);
    s.active = ((word >> 48) & 1) != 0;
    s.winnerClass = PlayElClass((word >> 49) & 0x7F);
    s.elementCount = quint8(word >> 56);
    s.topPlaybackId = qint32(quint32(top));
    s.currentPath = quint8((fxWord >> 32) & 0x0F);
    const quint64 flags = (fxWord >> 36) & 0x0F;
    s.hasEffect = (flags & FxHasEffect) != 0;
    if (s.hasEffect) {
        s.effect.table = quint16(fxWord);
        s.effect.style = quint16(fxWord >> 16);
        s.effect.size = quint32(fxWord >> 40);
        s.effect.mirror = (flags & FxMirror) != 0;
        s.effect.reverse = (flags & FxReverse) != 0;
        s.effect.period = qint32(quint32(timing));
        s.effect.offset = qint32(quint32(timing >> 32));
        s.effect.active = qint32(quint32(top >> 32));
    }
    return s;
}

void PlayParam::releaseMatchingPlayels(const PlayEl& el)
{
    auto it = std::find_if(m_playEls.begin(), m_playEls.end(), [&](const auto& e) { return e.get() == &el; });
    if (it == m_playEls.end())
        return;
    for (++it; it != m_playEls.end(); ++it) {
        PlayEl* e = it->get();
        if (e == &el) {
            NIMBET_INTERNAL_ERROR("Assert: '(*it).get() != &playel' is FALSE");
            return;
        }
        if (&e->playback() == &el.playback() && e->elementId() == el.elementId() && e->state() != PlayEl::Releasing)
            e->release(*this, el.startTime(), el.fadeTime(), true);
    }
}

void PlayParam::doVirtualRGB(PlayFixElement& owner)
{
    const qint64 f = full();
    qint64 y = 0;
    for (int i = 0; i < 3; ++i) {
        const PlayParam* c = owner.colourParam(i);
        if (!c)
            continue;
        qint64 v = c->value();
        if (m_is16Bit && !c->is16Bit())
            v = v | (v << 8);
        v = std::clamp<qint64>(v, 0, f);
        const qint64 share = ((f - v) << 16) / f;
        y += (share * PlayFixElement::LuminanceWeights[i] + 0x8000) >> 16;
    }
    const qint64 o = (y * output + 0x8000) >> 16;
    PARAM_TRACE("PlayParam::doVirtualRGB - %x,%x,%x -> %x * %x -> %x\n",
                unsigned(owner.colourParam(0) ? owner.colourParam(0)->value() : 0),
                unsigned(owner.colourParam(1) ? owner.colourParam(1)->value() : 0),
                unsigned(owner.colourParam(2) ? owner.colourParam(2)->value() : 0), unsigned(y), unsigned(output),
                unsigned(o));
    output = quint16(std::clamp<qint64>(curves().applyDimmer(dimmerCurve, qint32(o), m_is16Bit), 0, f));
    lastOutput = output;
    notifyIfChanged();
}

// ---- IntensityPlayParam

IntensityPlayParam::IntensityPlayParam(PlayFixElement& owner, const Parameter* fn, quint16 curve)
    : PlayParam(FunctionKind::Intensity, owner, fn, curve, false)
{
    setFunction(fn);
}

void IntensityPlayParam::setFunction(const Parameter* fn)
{
    PlayParam::setFunction(fn);
    dimmerRange = nullptr;
    if (fn) {
        for (const ParamRange& r : fn->ranges) {
            if (r.flags & ParamRange::DefaultRange) {
                dimmerRange = &r;
                break;
            }
        }
    }
}

void IntensityPlayParam::refresh(PlayFixElement& owner)
{
    runElements();
    if (!winnerPlayback && stackCount > 0) {
        owner.intensityReleasing = true;
        applyReleaseStack(0, true);
    }
    level = workLevel;
    fxBase = workBase;
    topPlayback = winnerPlayback;
    qint64 c = qint64(level) + offset;
    if (dimmerRange && c >= dimmerRange->from && c <= dimmerRange->to)
        c = fractionToLevel(dimmerRange, owner.applyMasters(levelToFraction(dimmerRange, qint32(c))));
    const qint64 v = std::clamp<qint64>(c, 0, full());
    if (isVirtual()) {
        owner.intensityScale = qint32(m_is16Bit ? v + (v >> 15) : v * 257 + (v >> 7));
        output = quint16(v);
    } else if (owner.hasColourFlag(PlayFixElement::VirtualColour)) {
        output = quint16(v);
    } else {
        output = quint16(std::clamp<qint64>(curves().applyDimmer(dimmerCurve, qint32(v), m_is16Bit), 0, full()));
    }
    if (topPlayback)
        PARAM_TRACE("IntensityPlayParam::refresh - result %x (%x,%d)\n", unsigned(output), unsigned(level), offset);
    if (owner.hasColourFlag(PlayFixElement::VirtualColour) && !owner.hasColourFlag(PlayFixElement::HueParams))
        return;
    lastOutput = output;
    notifyIfChanged();
}

// ---- HueTablePlayParam

HueTablePlayParam::HueTablePlayParam(quint32 k, PlayFixElement& owner, const Parameter* fn, quint16 curve)
    : PlayParam(k, owner, fn, curve, false)
{
    active = false;
    prevActive = false;
    publish();
}

void HueTablePlayParam::refresh(PlayFixElement& owner)
{
    const PlayEl* previousWinner = winnerPlayEl;
    runElements();
    if (winnerPlayEl != previousWinner) {
        if (!winnerPlayEl) {
            useHueTable = true;
        } else if (winnerPlayEl->elementClass() == PlayElClass::DmxRecord) {
            useHueTable = false;
        } else if (winnerPlayEl->elementClass() == PlayElClass::Level) {
            useHueTable = !winnerPlayEl->holdsFullFxAmplitude(m_is16Bit);
        } else {
            useHueTable = true;
        }
    }
    qint64 v;
    if (useHueTable) {
        v = owner.hueTableValue(kind) & 0xFF;
        if (m_is16Bit)
            v = v | (v << 8);
        level = quint16(v);
        fxBase = quint16(v);
        if (offset != 0) {
            v = v + qint64(offset) * (qint64(hueHold) - v) / full();
            level = clampFull(v);
        }
    } else if (owner.intensityReleasing) {
        v = hueHold;
        level = hueHold;
    } else {
        v = workLevel;
        level = workLevel;
        fxBase = workBase;
        topPlayback = winnerPlayback;
        hueHold = workLevel;
    }
    v = std::clamp<qint64>(v, 0, full());
    if (scaledByIntensity())
        v = std::clamp<qint64>(curves().applyDimmer(dimmerCurve, owner.applyVirtualIntensity(qint32(v), m_is16Bit), m_is16Bit), 0, full());
    output = quint16(v);
    active = offset != 0;
    lastOutput = output;
    notifyIfChanged();
    for (int i = 0; i < 3; ++i) {
        if (PlayParam* p = owner.colourParam(i)) {
            p->active = !active;
            p->lastOutput = p->output;
            p->notifyIfChanged();
        }
    }
}

quint16 PlayParam::applyReleaseStack(quint16& current) const
{
    quint16 opaque = current;
    for (int i = int(stackCount) - 1; i >= 0; --i) {
        PlayEl* e = releaseStack[std::size_t(i)];
        qint32 fraction = 0;
        e->modify(current, fraction, e->getReleaseVal(), current, 0);
        if (!e->isTransparent())
            opaque = current;
    }
    return opaque;
}
