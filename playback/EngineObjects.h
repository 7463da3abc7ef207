#pragma once
// The run-time objects the engine steps besides its playbacks: play fixture elements (their own
// header), output driver groups, composition elements and audio players. The last three are base
// classes here; the output, compositor and audio code derive the working classes. The engine calls them in the
// fixed order of a pass and when a playback's play elements are removed, released or reordered.

#include "playback/PlayFixElement.h"

#include <QtCore/QtGlobal>

class PlaybackBase;

// The output drivers of one controller.
class DriverGroup {
public:
    virtual ~DriverGroup() = default;
    // Each output driver builds and sends the frames of its universes.
    virtual void outputUniverses() {}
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
};

// Plays the audio elements of one controller (or of the workstation).
class PlayAudio {
public:
    virtual ~PlayAudio() = default;
    // Called every pass, halted or not.
    virtual void service() {}
    virtual void update(qint64 /*clock*/) {}
    virtual void setVolume(int /*percent*/) {}
};
