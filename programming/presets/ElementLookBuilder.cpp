#include "programming/presets/ElementLookBuilder.h"

#include "programming/presets/LookAccumulator.h"

#include "archive/ArchiveAccess.h"
#include "model/PixelMatrix.h"
#include "model/fixtures/FixtureElement.h"
#include "playback/SpreadGeometry.h"
#include "programming/TimelineFragment.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

std::mutex g_modulesMutex;
std::map<qint32, LookPresetFactory>& modules()
{
    static std::map<qint32, LookPresetFactory> table;
    return table;
}

// The seed of the random spread order: the element's row (its first linked row's number).
quint16 spreadSeed(const TimelineFragment& fragment)
{
    const auto& rows = fragment.getTimelineEl().linkedRows;
    return rows.empty() ? 0 : rows.begin()->number();
}

qint32 durationOf(const TimelineFragment& fragment)
{
    return fragment.end() - fragment.start();
}

qint32 fadeInTicks(const TimelineFragment& fragment)
{
    return std::max(fragment.fadeIn(), 0) / 10;
}

struct Timing {
    qint32 fade = 0;
    qint32 delay = 0;
};

Timing stepTiming(const SpreadGeometry& spread, const TimelineFragment& fragment, quint32 index)
{
    quint32 fade = quint32(fadeInTicks(fragment));
    qint32 delay = 0;
    spread.stepTiming(index, fade, delay);
    return {qint32(fade), delay};
}

// The target count of the 1-D builders: last position + 1 over a position map, else the list's
// length.
quint32 targetCount(const ElementTargets& targets)
{
    if (!targets.positions().empty())
        return targets.positions().rbegin()->first + 1;
    return quint32(targets.elements().size());
}

} // namespace

namespace LookPresets {

void registerModule(qint32 elementType, LookPresetFactory factory)
{
    std::lock_guard lock(g_modulesMutex);
    if (factory)
        modules()[elementType] = std::move(factory);
    else
        modules().erase(elementType);
}

std::unique_ptr<LookPresetModule> create(qint32 elementType)
{
    LookPresetFactory factory;
    {
        std::lock_guard lock(g_modulesMutex);
        const auto it = modules().find(elementType);
        if (it == modules().end())
            return nullptr;
        factory = it->second;
    }
    return factory();
}

} // namespace LookPresets

const FixtureModelElement* FixtureElementModelCache::lookup(quint32 elementId)
{
    const Archive::ConstObjectPtr<FixtureElement> element(
        Archive::getObject(FixtureElement::ArrayId, elementId, m_databaseId));
    if (!element)
        return nullptr;
    const qint64 fixture = element->getFixtureId();
    if (fixture != m_fixture || !m_model) {
        m_fixtureObject = Archive::ConstObjectPtr<Fixture>(Archive::getObject(Fixture::ArrayId, quint32(fixture), m_databaseId));
        if (!m_fixtureObject) {
            m_model = {};
            return nullptr;
        }
        m_model = Archive::ConstObjectPtr<FixtureModel>(
            Archive::getObject(FixtureModel::ArrayId, m_fixtureObject->getFixtureModelId(), m_databaseId));
        if (!m_model)
            return nullptr;
        m_fixture = fixture;
    }
    return m_model->element(element->getModelElementNumber());
}

namespace ElementLookBuilder {

void buildIndexed(LookPresetModule& preset, const TimelineFragment& fragment, const ElementTargets& targets,
                  LookAccumulator& accumulator)
{
    if (!preset.prepare(LookPresetContext{fragment, &targets, 0, 0, accumulator}))
        return;
    const quint32 count = targetCount(targets);
    SpreadGeometry spread;
    spread.initFromElement(fragment.getTimelineEl(), spreadSeed(fragment), qint32(count), -1);
    FixtureElementModelCache cache;
    const qint32 duration = durationOf(fragment);

    const auto emitAt = [&](quint32 index, quint32 id) {
        const FixtureModelElement* model = cache.lookup(id);
        if (!model)
            return;
        const Timing timing = stepTiming(spread, fragment, index);
        LookEmit e;
        e.index = index;
        e.count = count;
        e.elementId = id;
        e.modelElement = model;
        e.targetNumber = targets.targetNumber();
        e.duration = duration;
        e.fade = timing.fade;
        e.delay = timing.delay;
        preset.emitElement(e, accumulator);
    };

    if (!targets.positions().empty()) {
        for (const auto& [position, ids] : targets.positions())
            for (quint32 id : ids)
                emitAt(position, id);
        return;
    }
    for (quint32 i = 0; i < count; ++i)
        emitAt(i, targets.elements()[i]);
}

void buildGrouped(LookPresetModule& preset, const TimelineFragment& fragment, const ElementTargets& targets,
                  quint16 buddy, quint16 repeat, LookAccumulator& accumulator)
{
    if (!preset.prepare(LookPresetContext{fragment, &targets, 0, 0, accumulator}))
        return;
    const quint32 count = targetCount(targets);
    const quint32 b = buddy == 0 ? 1 : buddy;
    quint32 groups = repeat;
    if (repeat < 2)
        groups = (count + b - 1) / b;
    const quint32 R = std::max<quint32>(groups, 1); // an empty target list has no group to repeat
    SpreadGeometry spread;
    spread.initFromElement(fragment.getTimelineEl(), spreadSeed(fragment), qint32(count), -1);
    FixtureElementModelCache cache;
    const qint32 duration = durationOf(fragment);

    const auto emitIn = [&](quint32 group, const Timing& timing, quint32 id) {
        const FixtureModelElement* model = cache.lookup(id);
        if (!model)
            return;
        LookEmit e;
        e.index = group;
        e.count = R;
        e.elementId = id;
        e.modelElement = model;
        e.targetNumber = targets.targetNumber();
        e.duration = duration;
        e.fade = timing.fade;
        e.delay = timing.delay;
        preset.emitElement(e, accumulator);
    };

    if (!targets.positions().empty()) {
        std::optional<quint32> previous;
        Timing timing;
        for (const auto& [position, ids] : targets.positions()) {
            const quint32 q = position / b;
            if (previous != q) {
                timing = stepTiming(spread, fragment, q * b);
                previous = q;
            }
            for (quint32 id : ids)
                emitIn(q % R, timing, id);
        }
        return;
    }
    const auto& list = targets.elements();
    for (quint32 s = 0; s < count; s += b) {
        const Timing timing = stepTiming(spread, fragment, s);
        const quint32 g = (s / b) % R;
        for (quint32 i = s; i < std::min(count, s + b); ++i)
            emitIn(g, timing, list[i]);
    }
}

void buildPixels(LookPresetModule& preset, const TimelineFragment& fragment, LookAccumulator& accumulator,
                 qint32 targetNumber, quint32 pixelMatrix)
{
    const Archive::ConstObjectPtr<PixelMatrix> matrix(Archive::getObject(PixelMatrix::ArrayId, pixelMatrix));
    if (!matrix)
        return;
    // The cell index is not stored; a committed matrix whose index is stale is indexed in a copy.
    const PixelMatrix* source = matrix.get();
    std::optional<PixelMatrix> copy;
    if (source->cellIndex().size != source->getSize()) {
        copy.emplace(*source);
        copy->rebuildIndex();
        source = &*copy;
    }
    const qint32 width = source->getSize().width();
    const qint32 height = source->getSize().height();
    if (!preset.prepare(LookPresetContext{fragment, nullptr, width, height, accumulator}))
        return;
    SpreadGeometry spread;
    spread.initFromElement(fragment.getTimelineEl(), spreadSeed(fragment), width, height);
    FixtureElementModelCache cache;
    const qint32 duration = durationOf(fragment);

    for (const auto& [cell, entries] : source->cellIndex().insideCells) {
        quint32 fade = quint32(fadeInTicks(fragment));
        qint32 delay = 0;
        spread.cellTiming(cell.x, cell.y, fade, delay);
        for (const auto& [fixture, id] : entries) {
            const FixtureModelElement* model = cache.lookup(id);
            if (!model)
                continue;
            LookEmit e;
            e.column = cell.x;
            e.row = cell.y;
            e.elementId = id;
            e.modelElement = model;
            e.targetNumber = targetNumber;
            e.duration = duration;
            e.fade = qint32(fade);
            e.delay = delay;
            preset.emitElement(e, accumulator);
        }
    }
}

} // namespace ElementLookBuilder
