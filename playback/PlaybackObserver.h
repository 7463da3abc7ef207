#pragma once
// What playbacks do, for views and diagnostics: the looks they add and the releases they make.
// The trigger notifications go to the engine's EngineTriggers. Any thread-safety is the
// observer's own concern, since the calls come from the playback thread.

#include "playback/EngineTriggers.h"

#include <QtCore/QtGlobal>

class Look;
class PlaybackBase;

class PlaybackObserver {
public:
    virtual ~PlaybackObserver() = default;
    // A look was added to the playback at the playback time with the fade (INT_MAX: the look's).
    virtual void lookAdded(const PlaybackBase&, const Look&, qint32 /*time*/, qint32 /*cueIndex*/, qint32 /*fade*/) {}
    virtual void playbackReleased(const PlaybackBase&, qint32 /*time*/, qint32 /*fade*/) {}
    virtual void playbackRemoved(const PlaybackBase&) {}
};
