#pragma once
// Adding looks and levels to a playback: a look (a cue's, a scene's, or one sent to a fixed
// playback) becomes play elements on the parameters of the fixture elements its look elements
// address; the look's release list fades elements out; its DALI values go to the DALI elements.
// applyLevels does the same for the level overrides of the user API. Runs on the playback thread.

#include "playback/PlayEl.h"

#include "archive/ObjectPtr.h"

#include <QtCore/QtGlobal>

#include <climits>
#include <map>
#include <memory>
#include <vector>

class FrameArray;
class Look;
class PlayFixElement;
class PlayParam;
class PlaybackBase;
class PlaybackEngine;

// The state of one addLook pass, passed to the elements' initialise.
struct AddLookData {
    const Look* look = nullptr;
    qint32 cueIndex = -1;
    qint32 fade = INT_MAX;         // INT_MAX: each look element's own fade and delay
    bool replaceSame = false;
    qint32 frameSlot = -1;
    qint32 startTime = 0;
    VideoTimer* videoTimer = nullptr;
    qint32 fxElapsed = 0;          // the effect clock at the start (phase reference)
    qint32 element = -1;
    bool elementFirst = false;
    qint32 elementFade = 0;
    qint32 elementDelay = 0;
    PlayElKvd::IntensityChange intensityChange = PlayElKvd::NoChange;
    qint32 pixelIndex = -1;
    PlayFixElement* playFixElement = nullptr;
    Archive::ConstObjectPtr<FrameArray> frameArray;
    qint32 elementId = 0;          // set by a static-scene reference; 0 = per look element
    std::map<quint32, std::unique_ptr<PlayParam>>::const_iterator paramCursor;
    FlickerResultHolder* flickerHolder = nullptr;
    bool modelFunctionSeen = false;
};

// Level overrides as the user API gives them: 16.16 fractions, or Unchanged (-1), Snapshot (-2:
// keep the current output; the first element's values are written back) or Default (-3: the
// function's home value). Red, green and blue drive the subtractive colour functions.
struct LevelOverride {
    static constexpr qint32 Unchanged = -1;
    static constexpr qint32 Snapshot = -2;
    static constexpr qint32 Default = -3;
    qint32 intensity = Unchanged;
    qint32 red = Unchanged;
    qint32 green = Unchanged;
    qint32 blue = Unchanged;
    qint32 temperature = Unchanged;
    qint32 fade = INT_MAX; // INT_MAX: 0
    qint32 path = -1;      // -1: the parameter's default
};

// Turns a look into play elements of the playback at startTime: for every look element an
// element on the parameter it addresses (fade INT_MAX: each look element's own fade and delay;
// replaceSame: a new element replaces the playback's element of the same slot), the release
// list's releases and the DALI values. Objects the look names that are absent are skipped. The
// playback's look counter advances.
void addLookToPlayback(PlaybackEngine& engine, PlaybackBase& playback, const Look& look, qint32 startTime,
                       qint32 cueIndex, qint32 fade, bool replaceSame, bool reuseTimers);
// Level overrides on fixture elements through the playback (direct level elements).
void applyLevels(PlaybackEngine& engine, PlaybackBase& playback, const std::vector<quint32>& elements,
                 LevelOverride& values);
