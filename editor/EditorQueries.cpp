// The live editor's value queries: the distinct values of the selected elements per function,
// pair or triple, intensity and colour, the direct colour values per model and the DALI levels.

#include "editor/Editor.h"
#include "editor/EditorSupport.h"

#include "model/fixtures/FixtureElementCache.h"

using namespace EditorSupport;

namespace {

template <class T>
void addDistinct(std::vector<T>& out, const T& value)
{
    if (std::find(out.begin(), out.end(), value) == out.end())
        out.push_back(value);
}

EditValue unset()
{
    return EditValue();
}

} // namespace

bool Editor::getRangeValue(quint32 elementId, const LookStateCache::Element& element, const FixtureModelElement& me,
                           quint32 functionId, EditValue& out) const
{
    const auto it = element.states.find(functionId);
    if (it == element.states.end() || it->second.flags == 0 || it->second.isReleased())
        return false;
    const ParamState& s = it->second;
    out.sub = qint32(s.sub);
    out.effectType = qint32(s.effectType);
    if (s.effectType != 0) {
        out.size = qint32(s.size);
        out.period = qint32(s.period);
        out.style = s.style;
        out.direction = s.direction;
    } else {
        out.size = 0;
    }
    const EditableFunction* f = findFunction(functionId);
    if (!f) {
        editorInternalError("editor error - function being edited is not in current function cache", __LINE__);
        return false;
    }
    const Parameter* def = me.parameter(functionId);
    const int i = def ? slotOf(*def, s.level) : -1;
    if (i >= 0) {
        FixtureElementCache cache;
        for (std::size_t r = 0; r < f->ranges.size(); ++r) {
            const EditRange& range = f->ranges[r];
            const auto lowest = range.elements.find_first();
            if (lowest == boost::dynamic_bitset<>::npos)
                continue;
            cache.setElement(quint32(lowest));
            if (slotName(cache, functionId, std::size_t(i)) != range.name)
                continue;
            out.rangeIndex = qint32(r);
            const ParamRange& slot = def->ranges[std::size_t(i)];
            if (!(range.flags & EditRange::EDIT_WRAP)) {
                out.position = qint32(slot.positionOf(s.level));
                return true;
            }
            const ParamRange& first = def->ranges.front();
            const ParamRange& last = def->ranges.back();
            if (i == 0) {
                const qint64 c = qint64(slot.to) - last.from + 256;
                out.position = c > 0 ? qint32(((qint64(s.level) - last.from + 256) << 16) / c) : 0;
            } else {
                const qint64 c = qint64(first.to) - slot.from + 256;
                out.position = c > 0 ? qint32(((qint64(s.level) - slot.from) << 16) / c) : 0;
            }
            return true;
        }
    }
    if (isPairedValueFunction(functionId)) {
        const quint32 mode = pairedFunction(functionId);
        const auto ms = element.states.find(mode);
        const Parameter* modeDef = me.parameter(mode);
        if (ms != element.states.end() && ms->second.hasLevel() && modeDef) {
            const int mi = slotOf(*modeDef, ms->second.level);
            if (mi >= 0) {
                FixtureElementCache cache;
                cache.setElement(elementId);
                const QString name = slotName(cache, mode, std::size_t(mi));
                for (std::size_t r = 0; r < f->ranges.size(); ++r)
                    if (f->ranges[r].name == name) {
                        out.rangeIndex = qint32(r);
                        out.position = qint32(quint32(s.level) * 65536 / 255);
                        return true;
                    }
            }
        }
    }
    editorInternalError("editor error - unable to match param range with editable functions", __LINE__);
    return false;
}

void Editor::getFunctionValues(quint32 function, std::vector<EditValue>& out) const
{
    out.clear();
    FixtureElementCache cache;
    for (auto e = m_selectedDmx.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDmx.find_next(e)) {
        const LookStateCache::Element* entry = m_dmx.find(quint32(e));
        if (!entry) {
            editorInternalError("editor error - selected fixture is not in dmx cache", __LINE__);
            return;
        }
        const FixtureModelElement* me = modelElementOf(quint32(e), cache);
        EditValue v = unset();
        if (me && getRangeValue(quint32(e), *entry, *me, function, v))
            addDistinct(out, v);
    }
}

void Editor::getFunctionValues(quint32 a, quint32 b, std::vector<std::array<EditValue, 2>>& out) const
{
    out.clear();
    FixtureElementCache cache;
    for (auto e = m_selectedDmx.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDmx.find_next(e)) {
        const LookStateCache::Element* entry = m_dmx.find(quint32(e));
        if (!entry) {
            editorInternalError("editor error - selected fixture is not in dmx cache", __LINE__);
            return;
        }
        const FixtureModelElement* me = modelElementOf(quint32(e), cache);
        std::array<EditValue, 2> v{unset(), unset()};
        if (me && getRangeValue(quint32(e), *entry, *me, a, v[0]) && getRangeValue(quint32(e), *entry, *me, b, v[1]))
            addDistinct(out, v);
    }
}

void Editor::getFunctionValues(quint32 a, quint32 b, quint32 c, std::vector<std::array<EditValue, 3>>& out) const
{
    out.clear();
    FixtureElementCache cache;
    for (auto e = m_selectedDmx.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDmx.find_next(e)) {
        const LookStateCache::Element* entry = m_dmx.find(quint32(e));
        if (!entry) {
            editorInternalError("editor error - selected fixture element is not in dmx cache", __LINE__);
            return;
        }
        const FixtureModelElement* me = modelElementOf(quint32(e), cache);
        std::array<EditValue, 3> v{unset(), unset(), unset()};
        if (me && getRangeValue(quint32(e), *entry, *me, a, v[0]) && getRangeValue(quint32(e), *entry, *me, b, v[1])
            && getRangeValue(quint32(e), *entry, *me, c, v[2]))
            addDistinct(out, v);
    }
}

void Editor::getIntensityColourValues(std::vector<IntensityColourValue>& out, bool withIntensity) const
{
    out.clear();
    FixtureElementCache cache;
    for (auto e = m_selectedDmx.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDmx.find_next(e)) {
        const LookStateCache::Element* entry = m_dmx.find(quint32(e));
        if (!entry) {
            editorInternalError("editor error - selected fixture element is not in dmx cache", __LINE__);
            return;
        }
        if (entry->directColour)
            continue;
        const FixtureModelElement* me = modelElementOf(quint32(e), cache);
        if (!me)
            continue;
        IntensityColourValue v{unset(), unset(), unset(), unset(), unset()};
        bool any = false;
        if (withIntensity)
            any |= getRangeValue(quint32(e), *entry, *me, 0, v[0]);
        if (me->flags & 4097)
            for (quint32 f = 1; f <= 3; ++f)
                any |= getRangeValue(quint32(e), *entry, *me, f, v[f]);
        if (me->hasFunction(4))
            any |= getRangeValue(quint32(e), *entry, *me, 4, v[4]);
        if (any)
            addDistinct(out, v);
    }
}

void Editor::getModelValues(ModelValues& out) const
{
    out.clear();
    FixtureElementCache cache;
    for (const auto& [model, elements] : m_directColourElements) {
        const auto functions = m_directColourFunctions.find(model);
        for (quint32 e : elements) {
            if (e < ElementCapacity && m_selectedDmx.test(e)) {
                const LookStateCache::Element* entry = m_dmx.find(e);
                if (!entry) {
                    editorInternalError("editor error - selected fixture element is not in dmx cache", __LINE__);
                    return;
                }
                const FixtureModelElement* me = modelElementOf(e, cache);
                if (!me || functions == m_directColourFunctions.end())
                    continue;
                for (quint32 f : functions->second) {
                    EditValue v = unset();
                    if (getRangeValue(e, *entry, *me, f, v))
                        out[model][f].insert(v.position);
                }
            } else if (e < ElementCapacity && m_selectedDali.test(e)) {
                const auto it = m_dali.find(e);
                if (it == m_dali.end()) {
                    editorInternalError("editor error - selected dali fixture is not in dali cache", __LINE__);
                    return;
                }
                if (functions == m_directColourFunctions.end())
                    continue;
                for (quint32 f : functions->second)
                    if (it->second.hasValue(quint8(f)))
                        out[model][f].insert(qint32(quint32(it->second.value(quint8(f))) * 65536 / 255));
            }
        }
    }
}

void Editor::getLiveModelValues(ModelValues& out) const
{
    out.clear();
    if (m_engine.synchronise)
        m_engine.synchronise();
    FixtureElementCache cache;
    for (const auto& [model, elements] : m_directColourElements) {
        const auto functions = m_directColourFunctions.find(model);
        if (functions == m_directColourFunctions.end())
            continue;
        for (quint32 e : elements) {
            const FixtureModelElement* me = modelElementOf(e, cache);
            if (!me)
                continue;
            if (e < ElementCapacity && m_selectedDmx.test(e)) {
                std::optional<quint32> factor;
                if (!me->parameters.empty() && me->parameters.begin()->first == 0 && me->parameters.begin()->second.isVirtual
                    && m_engine.liveLevel)
                    if (const auto level = m_engine.liveLevel(e, 0))
                        if (const ParamRange* r = me->parameters.begin()->second.rangeContaining(*level))
                            factor = r->positionOf(*level);
                for (quint32 f : functions->second) {
                    const Parameter* def = me->parameter(f);
                    if (!def || !m_engine.liveLevel)
                        continue;
                    const auto level = m_engine.liveLevel(e, f);
                    const ParamRange* r = level ? def->rangeContaining(*level) : nullptr;
                    if (!r)
                        continue;
                    quint32 p = r->positionOf(*level);
                    if (factor)
                        p = quint32((quint64(p) * *factor + 32768) >> 16);
                    out[model][f].insert(qint32(p));
                }
            } else if (e < ElementCapacity && m_selectedDali.test(e)) {
                const auto it = m_dali.find(e);
                if (it == m_dali.end()) {
                    editorInternalError("editor error - selected dali fixture element is not in dali cache", __LINE__);
                    return;
                }
                const DaliEl& levels = it->second;
                const bool hasWhite = me->hasFunction(6), hasAmber = me->hasFunction(5);
                if ((hasWhite && !levels.hasValue(6)) || (hasAmber && !levels.hasValue(5))) {
                    const int i = levels.value(0);
                    const bool only = levels.isLevelOnly();
                    int red = only ? 255 : 255 - levels.value(1);
                    int green = only ? 255 : 255 - levels.value(2);
                    int blue = only ? 255 : 255 - levels.value(3);
                    int white = 0, amber = 0;
                    extractWhiteAmber(red, green, blue, white, amber, hasWhite);
                    const std::pair<quint32, int> parts[] = {{0, i}, {1, 255 - red}, {2, 255 - green}, {3, 255 - blue},
                                                             {6, white}, {5, amber}};
                    for (const auto& [f, v] : parts)
                        if (me->hasFunction(f))
                            out[model][f].insert(v);
                } else {
                    for (quint32 f : functions->second)
                        if (levels.hasValue(quint8(f)))
                            out[model][f].insert(levels.value(quint8(f)));
                }
            }
        }
    }
}

void Editor::getDaliValues(std::vector<DaliEl>& out) const
{
    out.clear();
    for (auto e = m_selectedDali.find_first(); e != boost::dynamic_bitset<>::npos; e = m_selectedDali.find_next(e)) {
        const auto it = m_dali.find(quint32(e));
        if (it != m_dali.end())
            out.push_back(it->second);
    }
}
