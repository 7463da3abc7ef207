#pragma once
// The element look builders: the loops that hand every fixture element a timeline element drives
// to the element's preset module, each with its place among the targets, its group index, its
// model element and the fade and delay the element's spread gives that place. The preset module
// writes the look entries of one fixture element into the accumulator.
//
// Three builders: indexed (every target position its own index), grouped (adjacent targets taken
// together in buddy groups whose index repeats every `repeat` groups) and pixels (the pixels of a
// pixel matrix with a 2-D spread). Runs on a build worker; reads the committed project.

#include "programming/presets/ElementTargets.h"

#include "archive/ObjectPtr.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

class LookAccumulator;
class TimelineFragment;

// What a preset module's prepare step sees. Targets are given to the 1-D builders, the pixel
// matrix's size to the pixel builder.
struct LookPresetContext {
    const TimelineFragment& fragment;
    const ElementTargets* targets = nullptr;
    qint32 width = 0;
    qint32 height = 0;
    LookAccumulator& accumulator;
};

// One fixture element handed to a preset module.
struct LookEmit {
    quint32 index = 0;  // 1-D: the target or group index
    quint32 count = 0;  // 1-D: the count or the repeat
    qint32 column = 0;  // pixels
    qint32 row = 0;     // pixels
    quint32 elementId = 0;
    const FixtureModelElement* modelElement = nullptr;
    qint32 targetNumber = -1;
    qint32 duration = 0; // ms; the order the preset passes to the accumulator
    qint32 fade = 0;     // ticks, after the spread
    qint32 delay = 0;    // ticks, from the spread
};

// A preset that becomes look entries per fixture element. One fresh module per builder run holds
// the preset's state for that run.
class LookPresetModule {
public:
    virtual ~LookPresetModule() = default;
    // False builds nothing.
    virtual bool prepare(const LookPresetContext& context) = 0;
    // The look entries of one fixture element. (Not named emit: Qt keeps that word as a macro.)
    virtual void emitElement(const LookEmit& element, LookAccumulator& accumulator) = 0;
};

using LookPresetFactory = std::function<std::unique_ptr<LookPresetModule>()>;

// The preset modules by element type. The look presets register themselves; a type without a
// module builds nothing.
namespace LookPresets {
void registerModule(qint32 elementType, LookPresetFactory factory);
std::unique_ptr<LookPresetModule> create(qint32 elementType);
} // namespace LookPresets

// The model element of a fixture element, keeping the last fixture and its model: the elements
// of one fixture lie next to each other in target order and cost one fixture and one model
// lookup. Null skips the fixture element.
class FixtureElementModelCache {
public:
    explicit FixtureElementModelCache(int databaseId = 0) : m_databaseId(databaseId) {}
    const FixtureModelElement* lookup(quint32 elementId);

private:
    int m_databaseId;
    qint64 m_fixture = -1;
    Archive::ConstObjectPtr<Fixture> m_fixtureObject;
    Archive::ConstObjectPtr<FixtureModel> m_model;
};

namespace ElementLookBuilder {
void buildIndexed(LookPresetModule& preset, const TimelineFragment& fragment, const ElementTargets& targets,
                  LookAccumulator& accumulator);
void buildGrouped(LookPresetModule& preset, const TimelineFragment& fragment, const ElementTargets& targets,
                  quint16 buddy, quint16 repeat, LookAccumulator& accumulator);
void buildPixels(LookPresetModule& preset, const TimelineFragment& fragment, LookAccumulator& accumulator,
                 qint32 targetNumber, quint32 pixelMatrix);
} // namespace ElementLookBuilder
