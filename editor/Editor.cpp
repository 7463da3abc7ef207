#include "editor/Editor.h"

#include "editor/EditorSupport.h"

#include "archive/ArchiveAccess.h"
#include "fixtures/Function.h"
#include "model/fixtures/FixtureElementCache.h"
#include "playback/PlaybackAPI.h"
#include "selection/SelectionManager.h"

namespace {
Editor* g_editor = nullptr;
} // namespace

bool operator==(const EditValue& a, const EditValue& b)
{
    if (a.effectType != b.effectType)
        return false;
    if (a.effectType == 0)
        return a.rangeIndex == b.rangeIndex && a.position == b.position && a.sub == b.sub;
    return a.rangeIndex == b.rangeIndex && a.position == b.position && a.sub == b.sub && a.period == b.period
           && a.size == b.size && a.style == b.style && a.direction == b.direction;
}

Editor::Engine Editor::playbackEngine()
{
    Engine e;
    e.postLook = [](const Look& look, bool whole) { PlaybackAPI::setEditorLook(look, whole); };
    e.releaseLook = [] { PlaybackAPI::releaseEditorLook(); };
    e.synchronise = [] { PlaybackAPI::sync(); };
    e.liveState = [](quint32 element, quint32 function, ParamState& state) {
        PlaybackAPI::ElementParameterState s;
        if (!PlaybackAPI::elementParameterState(qint32(element), function, s))
            return false;
        state.flags = ParamState::HasLevel;
        state.level = s.level;
        state.sub = s.path & 0xF;
        state.effectType = s.fxTable;
        if (s.fxTable != 0) {
            state.size = s.fxSize;
            state.period = quint32(std::max(s.fxPeriod, 0));
            state.offset = quint32(std::max(s.fxOffset, 0));
            state.cycle = state.period;
            state.style = s.fxStyle;
            state.spreadReverse = 0;
            state.flagA = s.fxMirror;
            state.direction = s.fxReverse;
            state.flags |= ParamState::HasEffect;
        }
        return true;
    };
    e.liveLevel = [](quint32 element, quint32 function) -> std::optional<quint16> {
        const quint64 v = PlaybackAPI::elementParameterValue(qint32(element), function);
        if ((v >> 32) == 0)
            return std::nullopt;
        return quint16(v & 0xFFFF);
    };
    return e;
}

Editor* Editor::create(SelectionManager* selection, SelectionOrder selectionOrder, Engine engine)
{
    delete g_editor;
    g_editor = new Editor(selection, std::move(selectionOrder), std::move(engine));
    return g_editor;
}

Editor* Editor::instance()
{
    return g_editor;
}

Editor::Editor(SelectionManager* selection, SelectionOrder order, Engine engine)
    : m_selection(selection)
    , m_selectionOrder(std::move(order))
    , m_engine(std::move(engine))
    , m_functionsPresent(FunctionCapacity)
    , m_selectedDmx(ElementCapacity)
    , m_selectedDali(ElementCapacity)
{
    clear();
}

Editor::~Editor()
{
    if (g_editor == this)
        g_editor = nullptr;
}

// ---- Project life

void Editor::clear()
{
    m_dmx.clear();
    m_dali.clear();
    m_functionsPresent.reset();
    m_functions.clear();
    m_directColourFunctions.clear();
    m_directColourElements.clear();
    m_selectedDmx.reset();
    m_selectedDali.reset();
    m_fadeTime = NoFadeTime;
    m_skewType = m_skewDirection = m_repeat = m_buddy = 0xFFFF;
    if (m_provider) {
        disconnect(m_provider.get(), nullptr, this, nullptr);
        m_provider.reset();
    }
}

void Editor::rebuild()
{
    rebuildDmxCache();
    rebuildFunctionCache();
    reload();
    emit rebuildEditorRequest();
}

void Editor::rebuildDmxCache()
{
    m_dmx.clear();
    m_dmx.entryCount = 0;
    m_functionsPresent.reset();
    refreshKindMasks();
    LookStateCache::forEachFixtureElement(
        0, true, [this](quint32, const Fixture& fixture, quint32 elementId, const FixtureModelElement& me) {
            const bool hidesCmy = (me.flags & 4100) == 4;
            for (const auto& [function, parameter] : me.parameters)
                if (function < FunctionCapacity && !(hidesCmy && function >= 1 && function <= 3))
                    m_functionsPresent.set(function);
            if (fixture.isDali())
                return;
            // Element ids mostly ascend with the fixtures: the end is the usual place.
            LookStateCache::Element& e = m_dmx.elements.try_emplace(m_dmx.elements.end(), elementId)->second;
            e = LookStateCache::Element();
            e.states.reserve(me.parameters.size());
            for (const auto& [function, parameter] : me.parameters)
                e.states.emplace_hint(e.states.end(), function, ParamState());
        });
}

void Editor::refreshKindMasks()
{
    m_kindMasks.fill(0);
    Archive::ObjectIterator<Function> functions(Archive::getArray(Function::ArrayId));
    while (functions.next())
        if (functions.currentId() < FunctionCapacity)
            m_kindMasks[functions.currentId()] = functions.current()->kind;
}

quint32 Editor::kindMask(quint32 functionId) const
{
    if (functionId == 0 && m_intensityIsColour)
        return Function::KindC;
    return functionId < FunctionCapacity ? m_kindMasks[functionId] : 0;
}

void Editor::onFixturesChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<Fixture> before(change.oldObject());
        const Archive::ConstObjectPtr<Fixture> after(change.newObject());
        if (!before || !after) {
            rebuild();
            continue;
        }
        if (before->getFixtureModelId() != after->getFixtureModelId()) {
            rebuild();
            return;
        }
    }
}

void Editor::onFixtureElementsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (change.objectId >= ElementCapacity || !m_selectedDmx.test(change.objectId))
            continue;
        const Archive::ConstObjectPtr<FixtureElement> before(change.oldObject());
        const Archive::ConstObjectPtr<FixtureElement> after(change.newObject());
        if (!before || !after)
            continue;
        if (before->getSlotNameOverrides() != after->getSlotNameOverrides()) {
            rebuild();
            return;
        }
    }
}

void Editor::onSelectionChanged(const IdChangeSet& removed, const IdChangeSet& added)
{
    if (!removed.contains(SelectionKindElements) && !added.contains(SelectionKindElements))
        return;
    rebuildFunctionCache();
    ++m_sequence;
    emit rebuildEditorRequest();
}

// ---- Look provider

void Editor::setLookProvider(std::shared_ptr<LookProvider> provider)
{
    if (provider == m_provider)
        return;
    if (m_provider)
        disconnect(m_provider.get(), nullptr, this, nullptr);
    m_provider = std::move(provider);
    if (m_provider)
        connect(m_provider.get(), &LookProvider::lookChanged, this, &Editor::reload);
    reload();
    emit rebuildEditorRequest();
}

void Editor::reload()
{
    m_engine.releaseLook();
    // A provider whose look is gone (its scene was deleted before the selection followed) is
    // treated like no provider.
    LookReference reference;
    const Look* look = nullptr;
    if (m_provider) {
        reference = m_provider->getLook();
        look = reference.get();
    }
    if (look) {
        loadLook(*look);
        if (!m_liveSuspended)
            postWholeLook();
    } else {
        m_dmx.resetStates();
        m_dali.clear();
    }
    ++m_sequence;
}

void Editor::reloadAndNotify()
{
    reload();
    emit reloaded();
}

void Editor::postWholeLook()
{
    Look whole;
    buildLook(whole);
    m_engine.postLook(whole, true);
}

void Editor::loadLook(const Look& look)
{
    for (auto& [id, element] : m_dmx.elements)
        element.directColour = false;
    FixtureElementCache elements;
    m_loadElements = &elements;
    LookStateCache::MergeOptions options;
    options.readFixtures = false;
    options.hooks = this;
    m_dmx.mergeLook(look, options);
    m_loadElements = nullptr;
    m_fadeTime = look.fadeCode() == 0xFFFF ? NoFadeTime : look.getFadeTime();
    m_skewType = look.skewType;
    m_skewDirection = look.skewDirection;
    m_repeat = look.skewRepeat;
    m_buddy = look.skewBuddies;
    m_dali = look.daliElements;
}

void Editor::stateChanged(quint32 elementId, quint32 functionId, std::optional<quint16> oldLevel,
                          std::optional<quint16> newLevel)
{
    if (!EditorSupport::isModeFunction(functionId) || elementId >= ElementCapacity || !m_selectedDmx.test(elementId))
        return;
    FixtureElementCache cache;
    const FixtureModelElement* me = modelElementOf(elementId, cache);
    if (me)
        onModeValueChanged(elementId, *me, functionId, oldLevel, newLevel);
}

void Editor::entryMatched(quint32 elementId, LookStateCache::Element& element, const Lkel& entry)
{
    // Only a colour-extra level can put an element into direct colour mode: the element's
    // support (its model element or fixture) is read for those alone.
    if (!m_loadElements || entry.getType() == LKEL_DIRECT || element.directColour
        || !(kindMask(entry.getParameterIndex()) & Function::KindA))
        return;
    if (m_loadElements->setElement(elementId) || !m_loadElements->element()) {
        const FixtureModelElement* me = m_loadElements->modelElement();
        const auto& fixture = m_loadElements->fixture();
        m_loadSupportsDirectColour = EditorSupport::supportsDirectColour(me, fixture ? fixture.get() : nullptr);
    }
    if (m_loadSupportsDirectColour)
        element.directColour = true;
}

void Editor::buildLook(Look& look) const
{
    m_dmx.writeLook(look);
    if (m_fadeTime != NoFadeTime)
        look.setFadeTime(m_fadeTime);
    look.skewType = m_skewType;
    look.skewDirection = m_skewDirection;
    look.skewRepeat = m_repeat;
    look.skewBuddies = m_buddy;
    look.computeFixtureOrder();
    look.daliElements = m_dali;
}

void Editor::swapLook(Look& look)
{
    Look current;
    buildLook(current);
    const centisecs before = m_fadeTime;
    loadLook(look);
    look = std::move(current);
    if (m_fadeTime != before)
        emit fadeTimeChanged(m_fadeTime);
    if (!m_liveSuspended) {
        m_engine.releaseLook();
        postWholeLook();
    }
}

void Editor::setLiveSuspended(bool on)
{
    if (on == m_liveSuspended)
        return;
    m_liveSuspended = on;
    if (!m_provider)
        return;
    m_engine.releaseLook();
    if (!on)
        postWholeLook();
}

// ---- Look settings

void Editor::setFadeTime(centisecs fade)
{
    if (fade == m_fadeTime)
        return;
    m_fadeTime = fade;
    emit fadeTimeChanged(fade);
    ++m_sequence;
    flushEdit();
}

void Editor::setSkew(quint16 type, quint16 direction)
{
    m_skewType = type;
    m_skewDirection = direction;
    ++m_sequence;
    flushEdit();
}

void Editor::setRepeat(quint16 value)
{
    m_repeat = value;
    flushEdit();
}

void Editor::setBuddy(quint16 value)
{
    m_buddy = value;
    flushEdit();
}

// ---- Pending look and flush

void Editor::setPendingLook(const LkelSet& set)
{
    std::map<quint32, DaliEl> dali = std::move(m_pending.daliElements);
    m_pending.clear();
    m_pending.setFadeTime(0);
    m_pending.entries.reserve(set.size());
    for (const Lkel& entry : set)
        m_pending.entries.push_back(entry);
    m_pending.computeFixtureOrder();
    m_pending.daliElements = std::move(dali);
}

void Editor::flushEdit()
{
    Look out = std::move(m_pending);
    m_pending = Look();
    if (!m_liveSuspended)
        m_engine.postLook(out, false);
    emit lookModified(m_sequence);
}

void Editor::nextSequenceFor(quint32 function)
{
    if (int(function) != m_lastFunction) {
        m_lastFunction = int(function);
        ++m_sequence;
    }
}

const FixtureModelElement* Editor::modelElementOf(quint32 elementId, FixtureElementCache& cache) const
{
    cache.setElement(elementId);
    return cache.modelElement();
}
