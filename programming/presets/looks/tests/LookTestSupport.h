#pragma once
// Small fixture models for the look preset tests (RGB, inverted cyan, colour temperature, a hue
// table of named sources, a plain dimmer), a project with real fixtures, and the raw 20 bytes of
// a look entry next to the bytes expected from its fields.

#include "programming/presets/CueCompiler.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/looks/LookPresetCatalog.h"

#include "model/fixtures/FixtureElement.h"
#include "output/tests/PatchCacheTestSupport.h"
#include "programming/Lkel.h"
#include "programming/Look.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QString>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace LookTest {

static_assert(sizeof(Lkel) == 20);

enum class ModelKind { Rgb, InvertedCyan, ColourTemperature, HueTable, Dimmer };

inline FixtureModel lookModel(ModelKind kind)
{
    FixtureModel m = ModelTest::barModel(1, 5);
    FixtureModelElement& e = m.elements[0];
    quint16 offset = 0;
    const auto add = [&](quint32 function, quint16 flags = ParamRange::DefaultRange) {
        Parameter p;
        p.type = Parameter::Ltp8;
        p.offset = offset++;
        p.ranges.push_back({0, 255, QString(), flags, 0});
        e.parameters.emplace(function, std::move(p));
    };
    add(0);
    switch (kind) {
    case ModelKind::Rgb:
        add(1);
        add(2);
        add(3);
        e.flags = FixtureModelElement::ColourMixFlag;
        break;
    case ModelKind::InvertedCyan:
        add(1, ParamRange::DefaultRange | ParamRange::Reversed);
        add(2, ParamRange::DefaultRange | ParamRange::Reversed);
        add(3, ParamRange::DefaultRange | ParamRange::Reversed);
        e.flags = FixtureModelElement::ColourMixFlag;
        break;
    case ModelKind::ColourTemperature:
        add(4);
        break;
    case ModelKind::HueTable: {
        const std::pair<quint32, const char*> sources[] = {{20, "Red"}, {21, "Green"}, {22, "Blue"}, {23, "White"}};
        for (const auto& [function, name] : sources) {
            add(function);
            HueTable table;
            table.id = function;
            table.name = QString::fromLatin1(name);
            m.hueTables.push_back(table);
        }
        e.flags = FixtureModelElement::HueParamsFlag;
        break;
    }
    case ModelKind::Dimmer:
        break;
    }
    return m;
}

// The entry's bytes as the look stores them in memory, in hex.
inline std::string hex(const void* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
inline std::string bytesOf(const Lkel& lkel)
{
    return hex(&lkel, sizeof(Lkel));
}

// The expected entry, field by field, in the layout of its three words and two time codes.
struct Golden {
    quint32 element = 0;
    quint32 target = 0;
    quint32 mode = 0;
    quint32 channel = 0;
    quint32 type = 0;
    quint32 value = 0;
    quint32 flags = 0;
    quint32 once = 0;
    quint32 table = 0;
    quint32 scale = 0;
    quint32 period = 0;
    quint32 amplitude = 0;
    quint32 offset = 0;
    quint32 length = 0;
    quint16 fade = 0;
    quint16 delay = 0;

    std::string bytes() const
    {
        const quint64 w0 = quint64(element) | quint64(target) << 16 | quint64(mode) << 28 | quint64(channel) << 32
                           | quint64(type) << 40 | quint64(value) << 48;
        const quint32 w1 = flags | once << 5 | table << 8 | scale << 13 | period << 20;
        const quint32 w2 = amplitude | offset << 8 | length << 20;
        unsigned char raw[20];
        std::memcpy(raw, &w0, 8);
        std::memcpy(raw + 8, &w1, 4);
        std::memcpy(raw + 12, &w2, 4);
        std::memcpy(raw + 16, &fade, 2);
        std::memcpy(raw + 18, &delay, 2);
        return hex(raw, 20);
    }
};

// A project with the real presets registered.
class LookProject : public PatchTest::PatchProject {
protected:
    void SetUp() override
    {
        PatchTest::PatchProject::SetUp();
        LookPresetCatalog::registerAll();
    }
    void TearDown() override
    {
        LookPresetCatalog::unregisterAll();
        PatchCache::instance().clear();
        PatchTest::PatchProject::TearDown();
    }

    std::vector<quint32> fixtures(int count, ModelKind kind = ModelKind::Rgb)
    {
        const quint32 model = addModel(lookModel(kind));
        std::vector<quint32> list;
        for (int i = 0; i < count; ++i)
            list.push_back(addFixture(model));
        return list;
    }
    quint32 elementOf(quint32 fixtureId) { return fixture(fixtureId)->getElementIds().front(); }

    template <class R>
    static TimelineEl element(qint32 type, const std::vector<quint32>& fixtureList, const R& record)
    {
        TimelineEl e;
        e.setType(type);
        *e.parameters.template record<R>() = record;
        for (quint32 f : fixtureList)
            e.linkedRows.insert(FixOrGroupKey::fixture(quint16(f)));
        return e;
    }

    // The look of an element starting at 0 and lasting durationMs.
    static Look started(const TimelineEl& e, qint32 durationMs = 10000, qint32 fadeIn = 0)
    {
        LookAccumulator accumulator;
        CueCompiler::addStart(TimelineFragment(e, TimelineFragment::NoFrameArray, 0, durationMs, fadeIn, 0), accumulator,
                              0);
        return accumulator.toLook(0);
    }

    // The entries of one element, by channel.
    static std::vector<Lkel> entriesOf(const Look& look, quint32 element)
    {
        std::vector<Lkel> out;
        for (const Lkel& l : look.entries)
            if (l.getElementIndex() == element)
                out.push_back(l);
        std::sort(out.begin(), out.end(),
                  [](const Lkel& a, const Lkel& b) { return a.getParameterIndex() < b.getParameterIndex(); });
        return out;
    }
    static std::optional<Lkel> entry(const Look& look, quint32 element, quint8 channel)
    {
        for (const Lkel& l : look.entries)
            if (l.getElementIndex() == element && l.getParameterIndex() == channel)
                return l;
        return std::nullopt;
    }
};

} // namespace LookTest
