#pragma once
// Small in-memory fixture models and a playback without a running engine, for the tests of play
// elements, parameters and fixture elements.

#include "playback/LevelPlayEl.h"
#include "playback/PlayFixElement.h"
#include "playback/PlaybackEngine.h"

#include "model/fixtures/FixtureModel.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace playtest {

struct FunctionSpec {
    quint32 kind;
    int type = Parameter::Ltp8; // Ltp16 for 16-bit
    quint16 defaultValue = 0;
    bool isVirtual = false;
    bool scaled = false;         // scaled by the virtual intensity
    quint16 from = 0;
    quint16 to = 0;              // 0: the full range of the type
    quint16 rangeFlags = ParamRange::DefaultRange;
    int crossfade = Parameter::Linear;
    quint16 offset = 0;
};

inline std::shared_ptr<FixtureModel> model(std::initializer_list<FunctionSpec> functions, quint16 flags = 0)
{
    auto m = std::make_shared<FixtureModel>();
    FixtureModelElement element;
    element.flags = flags;
    quint16 channel = 0;
    for (const FunctionSpec& f : functions) {
        Parameter p;
        p.type = f.type;
        p.defaultValue = f.defaultValue;
        p.isVirtual = f.isVirtual;
        p.followsVirtualIntensity = f.scaled;
        p.crossfade = f.crossfade;
        p.offset = f.isVirtual ? 0xFFFF : channel;
        if (!f.isVirtual)
            channel = quint16(channel + (Parameter::is16Bit(f.type) ? 2 : 1));
        ParamRange r;
        r.from = f.from;
        r.to = f.to ? f.to : Parameter::maximumOf(f.type);
        r.flags = f.rangeFlags;
        r.name = QStringLiteral("Range");
        p.ranges.push_back(r);
        element.parameters[f.kind] = p;
    }
    m->elements.push_back(element);
    return m;
}

// A playback with a settable time and priority, outside any running engine.
struct TestPlayback : PlaybackBase {
    TestPlayback(PlaybackEngine& engine, qint32 id, qint16 priority = 0) : PlaybackBase(engine, id)
    {
        settings.priority = priority;
        running = true;
    }
};

template <class T = unsigned char>
std::unique_ptr<PlayEl> level(PlaybackBase& playback, PlayParam& param, quint16 value, qint32 start, qint32 fade,
                              quint32 id = 1, unsigned path = 1)
{
    auto el = std::make_unique<LtpPlayEl<T>>(playback, id, &playback.fxTimer);
    el->initialise(param, value, start, fade, path, PlayElKvd::NoChange, nullptr);
    return el;
}

inline void add(PlayParam& param, std::unique_ptr<PlayEl> el, bool replaceSame = false)
{
    param.addPlayEl(el, replaceSame);
}

} // namespace playtest
