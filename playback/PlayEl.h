#pragma once
// Play elements: the engine's live instance of one look element on one parameter (one function of
// one fixture element). A parameter keeps its elements in a precedence-ordered stack and refreshes
// them from the top every pass; through the parameter's refresh state the elements decide which
// of them sets the level (the latest takes precedence), which ones only fade or tint it, and which
// effect offsets are added on top.
//
// This header holds the common base PlayEl with its refresh protocol, the lighting-level base
// PlayElKvd, the per-class object pools and the effect timing FxTimingEl<T> that turns a clock
// into a 16-bit effect phase. Play elements live on the playback thread only: they are created,
// refreshed, released and deleted there, so neither the pools nor the clocks take locks.
//
// All fractions are 16.16 fixed point (0x10000 = 1); times are playback ticks of 10 ms.

#include "playback/Playback.h"

#include <QtCore/QtGlobal>

#include <array>
#include <cstddef>
#include <new>

class Lkel;
class PlayFixElement;
class PlayParam;
class PlayParamBase;

// The result a flicker element writes each refresh and the colour sequence after it reads as its
// phase.
struct FlickerResultHolder {
    qint32 result = 0;
};

// The effect a level element runs, as readers of a parameter's state see it.
struct FxReadout {
    quint16 table = 0;
    quint32 size = 0; // the amplitude now, shifted left by 8
    qint32 period = 0;
    qint32 offset = 0;
    qint32 active = 0; // the active time per period
    quint16 style = 0;
    bool mirror = false;
    bool reverse = false;
};

// What a parameter needs to know of an element's class without a virtual call or a cast.
enum class PlayElClass : quint8 {
    Other = 0,
    Level,         // LtpPlayEl and the text and flicker level elements
    Transparency,  // TransparencyLtpPlayEl and TextTransparencyLtpPlayEl
    Sequence,
    Video,
    DmxRecord,
    LiveVideo,
    Dali,
    Media,
    Audio,
};

class PlayEl {
public:
    enum State : quint8 { Normal = 0, Releasing = 1, Ended = 2 };
    enum Flag : quint8 {
        Used = 0x01,          // contributed during the last refresh
        Mature = 0x02,        // start value taken from the parameter
        FollowsOwn = 0x04,    // at maturity the parameter's top playback was this one's own
        RecalcEnd = 0x08,     // level elements recompute their end value every refresh
        FxMirror = 0x10,
        FxReverse = 0x20,
        DefaultPath = 0x40,   // the crossfade path was chosen by rule; a release asks again
        FxReleasePath = 0x80, // a running effect fades out along path 2 on release
    };
    static constexpr quint32 NoId = 0xFFFFFFFFu;

    // id: low half the look element's index (elementId), high half the playback's look counter
    // (lookNumber); all ones for direct levels.
    PlayEl(PlaybackBase& playback, quint32 id, PlayElClass cls = PlayElClass::Other)
        : m_playback(&playback), m_elementId(quint16(id)), m_lookNumber(quint16(id >> 16)), m_class(cls)
    {
    }
    virtual ~PlayEl() = default;
    PlayEl(const PlayEl&) = delete;
    // Elements come from fixed-size pools, one per object size (so per concrete class in
    // practice): a pool's first block holds 32 objects, each further block twice the previous one,
    // without upper bound. Creation takes the head of the free list, deletion pushes the object
    // back; the memory returns to the system only at exit. Playback thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Objects currently taken from the pool of a size (tests and benchmarks).
    static std::size_t pooledObjects(std::size_t size);
    PlayEl& operator=(const PlayEl&) = delete;

    // Nothing calls it; calling it is a fatal trap.
    [[noreturn]] virtual void unsupportedOperation();
    // Fades one value by the element's own fade: before the start out = from (true), at or after
    // the end out = to (false), during the fade the crossfade path's value between to and from at
    // the part still to run (written to fraction), capped at 65535 (true). path 0 = own path.
    virtual bool modify(quint16& out, qint32& fraction, quint16 from, quint16 to, unsigned path);
    // The 16.16 share of the element's fade done (of a release: still to run).
    virtual qint32 modifyFraction(bool& transparent);
    virtual quint16 getReleaseVal() const { return 0; }
    // Starts a release fade; a release only ever gets shorter. False when there is nothing to
    // fade and killIfNoFade is false (the caller then erases the element).
    virtual bool release(PlayParamBase& param, qint32 start, qint32 fade, bool killIfNoFade);
    virtual bool refreshEnded(PlayParamBase&) { return true; }
    virtual bool refreshReleasing(PlayParamBase& param) = 0;
    virtual bool refreshNormal(PlayParamBase& param) = 0;
    virtual bool isTransparent() const = 0;
    virtual void setTiming(quint8 function, PlayParamBase& param, qint32 start, qint32 fade, qint32 delay, quint8 path);
    virtual void kill() { setState(Ended); }
    // A level element of the given width whose effect amplitude target is at its maximum (the hue
    // table then gives way to it).
    virtual bool holdsFullFxAmplitude(bool /*is16Bit*/) const { return false; }
    // The level a level element fades to; −1 for other elements.
    virtual qint32 heldLevel() const { return -1; }
    // A level element of the given width that runs an effect fills in the effect; false for
    // every other element.
    virtual bool fxReadout(bool /*is16Bit*/, FxReadout& /*out*/) const { return false; }

    // The refresh protocol: dispatches by state. True: the parameter goes on to the next element;
    // false: this element settled the level.
    bool refresh(PlayParamBase& param)
    {
        switch (state()) {
        case Normal:
            return refreshNormal(param);
        case Releasing:
            return refreshReleasing(param);
        default:
            return refreshEnded(param);
        }
    }

    PlaybackBase& playback() const { return *m_playback; }
    qint32 startTime() const { return m_startTime; }
    qint32 fadeTime() const { return m_fadeTime; }
    State state() const { return State(m_stateByte >> 4); }
    quint8 crossfadePath() const { return m_stateByte & 0x0F; }
    quint8 flags() const { return m_flags; }
    bool hasFlag(Flag f) const { return (m_flags & f) != 0; }
    bool isUsed() const { return hasFlag(Used); }
    quint16 elementId() const { return m_elementId; }
    quint16 lookNumber() const { return m_lookNumber; }
    PlayElClass elementClass() const { return m_class; }

    void setFlag(Flag f, bool on = true) { m_flags = on ? quint8(m_flags | f) : quint8(m_flags & ~f); }
    void clearUsed() { setFlag(Used, false); }
    void setState(State s) { m_stateByte = quint8((m_stateByte & 0x0F) | (quint8(s) << 4)); }
    void setCrossfadePath(unsigned p) { m_stateByte = quint8((m_stateByte & 0xF0) | (p & 0x0F)); }

protected:
    // The owning playback's time now.
    qint32 now() const { return m_playback->time; }
    // Marks the element used and its playback's content active.
    void markUsed()
    {
        m_flags |= Used;
        m_playback->contentActive = true;
    }
    // The base fade fraction: 0 before the start, elapsed share during the fade, 0x10000 after; for
    // a releasing element 0x10000 minus that.
    qint32 fadeFraction() const;
    // Crossfade path evaluation on the owning engine's paths.
    qint32 evaluatePath(unsigned path, qint32 to, qint32 from, qint32 fraction) const;
    qint32 pathShape(unsigned path, qint32 progress) const;

    PlaybackBase* m_playback;
    qint32 m_startTime = 0;
    qint32 m_fadeTime = 0;
    quint8 m_stateByte = 0; // low nibble crossfade path, high nibble state
    quint8 m_flags = 0;
    quint16 m_elementId;
    quint16 m_lookNumber;
    PlayElClass m_class;
};

// The base of the lighting-level elements (level, sequence, video): the path rules of its
// fade-in timing and the intensity-change rule.
class PlayElKvd : public PlayEl {
public:
    // The look's intensity change for a fixture element: none, rising from zero, going to zero.
    enum IntensityChange : quint8 { NoChange = 0, RisingFromZero = 1, FallingToZero = 2 };

    using PlayEl::PlayEl;
    bool isTransparent() const override { return false; }
    // The base timing, with the path rules by function: path 0 takes the function's crossfade
    // type; 8-15 map to 1, 12, 13 by function as tabled in the element code.
    void setTiming(quint8 function, PlayParamBase& param, qint32 start, qint32 fade, qint32 delay, quint8 path) override;
    // Runs after setTiming for elements made from a look (look element type given) or, with
    // lkelType −1, for direct levels.
    void applyIntensityChange(int lkelType, quint8 function, const PlayFixElement* element, IntensityChange change);
};

// ---- Effect timing

namespace FxClock {
// The 32-bit clock time of an effect clock.
inline qint32 timeOf(const FxTimer* t) { return t ? qint32(t->time) : 0; }
inline qint32 timeOf(const VideoTimer* t) { return t ? t->time : 0; }
inline qint32 timeOf(const FlickerResultHolder* t) { return t ? t->result : 0; }
} // namespace FxClock

// The effect-timing part of an element: a period, an offset, an active share and a shot count
// over a clock T (FxTimer, VideoTimer or FlickerResultHolder), with one of the precompiled lookup
// variants chosen once so that a frame calls it without branching on options.
template <class T>
class FxTimingEl {
public:
    using Lookup = qint32 (*)(FxTimingEl&);

    explicit FxTimingEl(T* timer) : pTimer(timer) {}

    // From a look element: period (at least 1), offset so that the phase is 0 at the clock time
    // phaseReference when the element's offset is 0, active share duration / rateBase (whole period
    // when rateBase is 0 or the share is 0), shots, style and the direction flags.
    void setFxTiming(const Lkel& lkel, qint32 rateBase, qint32 phaseReference);
    // Video clocks: a plain, reverse, bounce or reverse-and-bounce run over the period.
    void setVideoFxTiming(qint32 period, bool reverse, bool bounce);
    // Flicker-fed clocks: the phase is the holder's result.
    void setFlickerLookup() { lookup = &flickerLookup; }

    // The effect phase 0..0x10000; 0 before any timing was set.
    qint32 fxPhase() { return lookup ? lookup(*this) : 0; }
    bool hasFxTiming() const { return lookup != nullptr; }

    qint32 getFxPeriod() const { return period; }
    qint32 getFxOffset() const { return offset; }
    qint32 getFxActive() const { return qint32((qint64(period) * rate + 0x8000) >> 16); }
    quint8 getFxNshots() const { return shotsLeft; }
    quint16 getFxStyle() const { return style; }

    static qint32 flickerLookup(FxTimingEl& e) { return FxClock::timeOf(e.pTimer); }

    Lookup lookup = nullptr;
    T* pTimer;
    qint32 period = 1;
    qint32 offset = 0;
    qint32 rate = 0x10000;
    quint16 lastHalf = 0;
    quint8 shotsLeft = 0;
    quint8 cycle = 0;
    quint16 style = 0;
};

// The lookup variants. Flags: Duty (active share below the whole period), AtEnd (run in the last
// share instead of the first), Shots (limited number of periods), Reverse, Bounce, Count (count
// completed periods in cycle).
template <class T, bool Duty, bool AtEnd, bool Shots, bool Reverse, bool Bounce, bool Count>
qint32 fxLookup(FxTimingEl<T>& e)
{
    qint32 v;
    if (Shots && e.shotsLeft == 0) {
        v = 0x10000;
    } else {
        qint32 p = 0;
        if (e.pTimer) {
            const qint64 position = (qint64(FxClock::timeOf(e.pTimer)) + e.offset) * 0x10000 / e.period;
            p = qint32(quint16(quint64(position)));
        }
        if constexpr (Duty) {
            if (e.rate <= 0)
                v = 0x10000;
            else if constexpr (!AtEnd)
                v = p < e.rate ? qint32(qint64(p) * 0x10000 / e.rate) : 0x10000;
            else
                v = 0x10000 - p < e.rate ? qint32((qint64(p) + e.rate - 0x10000) * 0x10000 / e.rate) : 0;
        } else {
            v = p;
        }
        if constexpr (Shots || Bounce || Count) {
            if (v < 2 * qint32(e.lastHalf)) {
                if constexpr (Bounce)
                    e.cycle ^= 1;
                if constexpr (Shots) {
                    --e.shotsLeft;
                    if (e.shotsLeft == 0)
                        v = 0x10000;
                }
                if constexpr (Count)
                    e.cycle = quint8(e.cycle + 1);
            }
            e.lastHalf = quint16(v / 2);
        }
    }
    if constexpr (Bounce)
        return e.cycle == 1 ? 0x10000 - v : v;
    else if constexpr (Reverse)
        return 0x10000 - v;
    else
        return v;
}

// The index of a (Reverse, Bounce, Count) triple among the compiled ones.
enum class FxDirection : int { None = 0, Reverse = 1, Bounce = 2, Count = 3, ReverseCount = 4, ReverseBounce = 5 };

// The compiled variant for the flags (ReverseBounce only without Duty, AtEnd and Shots).
template <class T>
typename FxTimingEl<T>::Lookup selectFxLookup(bool duty, bool atEnd, bool shots, FxDirection direction);

extern template void FxTimingEl<FxTimer>::setFxTiming(const Lkel&, qint32, qint32);
extern template void FxTimingEl<VideoTimer>::setFxTiming(const Lkel&, qint32, qint32);
extern template void FxTimingEl<FxTimer>::setVideoFxTiming(qint32, bool, bool);
extern template void FxTimingEl<VideoTimer>::setVideoFxTiming(qint32, bool, bool);
