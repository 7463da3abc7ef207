#pragma once
// The play parameter of one content-target number of a compositor element: the media play
// elements that play onto target n of whichever composition each names, the live channels
// (rotation, position, blur) of target n per composition, its attached masters, and the order in
// which its elements went to the compositor this pass. Playback thread only.

#include "playback/ContentTargetProperties.h"
#include "playback/PlayParam.h"
#include "playback/media/LiveChannels.h"

#include <functional>
#include <map>

class Composition;
class Compositor;
class MediaPlayerPlayEl;

class PlayTarget : public PlayParamBase {
public:
    // The composition at an engine index (below 100), null when there is none.
    using CompositionLookup = std::function<const Composition*(quint32 index)>;

    explicit PlayTarget(qint32 number);
    ~PlayTarget() override;

    unsigned getDefaultPath() const override { return 1; }

    qint32 number() const { return m_number; }
    // Elements already refreshed in the running refresh walk; -1 outside it. They are the last
    // refreshIndex() elements of the list.
    qint32 refreshIndex() const { return m_refreshIndex; }
    // True when a handled element of the playback is still playing (and gives it).
    PlayEl* handledPlayingElementOf(const PlaybackBase& playback) const;

    // The pass: elements by phase from the oldest to the newest, then the live channels (a moved
    // channel clears the compositor's lookups of the composition and this target).
    void refresh(Compositor& compositor, qint64 t);
    // Hands every live element to the compositor: output numbers from counter on (at most 0 to
    // 256 a pass); ended elements get -1.
    void compose(qint32& counter, Compositor& compositor, const CompositionLookup& compositions);
    // On-stage flags from the output's counts.
    void updateOnstage(Compositor& compositor, unsigned int outputNumber);

    // A transition of channel kind 1 to 4 for a composition; other kinds are ignored.
    void setOverride(qint32 kind, quint32 composition, qint64 start, const TransitionRecord& record);
    // The channels of a composition, null when none were made.
    const ContentTargetProperties* properties(quint32 composition) const;
    ContentTargetProperties& propertiesFor(quint32 composition) { return m_overrides[composition]; }
    void clearOverrides() { m_overrides.clear(); }

    bool attachMaster(IntensityMaster* master) { return m_masters.attach(master); }
    void detachMaster(IntensityMaster* master) { m_masters.detach(master); }
    void clearMasters() { m_masters.clear(); }
    qint32 getMasterLevel() const { return m_masters.level(); }

    // Adds an element (the target takes it unless it is handed back through the handle).
    void add(std::unique_ptr<PlayEl>& element, bool replaceSame) { addPlayEl(element, replaceSame); }

private:
    qint32 m_number;
    std::map<quint32, ContentTargetProperties> m_overrides;
    qint32 m_refreshIndex = -1;
    MasterList m_masters;
};
