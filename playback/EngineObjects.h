#pragma once
// The run-time objects the engine steps besides its playbacks: play fixture elements (their own
// header), output driver groups, composition elements and audio players. The last three are base
// classes here; the output, compositor and audio code derive the working classes. The engine calls
// them in the fixed order of a pass and when a playback's play elements are removed, released or
// reordered, and activation and the project reloads call the wiring operations (universes,
// channel sources, reloads). Every operation of a base does nothing, so that an engine without output drivers or
// compositor still runs.

#include "playback/PlayFixElement.h"

#include "archive/ObjectPtr.h"
#include "output/ChannelSource.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

class Controller;
class FixtureElement;
class Layout;
class PlaybackBase;
class Universe;
namespace Patch {
struct FixtureRecord;
struct PixtureRecord;
} // namespace Patch

// The channel sources an output driver keeps for one universe, carried whole from one driver to
// another when a universe changes controller.
struct ChannelSourceList {
    std::vector<ChannelSource> sources;
};

// The output drivers of one controller: one driver per protocol type of its universes.
class DriverGroup {
public:
    virtual ~DriverGroup() = default;
    // Each output driver builds and sends the frames of its universes.
    virtual void outputUniverses() {}
    virtual void addUniverse(const Universe&, bool /*dumpOutput*/) {}
    virtual void removeUniverse(const Universe&) {}
    virtual void addChannelSource(const Universe&, quint32 /*elementId*/, const Patch::FixtureRecord&, PlayFixElement*) {}
    virtual void removeChannelSource(const Universe&, const Patch::FixtureRecord&) {}
    virtual void addPixelSource(const Universe&, quint16 /*fixtureModelId*/, const Patch::PixtureRecord&,
                                qint32 /*pixelIndex*/, qint32 /*controllerId*/) {}
    virtual void removePixelSource(const Universe&, const Patch::PixtureRecord&) {}
    // Exchanges the list with the channel sources the universe's driver keeps for it.
    virtual void swapChannelSources(const Universe&, ChannelSourceList&) {}
    virtual void refreshRateChanged() {}
    // The drivers re-read the controller usage record.
    virtual void refresh() {}
    virtual qint64 channelValues(const Universe&, qint64 /*a*/, qint64 /*b*/) { return 0; }
    // A copy of the universe's channel sources (other threads, under the engine mutex); false
    // when the universe has no output.
    virtual bool copyChannelSources(const Universe&, std::vector<ChannelSource>&) const { return false; }
    virtual qint32 parkChannel(const Universe&, qint32 /*channel*/, quint8 /*value*/) { return 0; }
    virtual void unparkChannel(const Universe&, qint32 /*channel*/) {}
};

// A transition of a content target's or an adjustment's rotation or position.
struct TransitionRecord {
    qint32 target = 0; // 16.16
    qint32 timing[3] = {0, 0, 0};
    quint8 wrap = 0;
    qint32 wrapMinimum = 0;
    qint32 wrapMaximum = 0;
};

// Composes content onto the pixel matrices of one controller.
class CompositionElement {
public:
    virtual ~CompositionElement() = default;
    virtual void prepareFrame() {}
    virtual void compose(qint64 /*clock*/) {}
    virtual void removePlayback(const PlaybackBase&) {}
    virtual void releasePlayback(const PlaybackBase&, qint32 /*time*/, qint32 /*fade*/) {}
    virtual void reorderPlayback(const PlaybackBase&) {}
    virtual void reset() {}
    // Its eight play parameters back to their start and its fader links dropped.
    virtual void resetParameters() {}

    // The content targets (0 to 7) it plays, ascending; fader keys naming every target expand
    // over them.
    virtual std::vector<quint8> contentTargets() const { return {}; }
    // Group-fader links: 255 as the target for the group-1 master of the whole element. Answers
    // whether a new link was made (each counts in the master's user count).
    virtual bool attachFader(IntensityMaster*, quint8 /*contentTarget*/) { return false; }
    virtual void detachFader(IntensityMaster*, quint8 /*contentTarget*/) {}

    // Reloads after project edits.
    virtual void reloadComposition(quint32 /*compositionId*/) {}
    virtual void adjustmentChanged(quint32 /*adjustmentId*/, bool /*removed*/) {}
    virtual void setController(const Archive::ConstObjectPtr<Controller>&) {}
    virtual void setLayout(const Archive::ConstObjectPtr<Layout>&) {}
    virtual void reinitialise() {}
    // The pixel index of a pixture, -1 when the element does not map it.
    virtual qint32 pixelIndexOf(qint32 /*pixtureIndex*/) const { return -1; }
    // The colour area of the output published now (8 bytes a pixel), null before the first.
    virtual const quint8* currentOutputColours() const { return nullptr; }

    // Colours and transitions of content targets (times in engine ticks).
    virtual void setContentTargetColour(qint64 /*time*/, qint32 /*compositionId*/, quint8 /*target*/, qint32 /*red*/,
                                        qint32 /*green*/, qint32 /*blue*/, qint32 /*fade*/) {}
    virtual void clearContentTargetColour(qint64 /*time*/, qint32 /*compositionId*/, quint8 /*target*/, qint32 /*fade*/) {}
    virtual void startContentTargetTransition(qint32 /*property*/, qint32 /*compositionId*/, quint8 /*target*/,
                                              qint64 /*time*/, const TransitionRecord&) {}
    virtual void startAdjustmentTransition(qint32 /*property*/, qint32 /*adjustmentId*/, qint64 /*time*/,
                                           const TransitionRecord&) {}
    // The current rotation, x or y (property 1, 2, 3) as 16.16.
    virtual qint32 contentTargetValue(qint32 /*property*/, qint32 /*compositionId*/, quint8 /*target*/) const { return 0; }
    virtual qint32 adjustmentValue(qint32 /*property*/, qint32 /*adjustmentId*/) const { return 0; }
};

// Plays the audio elements of one controller (or of the workstation).
class PlayAudio {
public:
    virtual ~PlayAudio() = default;
    // Called every pass, halted or not.
    virtual void service() {}
    virtual void update(qint64 /*clock*/) {}
    virtual void setVolume(int /*percent*/) {}
    virtual void setMuted(bool /*muted*/) {}
    // The playback's audio elements go (removal) or fade out (release), as for the other elements.
    virtual void removePlayback(const PlaybackBase&) {}
    virtual void releasePlayback(const PlaybackBase&, qint32 /*time*/, qint32 /*fade*/) {}
};
