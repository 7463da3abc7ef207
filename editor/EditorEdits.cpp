// The live editor's edits: one, two or three functions at once with a range, a position and
// effect settings; releases; captures of live values; intensity and colour, direct colour and
// DALI level edits across DMX and DALI elements.

#include "editor/Editor.h"
#include "editor/EditorSupport.h"

#include "archive/ArchiveAccess.h"
#include "dali/DaliVocabulary.h"
#include "fixtures/Function.h"
#include "model/fixtures/FixtureElementCache.h"

using namespace EditorSupport;

namespace {

struct EffectDefaults {
    quint32 size, period, offset, cycle;
};

bool setsEffect(const EditValue& v)
{
    return v.effectType != -1 || v.size != -1 || v.period != -1 || v.style != -1 || v.direction != -1;
}

void copyEffect(ParamState& to, const ParamState& from)
{
    to.size = from.size;
    to.period = from.period;
    to.offset = from.offset;
    to.cycle = from.cycle;
    to.style = from.style;
    to.spreadReverse = from.spreadReverse;
    to.flagA = from.flagA;
    to.direction = from.direction;
}

const ParamState* stateOf(const LookStateCache::Element& e, quint32 function)
{
    const auto it = e.states.find(function);
    return it == e.states.end() ? nullptr : &it->second;
}

quint32 span(const ParamRange& r)
{
    return r.to >= r.from ? quint32(r.to - r.from) : 0u;
}

} // namespace

void Editor::writeState(LkelSet& set, quint32 elementId, LookStateCache::Element& element, quint32 function,
                        ParamState& state)
{
    if (!state.hasLevel())
        ++m_dmx.entryCount;
    state.flags = ParamState::HasLevel | (state.flags & ParamState::HasEffect);
    element.absent = false;
    Lkel entry;
    state.toLkel(elementId, function, entry);
    set.insert(entry);
}

int Editor::applyEdit(LkelSet& set, const std::vector<Target>& targets)
{
    const Target& a = targets.front();
    const std::size_t n = std::max<std::size_t>(m_selectedDmx.count(), 1);
    const boost::dynamic_bitset<>* targetSet = &m_selectedDmx;
    boost::dynamic_bitset<> rangeElements;
    if (a.range) {
        rangeElements = a.range->elements;
        rangeElements.resize(ElementCapacity);
        targetSet = &rangeElements;
    }
    int result = 0;
    if ((m_selectedDmx & ~*targetSet).any())
        result |= Refresh;

    FixtureElementCache cache;
    const quint32 maskA = kindMask(a.function);
    for (auto id = targetSet->find_first(); id != boost::dynamic_bitset<>::npos; id = targetSet->find_next(id)) {
        const quint32 e = quint32(id);
        LookStateCache::Element* entry = m_dmx.find(e);
        if (!entry) {
            editorInternalError("editor error - edited fixture is not in dmx cache", __LINE__);
            return 0;
        }
        const FixtureModelElement* me = modelElementOf(e, cache);
        if (!me)
            continue;
        bool hasAll = true;
        for (const Target& t : targets)
            hasAll = hasAll && me->hasFunction(t.function);
        if (!hasAll)
            continue;

        // Match the matched named like the ranges, element by element.
        std::vector<int> matched(targets.size(), -1);
        qint32 positionA = a.value.position;
        bool refused = false;
        if (a.range) {
            const Parameter& defA = *me->parameter(a.function);
            for (std::size_t i = 0; i < defA.ranges.size() && matched[0] < 0; ++i) {
                if (slotName(cache, a.function, i) != a.range->name)
                    continue;
                matched[0] = int(i);
            }
            if (matched[0] >= 0 && (defA.ranges[std::size_t(matched[0])].flags & ParamRange::HiddenMarker)
                && positionA >= 0) {
                // The name continues in the last slot: spread the position over both parts.
                const quint32 w = a.range->width;
                const quint32 d = span(defA.ranges[std::size_t(matched[0])]);
                const ParamRange& last = defA.ranges.back();
                const quint32 v = quint32((quint64(w) * quint32(positionA) + 32767) >> 16);
                if (w >= d && v < w - d) {
                    if (span(last) == 0) {
                        editorInternalError("editor error - wrapping slot without span", __LINE__);
                        refused = true;
                    } else {
                        matched[0] = int(defA.ranges.size() - 1);
                        positionA = qint32((quint64(v) << 16) / span(last));
                    }
                } else if (d == 0) {
                    editorInternalError("editor error - wrapping slot without span", __LINE__);
                    refused = true;
                } else {
                    positionA = qint32((quint64(v - (w >= d ? w - d : 0)) << 16) / d);
                }
            }
            if (targets.size() > 1 && matched[0] >= 0) {
                const Parameter& defB = *me->parameter(targets[1].function);
                bool found = false;
                for (std::size_t j = 0; j < defB.ranges.size() && !found; ++j) {
                    if (!targets[1].range || slotName(cache, targets[1].function, j) != targets[1].range->name)
                        continue;
                    if (targets.size() == 2) {
                        matched[1] = int(j);
                        found = true;
                        break;
                    }
                    const Parameter& defC = *me->parameter(targets[2].function);
                    for (std::size_t k = 0; k < defC.ranges.size(); ++k)
                        if (targets[2].range && slotName(cache, targets[2].function, k) == targets[2].range->name) {
                            matched[1] = int(j);
                            matched[2] = int(k);
                            found = true;
                            break;
                        }
                }
                if (!found)
                    std::fill(matched.begin(), matched.end(), -1);
            }
            if (matched[0] < 0 && !isPairedValueFunction(a.function))
                editorInternalError("editor error - inconsistency when matching param ranges", __LINE__);
        }
        if (refused)
            continue;

        for (auto& [m, state] : entry->states) {
            std::size_t ti = targets.size();
            for (std::size_t k = 0; k < targets.size(); ++k)
                if (targets[k].function == m)
                    ti = k;
            const Parameter* def = me->parameter(m);
            if (ti == targets.size()) {
                if ((maskA & 7) && !state.hasLevel() && (kindMask(m) & maskA) && def) {
                    state.level = def->defaultValue;
                    result |= Values;
                    writeState(set, e, *entry, m, state);
                } else if (entry->directColour && state.hasLevel()) {
                    Lkel out;
                    state.toLkel(e, m, out);
                    set.insert(out);
                }
                continue;
            }
            const EditValue& q = targets[ti].value;
            const qint32 position = ti == 0 ? positionA : q.position;
            const ParamRange* slot = matched[ti] >= 0 && def ? &def->ranges[std::size_t(matched[ti])] : nullptr;

            // 1. A state without a level starts from the function's default.
            if (!state.hasLevel()) {
                state.level = def ? def->defaultValue : 0;
                state.sub = 0;
                state.effectType = 0;
                state.size = 0;
                result |= Values;
            }
            // 2. Starting an effect: from the partner's running effect, else the defaults.
            if (!state.hasEffect() && setsEffect(q)) {
                const ParamState* from = nullptr;
                if (m == 8 || m == 9) {
                    const ParamState* p = stateOf(*entry, m == 8 ? 9 : 8);
                    from = p && p->hasEffect() ? p : nullptr;
                } else if (m >= 1 && m <= 3) {
                    const ParamState* next = stateOf(*entry, m % 3 + 1);
                    const ParamState* after = stateOf(*entry, (m + 1) % 3 + 1);
                    from = next && next->hasEffect() ? next : (after && after->hasEffect() ? after : nullptr);
                }
                if (from) {
                    copyEffect(state, *from);
                } else {
                    const EffectDefaults d = (m == 8 || m == 9) ? EffectDefaults{8192, 800, 0, 800}
                                                                : EffectDefaults{32768, 200, 0, 200};
                    state.size = d.size;
                    state.period = d.period;
                    state.offset = d.offset;
                    state.cycle = d.cycle;
                    state.style = 0;
                    state.spreadReverse = 0;
                    state.direction = 0;
                    state.flagA = (m >= 1 && m <= 3 && slot && slot->isReversed()) ? 1 : 0;
                }
                state.flags |= ParamState::HasEffect;
                result |= Refresh;
            }
            // 3. The level.
            if (position != -1) {
                const quint16 oldLevel = state.level;
                if (isModeFunction(m) && slot && def) {
                    int current = slotOf(*def, state.level);
                    if (current < 0)
                        current = slotOf(*def, def->defaultValue);
                    if (current != matched[ti]) {
                        const quint32 v = pairedFunction(m);
                        removeElementRanges(e, v);
                        if (const Parameter* valueDef = me->parameter(v)) {
                            if (isSingleRangeModeSlot(*slot)) {
                                findOrAddFunction(false, v);
                                addNamedRange(e, v, slotName(cache, m, std::size_t(matched[ti])));
                            } else {
                                addSlotRanges(e, cache, v, *valueDef);
                            }
                            auto vs = entry->states.find(v);
                            if (vs != entry->states.end() && vs->second.hasLevel() && !valueDef->ranges.empty()) {
                                const int near = valueDef->rangeIndexOf(vs->second.level, true);
                                const ParamRange& r = valueDef->ranges[std::size_t(std::max(near, 0))];
                                if (vs->second.level < r.from || vs->second.level > r.to) {
                                    vs->second.level = r.from;
                                    writeState(set, e, *entry, v, vs->second);
                                }
                            }
                            result |= RebuildRanges;
                        }
                    }
                }
                state.level = slot ? slot->valueAt(quint32(std::clamp(position, 0, 65536)))
                                   : quint16((quint32(std::clamp(position, 0, 65536)) * 255) >> 16);
                // A mode function set without a range still moves its value function's ranges.
                if (isModeFunction(m) && !slot)
                    result |= onModeValueChanged(e, *me, m, oldLevel, state.level);
            }
            // 4. The sub value.
            if (q.sub != -1)
                state.sub = quint32(q.sub);
            // 5. The effect.
            if (q.effectType == 0) {
                state.effectType = 0;
                state.size = 0;
                state.flags &= ~quint16(ParamState::HasEffect);
            } else if (q.effectType != -1 || state.hasEffect()) {
                if (q.effectType != -1)
                    state.effectType = quint32(q.effectType);
                if (q.size != -1)
                    state.size = quint32(q.size);
                if (q.period != -1)
                    state.period = quint32(q.period);
                if (q.style != -1)
                    state.style = quint16(q.style);
                if (q.period != -1 || q.style != -1) {
                    const quint64 i = m_selectionOrder ? m_selectionOrder(e) : 0;
                    const quint64 p = state.period;
                    switch (state.style) {
                    case 0: state.offset = 0; state.cycle = quint32(p); state.spreadReverse = 0; break;
                    case 1: state.offset = quint32(i * p / n); state.cycle = quint32(p); state.spreadReverse = 0; break;
                    case 2: state.offset = quint32(i * p / n); state.cycle = quint32(p / n); state.spreadReverse = 0; break;
                    case 3: state.offset = 0; state.cycle = quint32(p); state.spreadReverse = 1; break;
                    case 4: state.offset = quint32(i * p / n); state.cycle = quint32(p / n); state.spreadReverse = 1; break;
                    default: break;
                    }
                }
                if (q.direction != -1)
                    state.direction = q.direction == 1 ? 1 : 0;
            }
            // 6. Written.
            writeState(set, e, *entry, m, state);
        }
    }
    return result;
}

int Editor::runEdit(const std::vector<std::pair<quint32, EditValue>>& edits)
{
    std::vector<Target> targets;
    for (const auto& [function, value] : edits) {
        Target t{function, value, nullptr};
        if (edits.front().second.rangeIndex != -1) {
            const EditableFunction* f = findFunction(function);
            if (!f) {
                editorInternalError("editor error - function being edited is not in current function cache", __LINE__);
                return 0;
            }
            // A range index from a widget that no longer matches the function's ranges.
            if (value.rangeIndex < 0 || std::size_t(value.rangeIndex) >= f->ranges.size()) {
                editorInternalError("editor error - invalid range index", __LINE__);
                return 0;
            }
            t.range = &f->ranges[std::size_t(value.rangeIndex)];
            // Only the first function of a multi-function edit may wrap.
            if (!targets.empty() && (t.range->flags & EditRange::EDIT_WRAP)) {
                editorInternalError("editor error - wrapping range in a multi-function edit", __LINE__);
                return 0;
            }
        }
        targets.push_back(t);
    }
    LkelSet set;
    // Copies: the edit may add or remove ranges of paired functions while it runs.
    std::vector<EditRange> held;
    held.reserve(targets.size());
    for (Target& t : targets)
        if (t.range) {
            held.push_back(*t.range);
            t.range = &held.back();
        }
    const int result = applyEdit(set, targets);
    setPendingLook(set);
    nextSequenceFor(edits.front().first);
    flushEdit();
    return result;
}

int Editor::editFunction(quint32 function, const EditValue& value)
{
    return runEdit({{function, value}});
}

int Editor::editFunctionPair(quint32 a, quint32 b, const EditValue& valueA, const EditValue& valueB)
{
    return runEdit({{a, valueA}, {b, valueB}});
}

int Editor::editFunctionTriple(quint32 a, quint32 b, quint32 c, const EditValue& valueA, const EditValue& valueB,
                               const EditValue& valueC)
{
    return runEdit({{a, valueA}, {b, valueB}, {c, valueC}});
}

// ---- Releases and captures

int Editor::releaseInto(LkelSet& set, const std::vector<quint32>& functionIds)
{
    int result = Values;
    FixtureElementCache cache;
    for (auto id = m_selectedDmx.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDmx.find_next(id)) {
        const quint32 e = quint32(id);
        LookStateCache::Element* entry = m_dmx.find(e);
        if (!entry) {
            editorInternalError("editor error - selected fixture is not in dmx cache", __LINE__);
            return 0;
        }
        const FixtureModelElement* me = modelElementOf(e, cache);
        if (!me)
            continue;
        for (quint32 f : functionIds) {
            if (!me->hasFunction(f))
                continue;
            auto it = entry->states.find(f);
            if (it == entry->states.end()) {
                editorInternalError("editor error - edited fixture does not have function in cache", __LINE__);
                return 0;
            }
            ParamState& state = it->second;
            if (!state.hasLevel())
                continue;
            result |= onModeValueChanged(e, *me, f, state.flags == ParamState::HasLevel ? std::optional<quint16>(state.level)
                                                                                         : std::nullopt,
                                         std::nullopt);
            state.flags = ParamState::Released;
            if (entry->directColour && (kindMask(f) & Function::KindA))
                entry->directColour = false;
            Lkel release;
            makeReleaseEntry(e, f, release);
            set.insert(release);
        }
        entry->absent = std::none_of(entry->states.begin(), entry->states.end(),
                                     [](const auto& s) { return s.second.hasLevel(); });
    }
    for (auto id = m_selectedDali.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDali.find_next(id)) {
        const auto it = m_dali.find(quint32(id));
        if (it == m_dali.end())
            continue;
        for (const auto& [key, level] : it->second.values()) {
            Lkel release;
            makeReleaseEntry(quint32(id), key, release);
            set.insert(release);
        }
        m_dali.erase(it);
    }
    return result;
}

int Editor::releaseFunctions(const std::vector<quint32>& functionIds)
{
    LkelSet set;
    const int result = releaseInto(set, functionIds);
    setPendingLook(set);
    ++m_sequence;
    flushEdit();
    return result;
}

int Editor::releaseKind(int kind)
{
    quint32 m = kind >= 0 && kind < 32 ? (1u << kind) : 0;
    if (kind == 8)
        m |= Function::KindC;
    if (m & Function::KindC)
        m |= Function::KindA;
    std::vector<quint32> ids;
    Archive::ObjectIterator<Function> functions(Archive::getArray(Function::ArrayId));
    while (functions.next())
        if (functions.current()->kind & m)
            ids.push_back(functions.currentId());
    if ((kind == 2 && m_intensityIsColour) || kind == 8)
        if (std::find(ids.begin(), ids.end(), 0u) == ids.end())
            ids.insert(ids.begin(), 0u);
    return releaseFunctions(ids);
}

int Editor::captureLiveValues(int kind)
{
    std::vector<quint32> ids;
    Archive::ObjectIterator<Function> functions(Archive::getArray(Function::ArrayId));
    while (functions.next()) {
        const quint32 id = functions.currentId();
        const quint32 mask = functions.current()->kind;
        const int k = mask == 0 ? -1 : int(__builtin_ctz(mask));
        if (k == kind && id != 0 && id != 1 && id != 2 && id != 3 && id != 5 && id != 6)
            ids.push_back(id);
    }
    LkelSet set;
    int result = 0;
    FixtureElementCache cache;
    for (auto id = m_selectedDmx.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDmx.find_next(id)) {
        const quint32 e = quint32(id);
        LookStateCache::Element* entry = m_dmx.find(e);
        if (!entry) {
            editorInternalError("editor error - selected fixture is not in dmx cache", __LINE__);
            result = 0;
            break;
        }
        const FixtureModelElement* me = modelElementOf(e, cache);
        for (quint32 f : ids) {
            auto it = entry->states.find(f);
            if (it == entry->states.end() || !(it->second.flags == 0 || it->second.isReleased()))
                continue;
            ParamState live;
            if (!m_engine.liveState || !m_engine.liveState(e, f, live))
                continue;
            it->second = live;
            it->second.flags &= ~quint16(ParamState::HasLevel); // counted as new by writeState
            if (me)
                result |= onModeValueChanged(e, *me, f, std::nullopt, live.level);
            writeState(set, e, *entry, f, it->second);
        }
    }
    if (!set.empty()) {
        setPendingLook(set);
        ++m_sequence;
        flushEdit();
        result |= Values;
    }
    return result;
}

// ---- Intensity and colour, direct colour, DALI

bool Editor::leaveDirectColour(LkelSet& set)
{
    bool any = false;
    for (auto id = m_selectedDmx.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDmx.find_next(id))
        if (LookStateCache::Element* entry = m_dmx.find(quint32(id)); entry && entry->directColour) {
            entry->directColour = false;
            any = true;
        }
    for (auto id = m_selectedDali.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDali.find_next(id))
        if (auto it = m_dali.find(quint32(id)); it != m_dali.end() && it->second.flag) {
            it->second.flag = false;
            any = true;
        }
    if (!any)
        return false;
    std::vector<quint32> extras;
    Archive::ObjectIterator<Function> functions(Archive::getArray(Function::ArrayId));
    while (functions.next())
        if (functions.current()->kind & Function::KindA)
            extras.push_back(functions.currentId());
    releaseInto(set, extras);
    return true;
}

int Editor::editIntensityColour(const IntensityColourValue& values, bool withColour, bool withTemperature)
{
    LkelSet set;
    const bool left = leaveDirectColour(set);
    int result = 0;
    auto dmxRange = [this](quint32 function, const EditValue& v, const EditRange*& range) {
        const EditableFunction* f = findFunction(function);
        if (!f || (f->uniformity == 2 && f->dali))
            return false;
        // The request's range indexes come from the widgets: one that does not fit is refused.
        if (v.rangeIndex < 0 || std::size_t(v.rangeIndex) >= f->ranges.size()) {
            editorInternalError("editor error - invalid range index", __LINE__);
            return false;
        }
        range = &f->ranges[std::size_t(v.rangeIndex)];
        return true;
    };
    if (!m_functions.empty()) {
        const EditRange* r0 = nullptr;
        if (values[0].rangeIndex != -1 && dmxRange(0, values[0], r0)) {
            const EditRange copy = *r0;
            result |= applyEdit(set, {Target{0, values[0], &copy}});
        }
        const EditRange *r1 = nullptr, *r2 = nullptr, *r3 = nullptr;
        if (withColour && dmxRange(1, values[1], r1) && dmxRange(2, values[2], r2) && dmxRange(3, values[3], r3)) {
            const EditRange c1 = *r1, c2 = *r2, c3 = *r3;
            result |= applyEdit(set, {Target{1, values[1], &c1}, Target{2, values[2], &c2}, Target{3, values[3], &c3}});
        }
        const EditRange* r4 = nullptr;
        if (withTemperature && dmxRange(4, values[4], r4)) {
            const EditRange copy = *r4;
            result |= applyEdit(set, {Target{4, values[4], &copy}});
        }
    }
    const bool dali = m_selectedDali.any();
    if (dali) {
        DaliEl request;
        auto level = [](qint32 position) { return quint8((quint32(position) * 255 + 32768) >> 16); };
        if (values[0].position != -1)
            request.setValue(0, level(values[0].position));
        if (withColour && values[1].position != -1 && values[2].position != -1 && values[3].position != -1)
            for (quint8 k = 1; k <= 3; ++k)
                request.setValue(k, level(values[k].position));
        if (withTemperature && values[4].position != -1)
            request.setValue(4, level(values[4].position));
        request.fadeCode = DaliEl::NoFade;
        for (auto id = m_selectedDali.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDali.find_next(id))
            result |= applyDaliLevels(quint32(id), request, false);
    }
    if (!set.empty()) {
        setPendingLook(set);
        if (m_lastFunction != 0) {
            m_lastFunction = 0;
            ++m_sequence;
        }
    }
    if (!set.empty() || dali) {
        Look out = std::move(m_pending);
        m_pending = Look();
        if (!m_liveSuspended) {
            m_engine.postLook(out, false);
            if (left && m_engine.synchronise)
                m_engine.synchronise();
        }
        emit lookModified(m_sequence);
    }
    return result;
}

void Editor::splitDaliColour(DaliEl& levels, const FixtureModelElement* me, int red, int green, int blue) const
{
    const bool hasWhite = me && me->hasFunction(6);
    int white = 0, amber = 0;
    extractWhiteAmber(red, green, blue, white, amber, hasWhite);
    auto has = [me](quint32 f) { return me && me->hasFunction(f); };
    if (has(1))
        levels.setValue(1, quint8(255 - red));
    if (has(2))
        levels.setValue(2, quint8(255 - green));
    if (has(3))
        levels.setValue(3, quint8(255 - blue));
    if (has(6))
        levels.setValue(6, quint8(white));
    if (has(5))
        levels.setValue(5, quint8(amber));
}

int Editor::applyDaliLevels(quint32 elementId, const DaliEl& request, bool direct)
{
    int result = 0;
    auto it = m_dali.find(elementId);
    if (it == m_dali.end()) {
        DaliEl fresh;
        fresh.fadeCode = daliFadeTimeCode(m_fadeTime);
        fresh.flag = false;
        it = m_dali.emplace(elementId, fresh).first;
        result = Values;
    }
    DaliEl& entry = it->second;
    if (request.fadeCode != DaliEl::NoFade)
        entry.fadeCode = request.fadeCode;
    if (request.values().empty())
        return result;
    FixtureElementCache cache;
    const FixtureModelElement* me = modelElementOf(elementId, cache);
    const bool hasWhite = me && me->hasFunction(6);
    const bool hasAmber = me && me->hasFunction(5);
    if (direct && !entry.flag && (hasWhite || hasAmber) && ((hasWhite && !entry.hasValue(6)) || (hasAmber && !entry.hasValue(5)))) {
        const quint8 i = entry.value(0);
        const bool onlyIntensity = entry.isLevelOnly();
        const int red = onlyIntensity ? 255 : 255 - entry.value(1);
        const int green = onlyIntensity ? 255 : 255 - entry.value(2);
        const int blue = onlyIntensity ? 255 : 255 - entry.value(3);
        if (me && me->hasFunction(0))
            entry.setValue(0, i);
        splitDaliColour(entry, me, red, green, blue);
    } else if (!direct && (request.hasValue(1) || request.hasValue(2) || request.hasValue(3))
               && ((hasWhite && !request.hasValue(6)) || (hasAmber && !request.hasValue(5)))) {
        // Only a request that carries a colour has one to split: an intensity-only edit keeps
        // the element's white and amber.
        splitDaliColour(entry, me, 255 - request.value(1), 255 - request.value(2), 255 - request.value(3));
    }
    entry.flag = direct;
    entry.merge(request);
    DaliEl pending = entry;
    pending.fadeCode = 0;
    m_pending.setDaliElement(elementId, pending);
    return result;
}

int Editor::editDaliLevels(const DaliEl& request)
{
    for (auto id = m_selectedDali.find_first(); id != boost::dynamic_bitset<>::npos; id = m_selectedDali.find_next(id))
        applyDaliLevels(quint32(id), request, false);
    setPendingLook(LkelSet());
    flushEdit();
    return 0;
}

void Editor::captureLiveState(quint32 elementId, LookStateCache::Element& element, const FixtureModelElement& me,
                              LkelSet& set)
{
    std::optional<quint32> factor;
    for (auto& [f, state] : element.states) {
        const Parameter* def = me.parameter(f);
        if (!def)
            continue;
        if (!def->isVirtual) {
            ParamState live;
            const bool had = state.hasLevel();
            if (m_engine.liveState && m_engine.liveState(elementId, f, live))
                state = live;
            if (const EditableFunction* entry = findFunction(f); entry && entry->kind == 7) {
                state.sub = 0;
                state.effectType = 5;
                state.size = 65536;
                state.period = 0;
                state.flagB = 1;
            }
            if (def->followsVirtualIntensity && factor)
                state.level = quint16((quint64(state.level) * *factor + 32768) >> 16);
            if (!had)
                state.flags &= ~quint16(ParamState::HasLevel);
            writeState(set, elementId, element, f, state);
        } else if (f != 0) {
            if (state.hasLevel()) {
                state.flags = ParamState::Released;
                Lkel release;
                makeReleaseEntry(elementId, f, release);
                set.insert(release);
            }
        } else {
            if (state.hasLevel())
                if (const ParamRange* r = def->rangeContaining(state.level))
                    factor = r->positionOf(state.level);
            state.level = (def->type == 2 || def->type == 3) ? 65535 : 255;
            writeState(set, elementId, element, f, state);
        }
    }
    element.absent = false;
}

int Editor::editModelFunction(quint32 modelId, quint32 functionId, qint32 position)
{
    const auto elements = m_directColourElements.find(modelId);
    if (elements == m_directColourElements.end())
        return 0;
    LkelSet set;
    int result = 0;
    bool dmxEdited = false;
    FixtureElementCache cache;
    for (quint32 e : elements->second) {
        if (e < ElementCapacity && m_selectedDmx.test(e)) {
            LookStateCache::Element* entry = m_dmx.find(e);
            if (!entry) {
                editorInternalError("editor error - selected fixture element is not in dmx cache", __LINE__);
                return 0;
            }
            const FixtureModelElement* me = modelElementOf(e, cache);
            if (!me)
                continue;
            if (entry->directColour) {
                for (auto& [f, state] : entry->states)
                    if (state.hasLevel()) {
                        Lkel out;
                        state.toLkel(e, f, out);
                        set.insert(out);
                    }
            } else {
                captureLiveState(e, *entry, *me, set);
                entry->directColour = true;
                result |= Values;
            }
            auto it = entry->states.find(functionId);
            const Parameter* def = me->parameter(functionId);
            if (it != entry->states.end() && def) {
                const ParamRange* slot = def->defaultRange();
                it->second.level = slot ? slot->valueAt(quint32(std::clamp(position, 0, 65536))) : 0;
                writeState(set, e, *entry, functionId, it->second);
            }
            entry->absent = false;
            result |= Refresh;
            dmxEdited = true;
        } else if (e < ElementCapacity && m_selectedDali.test(e)) {
            DaliEl request;
            request.setValue(quint8(functionId), quint8((quint32(std::clamp(position, 0, 65536)) * 255 + 32768) >> 16));
            request.fadeCode = DaliEl::NoFade;
            result |= applyDaliLevels(e, request, true);
        }
    }
    if (dmxEdited || !set.empty()) {
        setPendingLook(set);
        nextSequenceFor(functionId);
    }
    flushEdit();
    return result;
}
