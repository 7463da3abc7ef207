#include "playback/media/CompositorElement.h"

#include "playback/CompositorPixelInit.h"
#include "playback/EngineActivation.h"
#include "playback/KernelManager.h"
#include "playback/PlaybackEngine.h"
#include "playback/media/MediaPlayerPlayEl.h"

#include "fixtures/PixtureContainer.h"
#include "model/Composition.h"
#include "model/Layout.h"
#include "output/ChannelSource.h"
#include "output/Controller.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/Logging.h"

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 PixtureContainerArray = 38;
constexpr quint32 LayoutArray = 23;
constexpr qint64 NotStarted = std::numeric_limits<qint64>::max();

struct ListenerRegistry {
    std::mutex mutex;
    std::map<quint16, std::pair<CompositorElement::Listener, void*>> listeners;
    quint32 capacity = 0; // grows 32 ids at a time
};

ListenerRegistry& listenerRegistry()
{
    static ListenerRegistry registry;
    return registry;
}

} // namespace

CompositorElement::CompositorElement(Archive::ConstObjectPtr<Controller> controller, qint32 controllerSlot,
                                     PlaybackEngine* engine, const KernelManager* manager, ProjectLookup lookup)
    : m_controller(std::move(controller))
    , m_controllerId(m_controller ? controllerSlot : -1)
    , m_slot(controllerSlot)
    , m_engine(engine)
    , m_manager(manager)
    , m_lookup(std::move(lookup))
{
    setup();
}

CompositorElement::~CompositorElement()
{
    // The output buffers go with the compositor: the drivers must not read them afterwards.
    if (m_published)
        ChannelSourceTable::clear(m_controllerId);
    // Elements give their players back to the pool, so they go first.
    m_targets.clear();
}

qint32 CompositorElement::controllerType() const { return m_controller ? m_controller->getType() : 4; }

qint32 CompositorElement::dviLayoutId() const
{
    if (!m_controller)
        return -1;
    const quint32 layout = m_controller->dviLayoutId();
    return layout == Patch::NoId ? -1 : qint32(layout);
}

void CompositorElement::setup()
{
    const KernelManager* manager = m_manager ? m_manager : getKernelManager();
    // Elements hold players of the old pool: they go before it.
    m_targets.clear();
    m_pool = std::make_unique<MediaPlayerPool>(m_manager);
    if (controllerType() == 4)
        m_pool->setLimits(2, 2);
    else
        m_pool->setLimits(8, 4);
    static const KernelManager fallback;
    m_compositor = (manager ? manager : &fallback)->createCompositor();
    if (!m_compositor)
        m_compositor = std::make_unique<Compositor>();
    prepareLayout();
    rebuildTargets();
}

void CompositorElement::rebuildTargets()
{
    m_targets.clear();
    const quint8 count = controllerType() == 4 ? 1 : 8;
    for (quint8 n = 0; n < count; ++n)
        m_targets.emplace(n, std::make_unique<PlayTarget>(n));
    seed();
}

void CompositorElement::seed()
{
    for (quint32 index : compositionIndexes(false)) {
        const Composition* c = composition(index);
        for (auto& [number, target] : m_targets) {
            const ContentTarget* content = c ? c->getContentTarget(number) : nullptr;
            if (!content)
                continue;
            LiveChannel& blur = target->propertiesFor(index).blur;
            blur.target = blur.start = blur.current = qint32(content->getBlurRadius() * 65536u);
            blur.startTime = NotStarted;
        }
    }
    for (quint32 index = 0; index < MaxCompositions; ++index) {
        const Adjustment* a = adjustment(index);
        if (a && qint32(a->getControllerNumber()) == m_controllerId)
            m_adjustments[index] = ContentTargetProperties();
    }
}

const Composition* CompositorElement::composition(quint32 index) const
{
    if (index >= MaxCompositions)
        return nullptr;
    if (m_lookup.composition)
        return m_lookup.composition(index);
    if (!m_engine)
        return nullptr;
    return dynamic_cast<const Composition*>(m_engine->project().compositions[index].get());
}

const Adjustment* CompositorElement::adjustment(quint32 index) const
{
    if (index >= MaxCompositions)
        return nullptr;
    if (m_lookup.adjustment)
        return m_lookup.adjustment(index);
    if (!m_engine)
        return nullptr;
    return dynamic_cast<const Adjustment*>(m_engine->project().adjustments[index].get());
}

std::vector<quint32> CompositorElement::compositionIndexes(bool anyController) const
{
    std::vector<quint32> indexes;
    for (quint32 index = 0; index < MaxCompositions; ++index) {
        const Composition* c = composition(index);
        if (c && (anyController || qint32(c->getControllerNumber()) == m_controllerId))
            indexes.push_back(index);
    }
    return indexes;
}

bool CompositorElement::simulationStopped() const { return !m_engine || !m_engine->isRunning(); }

void CompositorElement::prepareLayout()
{
    m_pixelMap.clear();
    const qint32 layoutId = dviLayoutId();
    if (layoutId < 0)
        return;
    const Archive::ConstObjectPtr<PixtureContainer> container(Archive::getObject(PixtureContainerArray, quint32(layoutId), m_lookup.databaseId));
    if (!container)
        return;
    const Archive::ConstObjectPtr<Layout> layout(Archive::getObject(LayoutArray, quint32(layoutId), m_lookup.databaseId));
    CompositorBounds bounds;
    if (layout) {
        bounds.right = layout->properties().size.width() - 1;
        bounds.bottom = layout->properties().size.height() - 1;
    }
    m_compositor->bounds = bounds;
    const bool ready = initialiseCompositorPixels(*m_compositor, *container, bounds, m_pixelMap, m_lookup.databaseId);
    if (!ready) {
        m_pixelMap.clear();
        _gDebugPrint("Failed to initialise Compositor\n");
        {
            std::lock_guard<std::mutex> hold(m_previewLock);
            m_preview = m_compositor->getImage(m_outputNumber);
        }
        if (simulationStopped())
            callListeners();
        return;
    }
    m_compositor->resetComposition();
    m_compositor->requestOutput(m_outputNumber + 1);
    if (simulationStopped()) {
        const Compositor::OutputAreas areas = m_compositor->getOutput(m_outputNumber + 1);
        if (areas.first) {
            publish(areas);
            std::lock_guard<std::mutex> hold(m_previewLock);
            m_preview = m_compositor->getImage(m_outputNumber);
        }
        if (areas.first)
            callListeners();
    }
}

void CompositorElement::setController(const Archive::ConstObjectPtr<Controller>& controller)
{
    const qint32 oldType = controllerType();
    m_controller = controller;
    if (controllerType() == oldType)
        return;
    if (controllerType() == 4)
        m_pool->setLimits(2, 2);
    else
        m_pool->setLimits(8, 4);
    rebuildTargets();
}

void CompositorElement::resetLayoutSize(const Layout& layout)
{
    m_compositor->bounds = CompositorBounds{0, 0, layout.properties().size.width() - 1, layout.properties().size.height() - 1};
    m_compositor->clearTargetLookups(unsigned(-1), 8);
}

void CompositorElement::setLayout(const Archive::ConstObjectPtr<Layout>& layout)
{
    if (layout)
        resetLayoutSize(*layout);
}

void CompositorElement::compositionChanged(quint32 index)
{
    m_compositor->clearTargetLookups(index, 8);
    const Composition* c = composition(index);
    for (auto& [number, target] : m_targets) {
        const ContentTarget* content = c ? c->getContentTarget(number) : nullptr;
        if (!content)
            continue;
        LiveChannel& blur = target->propertiesFor(index).blur;
        blur.target = blur.start = blur.current = qint32(content->getBlurRadius() * 65536u);
        blur.startTime = NotStarted;
    }
}

void CompositorElement::adjustmentChanged(quint32 index, bool removed)
{
    m_compositor->clearAdjustmentLookups(index);
    if (removed)
        m_adjustments.erase(index);
    else
        m_adjustments[index] = ContentTargetProperties();
}

void CompositorElement::reload()
{
    for (auto& [number, target] : m_targets)
        target->clearOverrides();
    m_adjustments.clear();
    seed();
    m_overrides.clear();
    m_compositor->clearTargetLookups(unsigned(-1), 8);
    m_compositor->clearAdjustmentLookups(unsigned(-1));
    m_compositor->resetComposition();
    m_compositor->requestOutput(m_outputNumber + 1);
}

void CompositorElement::publish(const Compositor::OutputAreas& areas)
{
    setChannelSourceTable(m_controllerId, areas.first, areas.second, m_compositor->getPixelCount());
    if (m_published)
        m_compositor->releaseOutput(m_outputNumber);
    m_published = true;
    m_currentOutput = areas.first;
    ++m_outputNumber;
}

void CompositorElement::collectOutput()
{
    if (m_pixelMap.empty())
        return;
    const Compositor::OutputAreas areas = m_compositor->getOutput(m_outputNumber + 1);
    if (!areas.first)
        return;
    publish(areas);
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
        it->second->updateOnstage(*m_compositor, m_outputNumber);
    {
        std::lock_guard<std::mutex> hold(m_previewLock);
        m_preview = m_compositor->getImage(m_outputNumber);
    }
    callListeners();
}

void CompositorElement::evaluateLayer(Layer& layer, qint64 t)
{
    if (layer.current == layer.target)
        return;
    if (t < layer.startTime) {
        layer.current = layer.start;
    } else if (layer.duration <= 0 || t - layer.startTime >= layer.duration) {
        layer.current = layer.target;
    } else {
        const qint64 p = (t - layer.startTime) * 65536 / layer.duration;
        layer.current = qint32(layer.start + (((qint64(layer.target) - layer.start) * p + 0x8000) >> 16));
    }
}

void CompositorElement::fadeLayer(Layer& layer, qint64 time, qint32 fade)
{
    layer.start = layer.current;
    layer.target = 0;
    layer.startTime = time;
    layer.duration = fade;
}

void CompositorElement::compose(qint64 time)
{
    if (m_pixelMap.empty())
        return;
    m_compositor->resetComposition();
    for (auto& [number, target] : m_targets)
        target->refresh(*m_compositor, time);
    for (auto& [number, state] : m_adjustments) {
        bool changed = false;
        for (qint32 kind = 1; kind <= 4; ++kind)
            changed |= LiveChannels::evaluate(*LiveChannels::channelOf(state, kind), time);
        if (changed)
            m_compositor->clearAdjustmentLookups(number);
    }
    for (OverrideEntry& entry : m_overrides) {
        for (Layer& layer : entry.layers)
            evaluateLayer(layer, time);
        if (entry.layers.size() > 1)
            entry.layers.erase(std::remove_if(entry.layers.begin() + 1, entry.layers.end(),
                                              [](const Layer& l) { return l.current == 0; }),
                               entry.layers.end());
        PlayTarget* target = findTarget(entry.target);
        const Composition* c = composition(entry.composition);
        const ContentTarget* content = c ? c->getContentTarget(quint8(entry.target)) : nullptr;
        if (!target || !content)
            continue;
        const ContentTargetProperties* live = target->properties(entry.composition);
        for (const Layer& layer : entry.layers) {
            unsigned int values[4] = {layer.red, layer.green, layer.blue, unsigned(layer.current)};
            for (const auto& [instance, record] : content->instances()) {
                const unsigned int key = (entry.composition << 8) | (unsigned(entry.target) << 4) | (instance & 0x0F);
                m_compositor->doOverride(key, *content, record, values, unsigned(target->getMasterLevel()), live);
            }
        }
    }
    qint32 counter = 0;
    const PlayTarget::CompositionLookup lookup = [this](quint32 index) { return composition(index); };
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
        it->second->compose(counter, *m_compositor, lookup);
    for (auto& [number, state] : m_adjustments)
        if (const Adjustment* a = adjustment(number))
            m_compositor->applyAdjustment(number, *a, &state);
    m_compositor->endComposition(unsigned(m_master ? m_master->level : 0x10000));
    m_compositor->requestOutput(m_outputNumber + 1);
}

// ---- Overrides

void CompositorElement::startOverride(qint64 time, qint32 compositionIndex, qint32 target, quint8 red, quint8 green,
                                      quint8 blue, qint32 fade)
{
    if (compositionIndex == -2) {
        for (quint32 index : compositionIndexes(true))
            startOverride(time, qint32(index), target, red, green, blue, fade);
        return;
    }
    if (target == 255) {
        for (const auto& [number, t] : m_targets)
            startOverride(time, compositionIndex, number, red, green, blue, fade);
        return;
    }
    // Out-of-range numbers from commands or project data are ignored.
    if (target < 0 || target > 7 || compositionIndex < 0 || compositionIndex >= qint32(MaxCompositions))
        return;
    auto it = std::find_if(m_overrides.begin(), m_overrides.end(), [&](const OverrideEntry& e) {
        return e.composition == quint32(compositionIndex) && e.target == target;
    });
    if (it == m_overrides.end()) {
        m_overrides.insert(m_overrides.begin(), OverrideEntry{quint32(compositionIndex), target, {}});
    } else if (it != m_overrides.begin()) {
        OverrideEntry moved = std::move(*it);
        m_overrides.erase(it);
        m_overrides.insert(m_overrides.begin(), std::move(moved));
    }
    OverrideEntry& entry = m_overrides.front();
    for (Layer& layer : entry.layers)
        fadeLayer(layer, time, fade);
    Layer layer;
    layer.red = red;
    layer.green = green;
    layer.blue = blue;
    layer.target = 0x10000;
    layer.start = 0;
    layer.current = 0;
    layer.startTime = time;
    layer.duration = fade;
    entry.layers.insert(entry.layers.begin(), layer);
}

void CompositorElement::releaseOverride(qint64 time, qint32 compositionIndex, qint32 target, qint32 fade)
{
    if (compositionIndex >= qint32(MaxCompositions) || compositionIndex == -2) {
        for (quint32 index : compositionIndexes(true))
            releaseOverride(time, qint32(index), target, fade);
        return;
    }
    if (target > 7 || target < 0) {
        for (const auto& [number, t] : m_targets)
            releaseOverride(time, compositionIndex, number, fade);
        return;
    }
    for (OverrideEntry& entry : m_overrides)
        if (entry.composition == quint32(compositionIndex) && entry.target == target)
            for (Layer& layer : entry.layers)
                fadeLayer(layer, time, fade);
}

std::vector<CompositorElement::LayerView> CompositorElement::overrideLayers(quint32 compositionIndex, qint32 target) const
{
    std::vector<LayerView> layers;
    for (const OverrideEntry& entry : m_overrides)
        if (entry.composition == compositionIndex && entry.target == target)
            for (const Layer& l : entry.layers)
                layers.push_back({l.red, l.green, l.blue, l.current});
    return layers;
}

// ---- Channels

void CompositorElement::setTargetChannel(qint64 time, qint32 compositionIndex, qint32 target, qint32 channel,
                                         const TransitionRecord& spec)
{
    if (target == 255) {
        for (const auto& [number, t] : m_targets)
            setTargetChannel(time, compositionIndex, number, channel, spec);
        return;
    }
    if (compositionIndex == -2) {
        for (quint32 index : compositionIndexes(false))
            setTargetChannel(time, qint32(index), target, channel, spec);
        return;
    }
    PlayTarget* t = findTarget(target);
    if (!t || compositionIndex < 0 || compositionIndex >= qint32(MaxCompositions))
        return;
    t->setOverride(channel, quint32(compositionIndex), time, spec);
}

float CompositorElement::getTargetChannel(qint32 channel, qint32 compositionIndex, qint32 target) const
{
    return float(contentTargetValue(channel, compositionIndex, quint8(target))) / 65536.0f;
}

void CompositorElement::setAdjustmentChannel(qint64 time, qint32 channel, quint32 index, const TransitionRecord& spec)
{
    const auto it = m_adjustments.find(index);
    if (it == m_adjustments.end() || channel < 1 || channel > 3)
        return;
    LiveChannels::start(*LiveChannels::channelOf(it->second, channel), time, spec);
}

float CompositorElement::getAdjustmentChannel(qint32 channel, quint32 index) const
{
    return float(adjustmentValue(channel, qint32(index))) / 65536.0f;
}

const ContentTargetProperties* CompositorElement::adjustmentState(quint32 index) const
{
    const auto it = m_adjustments.find(index);
    return it == m_adjustments.end() ? nullptr : &it->second;
}

// ---- Masters

void CompositorElement::attachMaster(IntensityMaster* master)
{
    if (m_master || !master)
        return;
    m_master = master;
    ++master->userCount;
}

void CompositorElement::detachMaster()
{
    if (!m_master)
        return;
    --m_master->userCount;
    m_master = nullptr;
}

void CompositorElement::attachTargetMaster(qint32 target, IntensityMaster* master)
{
    if (PlayTarget* t = findTarget(target))
        t->attachMaster(master);
}

void CompositorElement::detachTargetMaster(qint32 target, IntensityMaster* master)
{
    if (target == 255) {
        for (auto& [number, t] : m_targets)
            t->detachMaster(master);
    } else if (PlayTarget* t = findTarget(target)) {
        t->detachMaster(master);
    }
}

bool CompositorElement::attachFader(IntensityMaster* master, quint8 contentTarget)
{
    if (!master)
        return false;
    const qint32 before = master->userCount;
    if (contentTarget == 255)
        attachMaster(master);
    else
        attachTargetMaster(contentTarget, master);
    return master->userCount != before;
}

void CompositorElement::detachFader(IntensityMaster* master, quint8 contentTarget)
{
    if (contentTarget == 255) {
        if (m_master == master)
            detachMaster();
        detachTargetMaster(255, master);
    } else {
        detachTargetMaster(contentTarget, master);
    }
}

void CompositorElement::resetParameters()
{
    detachMaster();
    for (auto& [number, target] : m_targets)
        target->clearMasters();
}

// ---- Playbacks

MediaPlayerPlayEl* CompositorElement::addMediaElement(PlaybackBase& playback, quint32 id, qint32 target, qint32 time,
                                                      qint32 fade, quint8 path, qint32 compositionIndex,
                                                      const MediaPlayerInitParams& params, bool replaceSame)
{
    PlayTarget* t = findTarget(target);
    if (!t || compositionIndex < 0 || compositionIndex >= qint32(MaxCompositions))
        return nullptr;
    auto element = std::make_unique<MediaPlayerPlayEl>(playback, id, *m_pool);
    element->initialise(*t, time, fade, path, compositionIndex, params);
    MediaPlayerPlayEl* raw = element.get();
    std::unique_ptr<PlayEl> handle = std::move(element);
    t->add(handle, replaceSame);
    // A replaced element comes back through the handle and is destroyed here.
    return handle.get() == raw ? nullptr : raw;
}

void CompositorElement::removePlayback(const PlaybackBase& playback)
{
    for (auto& [number, target] : m_targets)
        target->removePlayback(playback);
}

void CompositorElement::releasePlayback(const PlaybackBase& playback, qint32 time, qint32 fade)
{
    for (auto& [number, target] : m_targets)
        target->releasePlayback(playback, time, fade);
}

void CompositorElement::reorderPlayback(const PlaybackBase& playback)
{
    for (auto& [number, target] : m_targets)
        target->reorderPlayback(playback);
}

// ---- Queries

PlayTarget* CompositorElement::findTarget(qint32 number) const
{
    if (number < 0 || number > 255)
        return nullptr;
    const auto it = m_targets.find(quint8(number));
    return it == m_targets.end() ? nullptr : it->second.get();
}

std::vector<quint8> CompositorElement::contentTargets() const
{
    std::vector<quint8> numbers;
    for (const auto& [number, target] : m_targets)
        numbers.push_back(number);
    return numbers;
}

qint32 CompositorElement::pixelIndex(quint32 pixtureKey) const
{
    const auto it = m_pixelMap.find(pixtureKey);
    return it == m_pixelMap.end() ? -1 : qint32(it->second);
}

qint32 CompositorElement::pixelIndexOf(qint32 pixtureIndex) const
{
    return pixtureIndex < 0 ? -1 : pixelIndex(quint32(pixtureIndex));
}

Image CompositorElement::previewImage() const
{
    std::lock_guard<std::mutex> hold(m_previewLock);
    return m_preview;
}

void CompositorElement::setContentTargetColour(qint64 time, qint32 compositionId, quint8 target, qint32 red,
                                               qint32 green, qint32 blue, qint32 fade)
{
    startOverride(time, compositionId, target, quint8(std::clamp(red, 0, 255)), quint8(std::clamp(green, 0, 255)),
                  quint8(std::clamp(blue, 0, 255)), fade);
}

void CompositorElement::clearContentTargetColour(qint64 time, qint32 compositionId, quint8 target, qint32 fade)
{
    releaseOverride(time, compositionId, target, fade);
}

void CompositorElement::startContentTargetTransition(qint32 property, qint32 compositionId, quint8 target, qint64 time,
                                                     const TransitionRecord& record)
{
    setTargetChannel(time, compositionId, target, property, record);
}

void CompositorElement::startAdjustmentTransition(qint32 property, qint32 adjustmentId, qint64 time,
                                                  const TransitionRecord& record)
{
    if (adjustmentId >= 0)
        setAdjustmentChannel(time, property, quint32(adjustmentId), record);
}

qint32 CompositorElement::contentTargetValue(qint32 property, qint32 compositionId, quint8 target) const
{
    const PlayTarget* t = findTarget(target);
    const ContentTargetProperties* p = t && compositionId >= 0 ? t->properties(quint32(compositionId)) : nullptr;
    const LiveChannel* c = p && property >= 1 && property <= 3 ? LiveChannels::channelOf(*p, property) : nullptr;
    return c ? c->current : 0;
}

qint32 CompositorElement::adjustmentValue(qint32 property, qint32 adjustmentId) const
{
    const ContentTargetProperties* p = adjustmentId >= 0 ? adjustmentState(quint32(adjustmentId)) : nullptr;
    const LiveChannel* c = p && property >= 1 && property <= 3 ? LiveChannels::channelOf(*p, property) : nullptr;
    return c ? c->current : 0;
}

// ---- Listeners

quint16 CompositorElement::registerListener(Listener listener, void* data)
{
    ListenerRegistry& r = listenerRegistry();
    std::lock_guard<std::mutex> hold(r.mutex);
    quint32 id = 0;
    for (const auto& entry : r.listeners) {
        if (entry.first != id)
            break;
        ++id;
    }
    if (id >= NoListener)
        return NoListener;
    while (id >= r.capacity)
        r.capacity += 32;
    r.listeners.emplace(quint16(id), std::make_pair(listener, data));
    return quint16(id);
}

void CompositorElement::unregisterListener(quint16 id)
{
    ListenerRegistry& r = listenerRegistry();
    std::lock_guard<std::mutex> hold(r.mutex);
    r.listeners.erase(id);
}

void CompositorElement::callListeners()
{
    ListenerRegistry& r = listenerRegistry();
    std::lock_guard<std::mutex> hold(r.mutex);
    for (const auto& [id, listener] : r.listeners)
        if (listener.first)
            listener.first(listener.second, m_controllerId);
}

// ---- Installation

void installCompositorElements(PlaybackEngine& engine)
{
    EngineHooks hooks = engine.hooks();
    PlaybackEngine* e = &engine;
    hooks.compositionElement = [e](const Archive::ConstObjectPtr<Controller>& controller,
                                   quint32 controllerId) -> std::unique_ptr<CompositionElement> {
        return std::make_unique<CompositorElement>(controller, qint32(controllerId), e);
    };
    engine.setHooks(std::move(hooks));
}
