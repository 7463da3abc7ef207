// The live editor's function cache: which functions the selected elements offer, grouped by
// kind, with their named value ranges, kept current while mode functions switch ranges.

#include "editor/Editor.h"
#include "editor/EditorSupport.h"

#include "archive/ArchiveAccess.h"
#include "fixtures/Function.h"
#include "model/fixtures/FixtureElementCache.h"
#include "selection/SelectionManager.h"

using namespace EditorSupport;

quint32 Editor::pairedFunction(quint32 functionId)
{
    switch (functionId) {
    case 10: return 11;
    case 11: return 10;
    case 12: return 13;
    case 13: return 12;
    case 14: return 15;
    case 15: return 14;
    case 18: return 19;
    case 19: return 18;
    default:
        editorInternalError("Trying to match non paired function", __LINE__);
        return 0xFFFFFFFFu;
    }
}

const EditableFunction* Editor::findFunction(quint32 functionId) const
{
    for (const EditableFunction& f : m_functions) {
        if (f.functionId == functionId)
            return &f;
        if (f.functionId > functionId)
            break;
    }
    return nullptr;
}

EditableFunction* Editor::findFunction(quint32 functionId)
{
    return const_cast<EditableFunction*>(std::as_const(*this).findFunction(functionId));
}

EditableFunction* Editor::findOrAddFunction(bool daliElement, quint32 functionId)
{
    auto it = m_functions.begin();
    while (it != m_functions.end() && it->functionId < functionId)
        ++it;
    if (it == m_functions.end() || it->functionId != functionId) {
        EditableFunction f;
        f.functionId = functionId;
        f.mask = functionId < FunctionCapacity ? m_kindMasks[functionId] : 0;
        f.kind = f.mask == 0 ? -1 : qint32(__builtin_ctz(f.mask));
        it = m_functions.insert(it, std::move(f));
    }
    if (it->uniformity == 0) {
        it->dali = daliElement;
        it->uniformity = 2;
    } else if (it->uniformity == 2 && it->dali != daliElement) {
        it->uniformity = 1;
    }
    return &*it;
}

QString Editor::slotName(const FixtureElementCache& element, quint32 functionId, std::size_t slot) const
{
    if (element.element() && element.element()->hasSlotNameOverride(functionId, quint32(slot)))
        return element.element()->getSlotNameOverride(functionId, quint32(slot));
    const FixtureModelElement* me = element.modelElement();
    const Parameter* def = me ? me->parameter(functionId) : nullptr;
    return def && slot < def->ranges.size() ? def->ranges[slot].name : QString();
}

bool Editor::addSlotRanges(quint32 elementId, const FixtureElementCache& element, quint32 functionId,
                           const Parameter& def)
{
    const bool dali = element.fixture() && element.fixture()->isDali();
    EditableFunction* f = findOrAddFunction(dali, functionId);
    if (dali || elementId >= ElementCapacity)
        return false;
    bool created = false;
    for (std::size_t i = 0; i < def.ranges.size(); ++i) {
        const ParamRange& s = def.ranges[i];
        const QString name = slotName(element, functionId, i);
        auto range = std::find_if(f->ranges.begin(), f->ranges.end(), [&](const EditRange& r) { return r.name == name; });
        if (range == f->ranges.end()) {
            EditRange r;
            r.name = name;
            r.flags = ((s.flags & 1) ? quint32(EditRange::Narrow) : 0u) | ((s.flags & 4) ? quint32(EditRange::Wide) : 0u)
                      | ((s.flags & 2) ? quint32(EditRange::DefaultSlot) : 0u)
                      | ((s.flags & 16) ? quint32(EditRange::Continues) : 0u);
            r.elements.resize(ElementCapacity);
            f->ranges.push_back(std::move(r));
            range = f->ranges.end() - 1;
            created = true;
        } else if (s.flags & 32) {
            range->flags |= EditRange::Wide | EditRange::EDIT_WRAP;
            range->width = quint32(std::max(0, int(def.ranges[0].to) - int(s.from) + 256));
        }
        const quint32 span = quint32(s.to >= s.from ? s.to - s.from : 0);
        if (span > range->width) {
            range->width = span;
            range->flags &= ~quint32(EditRange::Narrow);
        }
        range->elements.set(elementId);
    }
    return created;
}

bool Editor::addNamedRange(quint32 elementId, quint32 functionId, const QString& name)
{
    EditableFunction* f = findFunction(functionId);
    if (!f || elementId >= ElementCapacity)
        return false;
    auto range = std::find_if(f->ranges.begin(), f->ranges.end(), [&](const EditRange& r) { return r.name == name; });
    bool created = false;
    if (range == f->ranges.end()) {
        EditRange r;
        r.name = name;
        r.width = 255;
        r.elements.resize(ElementCapacity);
        f->ranges.push_back(std::move(r));
        range = f->ranges.end() - 1;
        created = true;
    }
    range->elements.set(elementId);
    return created;
}

bool Editor::removeElementRanges(quint32 elementId, quint32 functionId)
{
    EditableFunction* f = findFunction(functionId);
    if (!f) {
        editorInternalError("Editor unable to remove editable param ranges", __LINE__);
        return false;
    }
    bool found = false;
    for (EditRange& r : f->ranges)
        if (elementId < r.elements.size() && r.elements.test(elementId)) {
            r.elements.reset(elementId);
            found = true;
        }
    f->ranges.erase(std::remove_if(f->ranges.begin(), f->ranges.end(), [](const EditRange& r) { return r.elements.none(); }),
                    f->ranges.end());
    return found;
}

int Editor::onModeValueChanged(quint32 elementId, const FixtureModelElement& me, quint32 functionId,
                               std::optional<quint16> oldLevel, std::optional<quint16> newLevel)
{
    if (!isModeFunction(functionId))
        return 0;
    const Parameter* def = me.parameter(functionId);
    if (!def)
        return 0;
    // A level in no slot has no mode slot: it reads as the plain ranges of the value function.
    const int before = slotOf(*def, oldLevel.value_or(def->defaultValue));
    const int after = slotOf(*def, newLevel.value_or(def->defaultValue));
    if (before == after)
        return 0;
    const quint32 value = pairedFunction(functionId);
    FixtureElementCache cache;
    cache.setElement(elementId);
    removeElementRanges(elementId, value);
    if (!me.hasFunction(value))
        return 4;
    if (after >= 0 && isSingleRangeModeSlot(def->ranges[std::size_t(after)])) {
        findOrAddFunction(cache.fixture() && cache.fixture()->isDali(), value);
        addNamedRange(elementId, value, slotName(cache, functionId, std::size_t(after)));
    } else
        addSlotRanges(elementId, cache, value, *me.parameter(value));
    return 4;
}

void Editor::rebuildFunctionCache()
{
    m_functions.clear();
    m_directColourFunctions.clear();
    m_directColourElements.clear();
    m_selectedDali.reset();
    m_intensityIsColour = false;
    refreshKindMasks();
    m_selectedDmx.reset();
    if (m_selection) {
        const IdBitset& selected = m_selection->selection(SelectionKindElements);
        for (auto i = selected.find_first(); i != IdBitset::npos && i < ElementCapacity; i = selected.find_next(i))
            m_selectedDmx.set(i);
    }

    FixtureElementCache cache;
    const boost::dynamic_bitset<> visit = m_selectedDmx;
    for (auto t = visit.find_first(); t != boost::dynamic_bitset<>::npos; t = visit.find_next(t)) {
        const bool newFixture = cache.setElement(quint32(t));
        const FixtureModelElement* me = cache.modelElement();
        const Fixture* fixture = cache.fixture() ? cache.fixture().get() : nullptr;
        if (!me || !fixture)
            continue;
        if (newFixture) {
            if (fixture->isDali()) {
                m_selectedDmx.reset(t);
                m_selectedDali.set(t);
            }
            if (intensityIsColour(*me))
                m_intensityIsColour = true;
        } else if (fixture->isDali()) {
            m_selectedDmx.reset(t);
            m_selectedDali.set(t);
        }
        const bool direct = supportsDirectColour(me, fixture);
        const quint32 modelId = fixture->getFixtureModelId();
        if (direct)
            m_directColourElements[modelId].insert(quint32(t));
        const LookStateCache::Element* entry = m_dmx.find(quint32(t));
        for (const auto& [function, def] : me->parameters) {
            if (function >= 23 && function <= 27)
                continue;
            if (isPairedValueFunction(function)) {
                if (!entry)
                    break;
                const quint32 mode = pairedFunction(function);
                const auto ms = entry->states.find(mode);
                const Parameter* modeDef = me->parameter(mode);
                if (ms != entry->states.end() && ms->second.hasLevel() && modeDef) {
                    const int i = slotOf(*modeDef, ms->second.level);
                    if (i >= 0 && isSingleRangeModeSlot(modeDef->ranges[std::size_t(i)])) {
                        findOrAddFunction(fixture->isDali(), function);
                        addNamedRange(quint32(t), function, slotName(cache, mode, std::size_t(i)));
                        continue;
                    }
                }
            }
            if (function >= 1 && function <= 3 && (me->flags & 4100) == 4)
                continue;
            if (direct && !def.isVirtual) {
                const auto& model = cache.model();
                if ((model && model->hasId(function)) || fixture->getDaliDeviceKind() == DaliDirectColourKind
                    || (function == 0 && m_intensityIsColour))
                    m_directColourFunctions[modelId].insert(function);
            }
            addSlotRanges(quint32(t), cache, function, def);
        }
    }
}

void Editor::getEditRanges(quint32 functionId, std::vector<EditRangeInfo>& out) const
{
    out.clear();
    if (const EditableFunction* f = findFunction(functionId))
        for (const EditRange& r : f->ranges)
            out.push_back({r.name, r.width, r.flags});
}

int Editor::defaultRangeIndex(const std::vector<EditRangeInfo>& ranges)
{
    if (ranges.empty())
        return -1;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].flags & EditRange::DefaultSlot)
            return int(i);
    for (std::size_t i = 0; i < ranges.size(); ++i)
        if (!(ranges[i].flags & EditRange::Narrow) || ranges[i].name.isEmpty())
            return int(i);
    return 0;
}

boost::dynamic_bitset<> Editor::getEditableFunctions(quint32& kinds) const
{
    boost::dynamic_bitset<> out(FunctionCapacity);
    const bool dali = (kinds & (1u << 8)) != 0;
    if (dali)
        kinds |= 1u << 2;
    if (!m_provider)
        return out;
    const bool colour = (kinds & (1u << 2)) != 0;
    for (const EditableFunction& f : m_functions) {
        bool requested = f.kind >= 0 && (kinds & (1u << f.kind)) != 0;
        if (!requested && colour && (f.mask & Function::KindA))
            requested = true;
        if (f.functionId == 0 && (m_intensityIsColour || dali) && colour)
            requested = true;
        if (!requested)
            continue;
        const bool ok = dali ? !(f.uniformity == 2 && !f.dali) : !(f.uniformity == 2 && f.dali);
        if (ok && f.functionId < FunctionCapacity)
            out.set(f.functionId);
    }
    return out;
}

bool Editor::hasEditedFunctionOfKind(int kind) const
{
    if (kind == 8) {
        for (auto e = m_selectedDali.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDali.find_next(e))
            if (m_dali.count(quint32(e)))
                return true;
        return false;
    }
    if (kind < 0 || kind > 31)
        return false;
    const quint32 bit = (1u << kind) | (kind == 2 ? quint32(Function::KindA) : 0u);
    for (auto e = m_selectedDmx.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDmx.find_next(e)) {
        const LookStateCache::Element* entry = m_dmx.find(quint32(e));
        if (!entry)
            continue;
        for (const auto& [function, state] : entry->states)
            if (state.hasLevel() && (kindMask(function) & bit))
                return true;
    }
    return false;
}

bool Editor::isFixtureEdited(quint32 fixtureId) const
{
    const Archive::ConstObjectPtr<Fixture> fixture(Archive::getObject(Fixture::ArrayId, fixtureId));
    if (!fixture)
        return false;
    for (quint32 id : fixture->getElementIds()) {
        if (fixture->isDali()) {
            if (m_dali.count(id))
                return true;
            continue;
        }
        if (const LookStateCache::Element* e = m_dmx.find(id))
            for (const auto& [function, state] : e->states)
                if (state.hasLevel())
                    return true;
    }
    return false;
}

std::pair<bool, int> Editor::getColourPickerState() const
{
    boost::dynamic_bitset<> all = m_selectedDmx | m_selectedDali;
    std::pair<bool, int> result{false, 0};
    FixtureElementCache cache;
    for (auto e = all.find_first(); e != boost::dynamic_bitset<>::npos; e = all.find_next(e)) {
        cache.setElement(quint32(e));
        const bool v = supportsDirectColour(cache.modelElement(), cache.fixture() ? cache.fixture().get() : nullptr);
        if (result.second == 0)
            result = {v, 2};
        else if (v != result.first)
            result.second = 1;
    }
    return result;
}

std::pair<bool, int> Editor::getDirectColourState() const
{
    std::pair<bool, int> result{false, 0};
    auto note = [&](bool v) {
        if (result.second == 0)
            result = {v, 2};
        else if (v != result.first)
            result.second = 1;
    };
    for (auto e = m_selectedDmx.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDmx.find_next(e))
        if (const LookStateCache::Element* entry = m_dmx.find(quint32(e)))
            note(entry->directColour);
    for (auto e = m_selectedDali.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDali.find_next(e)) {
        const auto it = m_dali.find(quint32(e));
        if (it != m_dali.end())
            note(it->second.flag);
    }
    return result;
}
