#pragma once
// What playbacks tell the rest of the system: the trigger notifications (the simulation's
// start-up; timeline started, ended, flag reached, released; scene started and released), the
// DALI commands of cues, and, for views and diagnostics, the looks they add and the releases they
// make. The trigger manager is the observer of a running project; any thread-safety is the
// observer's own concern, since the calls come from the playback thread.

#include <QtCore/QtGlobal>

struct DaliActionData;
class Look;
class PlaybackBase;

struct PlaybackEvent {
    enum Type : qint32 {
        // The simulation started (clock reset and running): the start-up triggers' event, stamped
        // with the engine time.
        StartUp = 0,
        TimelineStarted = 2,
        TimelineEnded = 3,
        TimelineFlag = 4,
        TimelineReleased = 5,
        SceneStarted = 31,
        SceneReleased = 32,
    };
    qint32 type = 0;
    qint32 id = 0;
    // Started, ended, released: the overshoot in ticks; flag: the flag id.
    qint64 value = 0;
    // Started: the loop flag; released: not explicit and looping.
    bool flag = false;
    // The engine time the event stands for (started: clock − overshoot; flag: the flag's time).
    qint64 time = 0;
};

class PlaybackObserver {
public:
    virtual ~PlaybackObserver() = default;
    virtual void playbackEvent(const PlaybackEvent&) {}
    virtual void daliCommand(const DaliActionData&) {}
    // A look was added to the playback at the playback time with the fade (INT_MAX: the look's).
    virtual void lookAdded(const PlaybackBase&, const Look&, qint32 /*time*/, qint32 /*cueIndex*/, qint32 /*fade*/) {}
    virtual void playbackReleased(const PlaybackBase&, qint32 /*time*/, qint32 /*fade*/) {}
    virtual void playbackRemoved(const PlaybackBase&) {}
};
