#pragma once
// Level play elements: a look element becomes the level of one parameter. An element fades from
// the level found on the parameter to its target along a crossfade path after an optional delay,
// adds an effect offset from an effect table on top, and on release fades out again, leaving the
// level below visible. Variants add a tint that never wins (transparency), a level that follows a
// text (text), a flicker signal (flicker) and a stepped sequence of levels (sequence).
//
// Every class but the sequences is a template on the channel width T: unsigned char for 8-bit
// parameters, unsigned short for 16-bit ones. All arithmetic is 16.16 fixed point, rounding by
// adding 0x8000 before the shift; nothing allocates during a refresh.

#include "playback/PlayEl.h"
#include "playback/PlayParam.h"

#include <array>
#include <type_traits>
#include <vector>

class Lkel;
class LookSequence;
struct AddLookData;

// The trace switch of the level elements (off): when on, refreshes write their steps to the
// debug trace.
namespace LevelTrace {
extern bool enabled;
}

template <class T>
class LtpPlayEl : public PlayElKvd, public FxTimingEl<FxTimer> {
    static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>);

public:
    static constexpr qint32 Full = std::is_same_v<T, unsigned char> ? 255 : 65535;

    LtpPlayEl(PlaybackBase& playback, quint32 id, FxTimer* timer, PlayElClass cls = PlayElClass::Level)
        : PlayElKvd(playback, id, cls), FxTimingEl<FxTimer>(timer)
    {
    }

    // From a look element (the add data supplies start, fade, delay, effect phase reference,
    // intensity change and the play fixture element).
    virtual void initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data);
    // A direct level without effect.
    void initialise(PlayParam& param, quint16 level, qint32 start, qint32 fade, unsigned path, IntensityChange change,
                    const PlayFixElement* element);

    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase& param) override;
    quint16 getReleaseVal() const override { return from; }
    qint32 heldLevel() const override { return target; }
    bool fxReadout(bool is16Bit, FxReadout& out) const override
    {
        if (is16Bit != (sizeof(T) == 2) || !hasFxTiming())
            return false;
        out.table = fxTable;
        out.size = quint32(fxAmp) << 8;
        out.period = getFxPeriod();
        out.offset = getFxOffset();
        out.active = getFxActive();
        out.style = getFxStyle();
        out.mirror = isFxMirror();
        out.reverse = isFxReverse();
        return true;
    }
    bool holdsFullFxAmplitude(bool is16Bit) const override
    {
        return is16Bit == (sizeof(T) == 2) && qint32(fxAmpTarget) == Full;
    }

    // The faded level now, updating fxAmp.
    quint16 calculateCurrent();
    virtual void calculateEndVal() {}
    // The signed effect offset of this pass.
    virtual qint32 calculateFx(PlayParam& param);

    T getTarget() const { return target; }
    T getFxSize() const { return fxAmp; }
    quint16 getFxTable() const { return fxTable; }
    bool isFxMirror() const { return hasFlag(FxMirror); }
    bool isFxReverse() const { return hasFlag(FxReverse); }

    T target = 0;
    T from = 0;
    T fxAmpTarget = 0;
    T fxAmp = 0;
    quint16 fxTable = 0;
    T fxOut = 0;
    T fxHeld = 0;
    quint16 overrideEnvelope = 0x8000;

protected:
    void stackSelf(PlayParam& p) { p.stackElement(this); }
    // The product of (0x10000 − modifyFraction) over the stacked elements, last first.
    static qint32 stackProduct(PlayParam& p);
};

// A tint: never wins, always stacks itself and bends the level toward its own target.
template <class T>
class TransparencyLtpPlayEl : public LtpPlayEl<T> {
public:
    TransparencyLtpPlayEl(PlaybackBase& playback, quint32 id, FxTimer* timer)
        : LtpPlayEl<T>(playback, id, timer, PlayElClass::Transparency)
    {
    }
    bool modify(quint16& out, qint32& fraction, quint16 from, quint16 to, unsigned path) override;
    qint32 modifyFraction(bool& transparent) override;
    quint16 getReleaseVal() const override { return this->target; }
    bool isTransparent() const override { return true; }
    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase& param) override;
    // The tint strength of the effect at a phase (full strength without an effect table).
    virtual qint32 calculateFxFrac(qint32 phase);

private:
    void endRelease();
};

// The text lookup of the text generator: the 16.16 fraction a text gives at a phase and step
// (timeline user number or −1, text selector, phase, completed steps, the two text words). Until
// a text generator installs itself every lookup gives 0 (no text set up: no change).
namespace TextLookup {
using Function = qint32 (*)(qint32 timeline, quint32 selector, qint32 phase, quint8 step, quint16 word1, quint16 word2);
void install(Function function);
qint32 lookup(qint32 timeline, quint32 selector, qint32 phase, quint8 step, quint16 word1, quint16 word2);
} // namespace TextLookup

// The text of a text element, copied from its look element.
struct TextPlayElBase {
    quint16 textWord1 = 0;
    quint16 textWord2 = 0;
    quint32 textSelector = 0;
    qint32 timelineNumber = -1;
    void copyText(const Lkel& lkel, const PlaybackBase& playback);
};

// The level follows a text rendered on the fixture elements.
template <class T>
class TextLtpPlayEl : public LtpPlayEl<T>, public TextPlayElBase {
public:
    TextLtpPlayEl(PlaybackBase& playback, quint32 id, FxTimer* timer) : LtpPlayEl<T>(playback, id, timer) {}
    void initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data) override;
    void calculateEndVal() override;
    T baseLevel = 0;
    T amplitude = 0;
};

// A tint whose strength follows the text.
template <class T>
class TextTransparencyLtpPlayEl : public TransparencyLtpPlayEl<T>, public TextPlayElBase {
public:
    TextTransparencyLtpPlayEl(PlaybackBase& playback, quint32 id, FxTimer* timer)
        : TransparencyLtpPlayEl<T>(playback, id, timer)
    {
    }
    void initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data) override;
    qint32 calculateFxFrac(qint32 phase) override;
};

// An intensity element that produces a flicker signal (four harmonics of effect table 17) for the
// colour sequences of the same fixture element; it adds no offset of its own.
template <class T>
class FlickerLtpPlayEl : public LtpPlayEl<T>, public FlickerResultHolder {
public:
    FlickerLtpPlayEl(PlaybackBase& playback, quint32 id, FxTimer* timer) : LtpPlayEl<T>(playback, id, timer) {}
    void initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data) override;
    qint32 calculateFx(PlayParam& param) override;
    FlickerResultHolder& holder() { return *this; }
    std::array<quint8, 4> amplitudes{};
    std::array<quint8, 4> phases{};
};

// Steps through the values of a look sequence; the phase comes from the effect timing of a video
// timer or directly from a flicker result. The step list is copied, so the element never reads
// the look after it was built.
template <class C>
class SequencePlayEl : public PlayElKvd, public FxTimingEl<C> {
public:
    SequencePlayEl(PlaybackBase& playback, quint32 id, C& clock, const LookSequence& sequence);
    ~SequencePlayEl() override;
    // False when the sequence has no steps for the function: the element must not be used.
    bool initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data);
    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase& param) override;
    quint16 getReleaseVal() const override;
    quint16 calculateVal();
    quint16 lookupVal(qint32 phase) const;
    bool isFxReverse() const { return hasFlag(FxReverse); }

    const LookSequence* sequence;
    std::vector<quint32> steps;
    PlayParam* param = nullptr;
    quint16 stepSize = 0xFFFF;
    quint16 from = 0;
};

extern template class LtpPlayEl<unsigned char>;
extern template class LtpPlayEl<unsigned short>;
extern template class TransparencyLtpPlayEl<unsigned char>;
extern template class TransparencyLtpPlayEl<unsigned short>;
extern template class TextLtpPlayEl<unsigned char>;
extern template class TextLtpPlayEl<unsigned short>;
extern template class TextTransparencyLtpPlayEl<unsigned char>;
extern template class TextTransparencyLtpPlayEl<unsigned short>;
extern template class FlickerLtpPlayEl<unsigned char>;
extern template class FlickerLtpPlayEl<unsigned short>;
extern template class SequencePlayEl<VideoTimer>;
extern template class SequencePlayEl<FlickerResultHolder>;
