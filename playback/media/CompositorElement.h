#pragma once
// The composition unit of one media controller (type 4 QMZ, one content target; type 5 QMZ+,
// eight): it owns the controller's compositor, its media-player pool and one PlayTarget per
// content-target number. Each engine pass it first collects the pixels composed in the previous
// pass and publishes them to the output drivers, and later composes the new frame: the media
// play elements of every target, the "Set RGB" colour overrides and the adjustments' live
// transitions. It keeps the latest composed picture as a preview for the simulation view.
// Playback thread only, except the preview (under its lock).

#include "playback/Compositor.h"
#include "playback/EngineObjects.h"
#include "playback/media/LiveChannels.h"
#include "playback/media/MediaPlayerPool.h"
#include "playback/media/PlayTarget.h"

#include "archive/ObjectPtr.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Adjustment;
class Composition;
class Controller;
class KernelManager;
class Layout;
class MediaPlayerInitParams;
class MediaPlayerPlayEl;
class PlaybackEngine;

// Where a compositor element finds the project's compositions and adjustments by engine index
// (below 100); by default the engine's tables.
struct CompositorProjectLookup {
    std::function<const Composition*(quint32)> composition;
    std::function<const Adjustment*(quint32)> adjustment;
    int databaseId = 0; // where the layout, its pixtures and their models are read
};

class CompositorElement : public CompositionElement {
public:
    static constexpr quint32 MaxCompositions = 100; // the engine's composition and adjustment tables
    static constexpr quint16 NoListener = 0xFFFF;

    using ProjectLookup = CompositorProjectLookup;

    // engine may be null (no project tables); manager null: the process-wide engine.
    CompositorElement(Archive::ConstObjectPtr<Controller> controller, qint32 controllerSlot, PlaybackEngine* engine,
                      const KernelManager* manager = nullptr, ProjectLookup lookup = {});
    // Clears the controller's channel-source entry, so no driver reads the freed output.
    ~CompositorElement() override;

    // ---- Engine operations
    void setup();
    void prepareLayout();
    void setController(const Archive::ConstObjectPtr<Controller>& controller) override;
    void resetLayoutSize(const Layout& layout);
    void compositionChanged(quint32 composition);
    void adjustmentChanged(quint32 adjustment, bool removed) override;
    void reload();
    void collectOutput();
    void compose(qint64 time) override;

    void startOverride(qint64 time, qint32 composition, qint32 target, quint8 red, quint8 green, quint8 blue, qint32 fade);
    void releaseOverride(qint64 time, qint32 composition, qint32 target, qint32 fade);
    // Channel 1 to 4; target 255 every target; composition -2 every composition of the controller.
    void setTargetChannel(qint64 time, qint32 composition, qint32 target, qint32 channel, const TransitionRecord& spec);
    float getTargetChannel(qint32 channel, qint32 composition, qint32 target) const;
    void setAdjustmentChannel(qint64 time, qint32 channel, quint32 adjustment, const TransitionRecord& spec);
    float getAdjustmentChannel(qint32 channel, quint32 adjustment) const;

    void attachMaster(IntensityMaster* master);
    void detachMaster();
    void attachTargetMaster(qint32 target, IntensityMaster* master);
    void detachTargetMaster(qint32 target, IntensityMaster* master);

    // A media element of the playback onto a content target: made, initialised with a pooled
    // player and handed to the target. Null when the target or composition is out of range.
    MediaPlayerPlayEl* addMediaElement(PlaybackBase& playback, quint32 id, qint32 target, qint32 time, qint32 fade,
                                       quint8 path, qint32 composition, const MediaPlayerInitParams& params,
                                       bool replaceSame = false);

    // ---- Queries
    PlayTarget* findTarget(qint32 number) const;
    std::vector<quint8> contentTargets() const override;
    qint32 controllerId() const { return m_controllerId; }
    qint32 controllerType() const;
    qint32 dviLayoutId() const;
    qint32 pixelIndex(quint32 pixtureKey) const;
    const quint8* currentOutput() const { return m_currentOutput; }
    quint32 outputNumber() const { return m_outputNumber; }
    MediaPlayerPool& pool() { return *m_pool; }
    Compositor& compositor() { return *m_compositor; }
    Image previewImage() const;
    const ContentTargetProperties* adjustmentState(quint32 adjustment) const;
    // Layers of the override entry (newest first): red, green, blue and the current level.
    struct LayerView {
        quint8 red, green, blue;
        qint32 level;
    };
    std::vector<LayerView> overrideLayers(quint32 composition, qint32 target) const;

    // ---- The engine's interface
    void prepareFrame() override { collectOutput(); }
    void removePlayback(const PlaybackBase& playback) override;
    void releasePlayback(const PlaybackBase& playback, qint32 time, qint32 fade) override;
    void reorderPlayback(const PlaybackBase& playback) override;
    void reset() override { reload(); }
    void resetParameters() override;
    bool attachFader(IntensityMaster* master, quint8 contentTarget) override;
    void detachFader(IntensityMaster* master, quint8 contentTarget) override;
    void reloadComposition(quint32 compositionId) override { compositionChanged(compositionId); }
    void setLayout(const Archive::ConstObjectPtr<Layout>& layout) override;
    void reinitialise() override { prepareLayout(); }
    qint32 pixelIndexOf(qint32 pixtureIndex) const override;
    const quint8* currentOutputColours() const override { return m_currentOutput; }
    void setContentTargetColour(qint64 time, qint32 compositionId, quint8 target, qint32 red, qint32 green, qint32 blue,
                                qint32 fade) override;
    void clearContentTargetColour(qint64 time, qint32 compositionId, quint8 target, qint32 fade) override;
    void startContentTargetTransition(qint32 property, qint32 compositionId, quint8 target, qint64 time,
                                      const TransitionRecord& record) override;
    void startAdjustmentTransition(qint32 property, qint32 adjustmentId, qint64 time,
                                   const TransitionRecord& record) override;
    qint32 contentTargetValue(qint32 property, qint32 compositionId, quint8 target) const override;
    qint32 adjustmentValue(qint32 property, qint32 adjustmentId) const override;

    // ---- Preview listeners (process-wide): called on the playback thread with their data and
    // the controller id when a new preview exists. NoListener when no id is free.
    using Listener = void (*)(void* data, qint32 controllerId);
    static quint16 registerListener(Listener listener, void* data);
    static void unregisterListener(quint16 id);

private:
    struct Layer {
        quint8 red = 0, green = 0, blue = 0;
        qint32 target = 0, start = 0, current = 0;
        qint64 startTime = 0;
        qint32 duration = 0;
    };
    struct OverrideEntry {
        quint32 composition = 0;
        qint32 target = 0;
        std::vector<Layer> layers; // newest first
    };

    void rebuildTargets();
    void seed();
    void publish(const Compositor::OutputAreas& areas);
    void callListeners();
    const Composition* composition(quint32 index) const;
    const Adjustment* adjustment(quint32 index) const;
    // The engine indexes of the compositions of this controller (all of the project: anyController).
    std::vector<quint32> compositionIndexes(bool anyController) const;
    bool simulationStopped() const;
    static void fadeLayer(Layer& layer, qint64 time, qint32 fade);
    static void evaluateLayer(Layer& layer, qint64 time);

    Archive::ConstObjectPtr<Controller> m_controller;
    qint32 m_controllerId = -1;
    qint32 m_slot = 0;
    PlaybackEngine* m_engine;
    const KernelManager* m_manager;
    ProjectLookup m_lookup;
    std::unique_ptr<MediaPlayerPool> m_pool;
    std::unique_ptr<Compositor> m_compositor;
    std::map<quint8, std::unique_ptr<PlayTarget>> m_targets;
    std::map<quint32, quint32> m_pixelMap;
    const quint8* m_currentOutput = nullptr;
    bool m_published = false;
    quint32 m_outputNumber = 0;
    IntensityMaster* m_master = nullptr;
    std::map<quint32, ContentTargetProperties> m_adjustments;
    std::vector<OverrideEntry> m_overrides;
    mutable std::mutex m_previewLock;
    Image m_preview;
};

// Makes the engine build a CompositorElement for every QMZ and QMZ+ controller (in place of the
// do-nothing composition element). Set while the engine is stopped.
void installCompositorElements(PlaybackEngine& engine);
