#include "editor/LookStateCache.h"

#include "archive/ArchiveAccess.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "nimbet_core/Logging.h"
#include "programming/Lkel.h"
#include "programming/Look.h"

#include <algorithm>
#include <vector>

void editorInternalError(const char* message, unsigned int line)
{
    _gInternalError(message, line, EditorSourceName);
}

// ---- ParamState

void ParamState::fromLkel(const Lkel& entry)
{
    if (entry.getType() == LKEL_DIRECT) {
        flags = Released;
        return;
    }
    flags = HasLevel;
    level = entry.getTarget();
    sub = entry.getPath();
    if (entry.getFxTable() == 0) {
        effectType = 0;
        return;
    }
    effectType = entry.getFxTable();
    size = quint32(entry.getFxSize()) << 8;
    period = quint32(entry.getFxPeriod());
    offset = quint32(entry.getFxOffset());
    cycle = quint32(entry.getFxLength());
    style = entry.getFxStyle();
    spreadReverse = entry.getFxMode();
    const quint8 f = entry.getFlags();
    flagA = f & 1;
    direction = (f >> 1) & 1;
    flagB = (f >> 4) & 1;
    flags |= HasEffect;
}

void ParamState::toLkel(quint32 elementId, quint32 functionId, Lkel& out) const
{
    out = Lkel();
    out.setElementIndex(quint16(elementId));
    out.setParameterIndex(quint8(functionId));
    out.setTarget(level);
    out.setPath(quint8(sub & 0xF));
    if (effectType == 0)
        return;
    out.setFxTable(quint8(effectType & 0x1F));
    out.setFxSize(size >= 65535 ? 255 : quint8(size >> 8));
    out.setValues(int(period), int(offset), int(cycle));
    out.setFxStyle(quint8(style & 0xF));
    out.setFxMode(quint8(spreadReverse & 7));
    out.setFlags(quint8((flagA & 1) | ((direction & 1) << 1) | ((flagB & 1) << 4)));
}

void makeReleaseEntry(quint32 elementId, quint32 functionId, Lkel& out)
{
    out = Lkel();
    out.setType(LKEL_DIRECT);
    out.setElementIndex(quint16(elementId));
    out.setParameterIndex(quint8(functionId));
}

bool isReferenceEntry(const Lkel& entry)
{
    const quint8 t = entry.getType();
    return t == LKEL_REFERENCE || t == LKEL_FRAME_REF || t == LKEL_SEQUENCE_REF || t == LKEL_FLICKER_COLOUR;
}

bool LkelOrder::operator()(const Lkel& a, const Lkel& b) const
{
    if (a.getElementIndex() != b.getElementIndex())
        return a.getElementIndex() < b.getElementIndex();
    return a.getParameterIndex() < b.getParameterIndex();
}

void LkelSet::insert(const Lkel& entry)
{
    const LkelOrder less;
    if (m_entries.empty() || less(m_entries.back(), entry)) {
        m_entries.push_back(entry);
        return;
    }
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), entry, less);
    if (it != m_entries.end() && !less(entry, *it))
        *it = entry;
    else
        m_entries.insert(it, entry);
}

// ---- LookStateCache

LookStateCache::Element* LookStateCache::find(quint32 elementId)
{
    const auto it = elements.find(elementId);
    return it == elements.end() ? nullptr : &it->second;
}

const LookStateCache::Element* LookStateCache::find(quint32 elementId) const
{
    const auto it = elements.find(elementId);
    return it == elements.end() ? nullptr : &it->second;
}

void LookStateCache::resetStates()
{
    for (auto& [id, element] : elements)
        for (auto& [function, state] : element.states)
            state.reset();
}

void LookStateCache::forEachFixtureElement(int databaseId, bool committed, const ElementVisitor& fn)
{
    Archive::ObjectIterator<Fixture> fixtures(committed ? Archive::getArray(Fixture::ArrayId, databaseId)
                                                        : Archive::getArrayInContext(Fixture::ArrayId, databaseId));
    quint32 modelId = 0xFFFFFFFFu;
    Archive::ConstObjectPtr<FixtureModel> model;
    while (fixtures.next()) {
        const Archive::ConstObjectPtr<Fixture> fixture = fixtures.current();
        if (fixture->getFixtureModelId() != modelId || !model) {
            modelId = fixture->getFixtureModelId();
            model = Archive::ConstObjectPtr<FixtureModel>(
                committed ? Archive::getObject(FixtureModel::ArrayId, modelId, databaseId)
                          : Archive::getObjectInContext(FixtureModel::ArrayId, modelId, databaseId));
        }
        const std::vector<quint32>& ids = fixture->getElementIds();
        const std::size_t modelElements = model ? model->elements.size() : 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // A damaged project can give a fixture more elements than its model (or no model):
            // those elements have no functions to edit.
            if (i >= modelElements) {
                editorInternalError("editor error - fixture has more elements than its model", __LINE__);
                break;
            }
            fn(quint32(fixtures.currentId()), *fixture, ids[i], model->elements[i]);
        }
    }
}

void LookStateCache::build(int databaseId)
{
    elements.clear();
    forEachFixtureElement(databaseId, false,
                          [this](quint32, const Fixture& fixture, quint32 elementId, const FixtureModelElement& me) {
                              if (fixture.isDali())
                                  return;
                              Element& e = elements.try_emplace(elements.end(), elementId)->second;
                              e = Element();
                              e.states.reserve(me.parameters.size());
                              for (const auto& [function, parameter] : me.parameters)
                                  e.states.emplace_hint(e.states.end(), function, ParamState());
                          });
}

namespace {

std::optional<quint16> plainLevel(const ParamState& s)
{
    if (s.flags == ParamState::HasLevel)
        return s.level;
    return std::nullopt;
}

// The fixtures and models an element of the merged look is converted between.
struct ConversionContext {
    quint32 fixtureId = 0xFFFFFFFFu;
    bool dmx = true;
    const FixtureModelElement* oldElement = nullptr;
    const FixtureModelElement* newElement = nullptr;
    Archive::ConstObjectPtr<Fixture> newFixture, oldFixture;
    Archive::ConstObjectPtr<FixtureModel> newModel, oldModel;
};

// The level of a state after its fixture's model changed; none when it cannot be carried over.
std::optional<quint16> convertedLevel(quint32 function, quint16 level, const Parameter* oldDef, const Parameter* newDef)
{
    if (!oldDef || !newDef)
        return std::nullopt;
    if (function <= 3) {
        const int i = oldDef->rangeIndexOf(level, false);
        // A level in no slot of the old definition cannot be placed by slot; it is kept only
        // when nothing about the function changed.
        if (i < 0)
            return *oldDef == *newDef ? std::optional<quint16>(level) : std::nullopt;
        if (std::size_t(i) >= newDef->ranges.size())
            return std::nullopt;
        const quint32 position = oldDef->ranges[std::size_t(i)].positionOf(level);
        return newDef->ranges[std::size_t(i)].valueAt(position);
    }
    return *oldDef == *newDef ? std::optional<quint16>(level) : std::nullopt;
}

} // namespace

void LookStateCache::mergeLook(const Look& look, const MergeOptions& options)
{
    // The merge walks the entries in (element, function) order.
    const std::vector<Lkel>* entries = &look.entries;
    std::vector<Lkel> sorted;
    if (!std::is_sorted(look.entries.begin(), look.entries.end(), LkelOrder())) {
        sorted = look.entries;
        std::stable_sort(sorted.begin(), sorted.end(), LkelOrder());
        entries = &sorted;
    }
    auto cursor = entries->begin();
    const auto end = entries->end();
    MergeHooks* hooks = options.hooks;
    ConversionContext conv;

    auto setEmpty = [&](quint32 elementId, quint32 function, ParamState& state) {
        const std::optional<quint16> old = plainLevel(state);
        state.reset();
        if (hooks)
            hooks->stateChanged(elementId, function, old, std::nullopt);
    };

    for (auto& [elementId, element] : elements) {
        element.absent = true;
        while (cursor != end && cursor->getElementIndex() < elementId)
            ++cursor;

        if (options.readFixtures || options.convert) {
            const Archive::ConstObjectPtr<FixtureElement> fe(
                Archive::getObjectInContext(FixtureElement::ArrayId, elementId, options.databaseId));
            const quint32 fixtureId = fe ? fe->getFixtureId() : 0xFFFFFFFFu;
            if (fixtureId != conv.fixtureId) {
                conv = ConversionContext();
                conv.fixtureId = fixtureId;
                conv.newFixture = Archive::ConstObjectPtr<Fixture>(
                    Archive::getObjectInContext(Fixture::ArrayId, fixtureId, options.databaseId));
                conv.dmx = conv.newFixture && !conv.newFixture->isDali();
                if (options.convert && conv.newFixture) {
                    conv.oldFixture = Archive::ConstObjectPtr<Fixture>(
                        Archive::getObject(Fixture::ArrayId, fixtureId, options.databaseId));
                    conv.newModel = Archive::ConstObjectPtr<FixtureModel>(Archive::getObjectInContext(
                        FixtureModel::ArrayId, conv.newFixture->getFixtureModelId(), options.databaseId));
                    if (conv.oldFixture)
                        conv.oldModel = Archive::ConstObjectPtr<FixtureModel>(Archive::getObject(
                            FixtureModel::ArrayId, conv.oldFixture->getFixtureModelId(), options.databaseId));
                }
            }
            if (!conv.dmx) {
                for (auto& [function, state] : element.states)
                    setEmpty(elementId, function, state);
                continue;
            }
            if (options.convert) {
                auto modelElementOf = [elementId](const Archive::ConstObjectPtr<Fixture>& f,
                                                  const Archive::ConstObjectPtr<FixtureModel>& m)
                    -> const FixtureModelElement* {
                    if (!f || !m)
                        return nullptr;
                    const auto& ids = f->getElementIds();
                    const auto it = std::find(ids.begin(), ids.end(), elementId);
                    const std::size_t pos = std::size_t(it - ids.begin());
                    return it != ids.end() && pos < m->elements.size() ? &m->elements[pos] : nullptr;
                };
                conv.newElement = modelElementOf(conv.newFixture, conv.newModel);
                conv.oldElement = modelElementOf(conv.oldFixture, conv.oldModel);
            }
        }

        if (cursor == end || cursor->getElementIndex() != elementId) {
            for (auto& [function, state] : element.states)
                setEmpty(elementId, function, state);
            continue;
        }

        auto run = cursor;
        for (auto& [function, state] : element.states) {
            while (run != end && run->getElementIndex() == elementId && run->getParameterIndex() < function)
                ++run;
            while (run != end && run->getElementIndex() == elementId && run->getParameterIndex() == function
                   && isReferenceEntry(*run)) {
                // Static-scene looks hold level and release entries only; anything else has no
                // level to edit and is left out rather than read.
                editorInternalError("editor error - look entry of reference type in an edited look", __LINE__);
                ++run;
            }
            if (run == end || run->getElementIndex() != elementId || run->getParameterIndex() != function) {
                setEmpty(elementId, function, state);
                continue;
            }
            const std::optional<quint16> old = plainLevel(state);
            state.fromLkel(*run);
            if (options.convert && state.hasLevel()) {
                const Parameter* oldDef = conv.oldElement ? conv.oldElement->parameter(function) : nullptr;
                const Parameter* newDef = conv.newElement ? conv.newElement->parameter(function) : nullptr;
                const std::optional<quint16> level = convertedLevel(function, state.level, oldDef, newDef);
                if (!level) {
                    state.reset();
                    ++run;
                    continue;
                }
                state.level = *level;
            }
            ++entryCount;
            element.absent = false;
            if (hooks) {
                hooks->stateChanged(elementId, function, old,
                                    run->getType() == LKEL_DIRECT ? std::nullopt : std::optional<quint16>(state.level));
                hooks->entryMatched(elementId, element, *run);
            }
            ++run;
        }
        while (cursor != end && cursor->getElementIndex() == elementId)
            ++cursor;
    }
}

void LookStateCache::writeLook(Look& look) const
{
    look.clear();
    look.entries.reserve(entryCount);
    Lkel entry;
    for (const auto& [elementId, element] : elements) {
        if (element.absent)
            continue;
        for (const auto& [function, state] : element.states)
            if (state.hasLevel()) {
                state.toLkel(elementId, function, entry);
                look.entries.push_back(entry);
            }
    }
}
