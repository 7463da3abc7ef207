#pragma once
// Play parameters: the engine's state of one function (intensity, a colour, pan, a gobo wheel...)
// of one fixture element. A parameter owns a precedence-ordered stack of play elements, lets them
// decide each pass which one sets its level, applies effect offsets, masters, the fixture's dimmer
// curve and inversion, and publishes one 16-bit output that the output drivers read.
//
// The stack machinery lives in PlayParamBase, which the content-target and audio parameters
// share; PlayParam adds the level computation and IntensityPlayParam, OtherColourPlayParam and
// HueTablePlayParam refine it. Everything runs on the playback thread; nothing here locks, except
// the short lock around a call of the parameter-change hook.

#include "playback/PlayEl.h"

#include <QtCore/QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

class EngineCurves;
class PlayFixElement;
struct Parameter;
struct ParamRange;

// The trace switch of the parameters (off): when on, refreshes write their results to the debug
// trace.
namespace ParamTrace {
extern bool enabled;
}

// Function kinds (the standard function ids of the fixture model).
namespace FunctionKind {
enum : quint32 {
    Intensity = 0,
    Cyan = 1,
    Magenta = 2,
    Yellow = 3,
    ColourTemperature = 4,
    Amber = 5,
    White = 6,
    Strobe = 7,
    Pan = 8,
    Tilt = 9,
    ColourMode = 10,
    Colour = 11,
    ColourMode2 = 12,
    Colour2 = 13,
    GoboMode = 14,
    Gobo = 15,
    GoboRotationMode = 16,
    GoboRotation = 17,
    GoboMode2 = 18,
    Gobo2 = 19,
    GoboRotationMode2 = 20,
    GoboRotation2 = 21,
    Iris = 22,
    WarmWhite = 23,
    CoolWhite = 24,
    Hue = 25,
    Saturation = 26,
    Brightness = 27,
};
// The display name of a kind 0-27 ("Intensity" ... "Brightness"); empty for others.
const char* name(quint32 kind);
} // namespace FunctionKind

// The process-wide parameter-change callback of the plan view: called as
// hook(fixture element id, kind, context) when a parameter's displayed state changed. The plan
// installs it when it starts and removes it when it stops (any thread). The playback thread calls
// it under a lock that installing and removing also take, so a context is never used after its
// owner removed the hook.
namespace ParameterChangeHook {
using Function = void (*)(qint32 fixtureElementId, quint32 kind, void* context);
void install(Function function, void* context);
void remove();
bool isInstalled();
// Calls the hook if one is installed; false when none is.
bool call(qint32 fixtureElementId, quint32 kind);
} // namespace ParameterChangeHook

class PlayParamBase {
public:
    using Stack = std::vector<std::unique_ptr<PlayEl>>;

    PlayParamBase() = default;
    virtual ~PlayParamBase() = default;
    PlayParamBase(const PlayParamBase&) = delete;
    PlayParamBase& operator=(const PlayParamBase&) = delete;

    // The crossfade path an element uses when its own path was left to the parameter.
    virtual unsigned getDefaultPath() const = 0;
    // Takes ownership of the element. An older element it replaces is handed back through the same
    // handle and the caller destroys it; otherwise the handle is left empty.
    virtual void addPlayEl(std::unique_ptr<PlayEl>& element, bool replaceSamePlayback);
    // Fades out the playback's elements of one element id (release) or of any id.
    virtual void releasePlayEl(const PlaybackBase& playback, qint32 start, quint32 elementId, qint32 fade);
    virtual void releasePlayback(const PlaybackBase& playback, qint32 start, qint32 fade);
    // After the playback's priority changed: moves its first element to its new place.
    virtual void reorderPlayback(const PlaybackBase& playback);
    // Drops the playback's elements at once.
    virtual void removePlayback(const PlaybackBase& playback);
    virtual void aboutToErase(Stack::iterator /*position*/) {}
    // Destroys the element at the position; returns the position of the next element.
    virtual Stack::iterator erasePlayEl(Stack::iterator position);

    const Stack& playEls() const { return m_playEls; }
    PlayEl* currentPlayEl() const { return m_currentPlayEl; }

protected:
    static qint16 priorityOf(const PlaybackBase& playback) { return playback.settings.priority; }
    // Before an element leaves the stack: the walk boundary moves to the element above it.
    void forgetCurrent(Stack::iterator position);
    // Erases with the boundary kept valid.
    Stack::iterator eraseAt(Stack::iterator position);
    void releaseWhere(const PlaybackBase& playback, qint32 start, qint32 fade, bool anyId, quint32 elementId);

    Stack m_playEls;
    PlayEl* m_currentPlayEl = nullptr; // the element refreshing now; after a refresh the last one
};

class PlayParam : public PlayParamBase {
public:
    PlayParam(quint32 kind, PlayFixElement& owner, const Parameter* function, quint16 dimmerCurve, bool invert);

    unsigned getDefaultPath() const override;
    void aboutToErase(Stack::iterator position) override;
    // Once per pass (the owning element's refresh).
    virtual void refresh(PlayFixElement& owner);

    // Called by a transparency element at maturity: older elements of its playback and element id
    // below it that are not releasing start their release with its start and fade.
    void releaseMatchingPlayels(const PlayEl& transparency);

    // The virtual-colour intensity: scales this (intensity) parameter's output by the luminance of
    // the colour parameters, applies the dimmer curve and notifies.
    void doVirtualRGB(PlayFixElement& owner);

    // After a model change (the record lives in the new model).
    virtual void setFunction(const Parameter* function);
    void setOutputParam(PlayParam* p) { outputParam = p ? p : this; }
    void setDimmerCurve(quint16 curve) { dimmerCurve = curve; }
    void setInvert(bool on) { invert = on; }
    void requestNotify() { forceNotify = true; }
    // The change notification after lastOutput was set: calls the hook once until the state is
    // read, when the output, the activity or the winning playback changed.
    void notifyIfChanged();

    // Pushes an element onto the release stack while there is room (at most 4).
    void stackElement(PlayEl* element)
    {
        if (stackCount < ReleaseStackSize)
            releaseStack[stackCount++] = element;
    }
    // Passes a new level down through the elements still releasing under it, newest last, and
    // answers the level below the topmost transparent ones.
    quint16 applyReleaseStack(quint16& current) const;
    // For an element overridden by a newer winner: its share (0x10000 = whole) scaled down by the
    // opaque elements releasing over it, the transparent ones scaling transparentShare instead
    // (from 0x10000); then held under the element's falling envelope, which follows it down.
    // Answers the share.
    qint64 overriddenShare(qint64 share, quint16& envelope, qint64& transparentShare) const;

    bool is16Bit() const { return m_is16Bit; }
    quint16 full() const { return m_is16Bit ? 0xFFFF : 0xFF; }
    quint16 defaultLevel() const;
    // The function's first range, and its dimmer range (first range flagged 2, else the last not
    // flagged 1, else the first); null without ranges.
    const ParamRange* firstRange() const;
    const ParamRange* dimmerRangeOf() const;
    bool isVirtual() const;
    bool scaledByIntensity() const;
    // The value of this parameter as the channels see it: the output of its output parameter.
    quint16 value() const { return outputParam->output; }
    // levelToFraction of the first range and the value.
    qint32 fraction() const;
    // Sets this parameter's own output to fractionToLevel of the first range.
    void setFraction(qint32 f);
    const PlayEl* winnerElement() const { return winnerPlayEl; }
    PlayFixElement& owner() const { return *m_owner; }
    const EngineCurves& curves() const;

    static constexpr int ReleaseStackSize = 4;

    const quint32 kind;
    const Parameter* function;
    bool invert;
    quint16 dimmerCurve;
    PlayParam* outputParam;
    quint16 output = 0;
    quint16 level = 0;
    qint32 offset = 0;
    quint16 fxBase = 0;
    const PlaybackBase* topPlayback = nullptr;
    quint16 lastOutput = 0;
    bool active = true;
    bool forceNotify = false;
    bool prevActive = true;
    quint16 prevOutput = 0;
    const PlaybackBase* prevTopPlayback = nullptr;
    quint16 workLevel = 0;
    quint16 workBase = 0;
    quint16 stackCount = 0;
    std::array<PlayEl*, ReleaseStackSize> releaseStack{};
    const PlaybackBase* winnerPlayback = nullptr;
    PlayEl* winnerPlayEl = nullptr;
    PlayEl* pendingPlayEl = nullptr;
    std::atomic<bool> notified{false};

    // What readers on other threads see of the parameter: values and ids, never element or
    // playback pointers. The playback thread publishes it at the end of every pass of its
    // element, in a few atomic words framed by a sequence count; a reader takes the words of one
    // pass without a lock (it tries again when a publication ran meanwhile), so whatever the
    // playback thread frees meanwhile is never reached and no reading mixes two passes.
    struct Snapshot {
        quint16 output = 0;
        quint16 lastOutput = 0;
        quint16 level = 0;
        bool active = false;
        PlayElClass winnerClass = PlayElClass::Other;
        quint8 elementCount = 0;     // at most 255 shown
        qint32 topPlaybackId = -1;   // object id of the winning playback, -1 none
        // The element that refreshed last in the pass (the one that settled the level): its
        // crossfade path (0 without one) and, when it is a level element of this parameter's
        // width running an effect, that effect.
        quint8 currentPath = 0;
        bool hasEffect = false;
        FxReadout effect;
    };
    Snapshot snapshot() const;
    void publish();

protected:
    // Steps 1 and 2 of every refresh: reset the working record and walk the elements.
    void runElements();
    // Applies the release stack over the working level (no winner): transparency elements with
    // path all ones for the first tint, the others with path snapPath.
    void applyReleaseStack(unsigned otherPath, bool intensityStyle);
    quint16 clampFull(qint64 v) const { return quint16(v < 0 ? 0 : (v > full() ? full() : v)); }

    PlayFixElement* m_owner;
    bool m_is16Bit = false;
    // Odd while a publication is being written.
    std::atomic<quint32> m_publishSequence{0};
    std::atomic<quint64> m_published{0};      // output, last output, level, active, class, count
    std::atomic<quint64> m_publishedTop{0};   // top playback id, effect active time
    std::atomic<quint64> m_publishedFx{0};    // table, style, path, flags, size
    std::atomic<quint64> m_publishedTiming{0}; // effect period, offset
};

class IntensityPlayParam final : public PlayParam {
public:
    IntensityPlayParam(PlayFixElement& owner, const Parameter* function, quint16 dimmerCurve);
    void refresh(PlayFixElement& owner) override;
    void setFunction(const Parameter* function) override;
    const ParamRange* dimmerRange = nullptr; // first range flagged 2, or none
};

class OtherColourPlayParam final : public PlayParam {
public:
    OtherColourPlayParam(quint32 kind, PlayFixElement& owner, const Parameter* function, quint16 dimmerCurve)
        : PlayParam(kind, owner, function, dimmerCurve, false)
    {
    }
};

class HueTablePlayParam final : public PlayParam {
public:
    HueTablePlayParam(quint32 kind, PlayFixElement& owner, const Parameter* function, quint16 dimmerCurve);
    void refresh(PlayFixElement& owner) override;
    bool useHueTable = true;
    quint16 hueHold = 0;
};

// The 16.16 fraction of a level within a range, and the level at a fraction (the fixture model's
// conversions; 0 for no range).
qint32 levelToFraction(const ParamRange* range, qint32 level);
quint16 fractionToLevel(const ParamRange* range, qint32 fraction);
