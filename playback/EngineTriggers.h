#pragma once
// The engine's side of show control: what playbacks tell the trigger system (the simulation's
// start-up; timeline started, ended, flag reached, released; scene started and released; the
// DALI commands of cues), and the step in which the trigger system handles its queued events.
// The trigger manager installs itself here when a project is activated. Without one the engine
// plays on and tells nobody, so a project without triggers runs as before.
//
// Every call comes from the playback thread.

#include <QtCore/QtGlobal>

struct DaliActionData;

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

class EngineTriggers {
public:
    virtual ~EngineTriggers() = default;
    virtual void playbackEvent(const PlaybackEvent&) {}
    virtual void daliCommand(const DaliActionData&) {}
    // Once per engine step, after the time-source table was updated.
    virtual void engineStep() {}
};
