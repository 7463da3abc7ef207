#include "io/EngineStatus.h"

#include "playback/Playback.h"
#include "playback/PlaybackEngine.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"

#include <mutex>

namespace {

bool running(const TimelinePlayback& p)
{
    return p.active;
}

bool runningOrPaused(const TimelinePlayback& p)
{
    return p.active || p.paused;
}

bool holdingAtEnd(const TimelinePlayback& p)
{
    return p.running && !p.active && p.currentCue == -1 && p.settings.has(PlaybackSettings::HoldAtEnd);
}

bool onstage(const PlaybackBase& p)
{
    return p.contentActivePrev;
}

template <class F>
bool readTimeline(qint32 id, F&& test)
{
    if (id < 0)
        return false;
    PlaybackEngine& e = PlaybackEngine::get();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    const TimelinePlayback* p = e.timelinePlayback(id);
    return p && test(*p);
}

bool inGroup(quint32 groupId, qint32 groupNumber)
{
    return groupNumber == -1 || EngineStatus::playbackGroupNumber(groupId) == groupNumber;
}

template <class F>
bool anyTimeline(qint32 groupNumber, F&& test)
{
    if (!Archive::databaseExists() || !Archive::findArray(Timeline::ArrayId))
        return false;
    PlaybackEngine& e = PlaybackEngine::get();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    Archive::ObjectIterator<Timeline> it(Archive::getArray(Timeline::ArrayId));
    while (it.next()) {
        if (!inGroup(it.current()->getPlaybackGroup(), groupNumber))
            continue;
        if (const TimelinePlayback* p = e.timelinePlayback(it.currentId()); p && test(*p))
            return true;
    }
    return false;
}

} // namespace

qint32 EngineStatus::playbackGroupNumber(quint32 groupId)
{
    if (groupId == 0xFFFFFFFFu || !Archive::databaseExists() || !Archive::findArray(PlaybackGroup::ArrayId))
        return -1;
    const Archive::ConstObjectPtr<PlaybackGroup> group(Archive::getObject(PlaybackGroup::ArrayId, groupId));
    return group ? group->userObjectId.getUserNumber() : -1;
}

bool EngineStatus::isPlaybackRunning(qint32 id)
{
    return readTimeline(id, running);
}

bool EngineStatus::isRunningOrPaused(qint32 id)
{
    return readTimeline(id, runningOrPaused);
}

bool EngineStatus::isHoldingAtEnd(qint32 id)
{
    return readTimeline(id, holdingAtEnd);
}

bool EngineStatus::isOnstage(qint32 id)
{
    return readTimeline(id, [](const TimelinePlayback& p) { return onstage(p); });
}

bool EngineStatus::isSceneOnstage(qint32 id)
{
    if (id < 0)
        return false;
    PlaybackEngine& e = PlaybackEngine::get();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    const StaticScenePlayback* p = e.scenePlayback(id);
    return p && onstage(*p);
}

bool EngineStatus::isGroupRunning(qint32 group)
{
    return anyTimeline(group, running);
}

bool EngineStatus::isGroupRunningOrPaused(qint32 group)
{
    return anyTimeline(group, runningOrPaused);
}

bool EngineStatus::isGroupHoldingAtEnd(qint32 group)
{
    return anyTimeline(group, holdingAtEnd);
}

bool EngineStatus::isGroupOnstage(qint32 group)
{
    return anyTimeline(group, [](const TimelinePlayback& p) { return onstage(p); });
}

bool EngineStatus::isSceneGroupOnstage(qint32 group)
{
    if (!Archive::databaseExists() || !Archive::findArray(StaticScene::ArrayId))
        return false;
    PlaybackEngine& e = PlaybackEngine::get();
    std::lock_guard<std::mutex> lock(e.engineMutex());
    Archive::ObjectIterator<StaticScene> it(Archive::getArray(StaticScene::ArrayId));
    while (it.next()) {
        if (!inGroup(it.current()->playbackGroup, group))
            continue;
        if (const StaticScenePlayback* p = e.scenePlayback(it.currentId()); p && onstage(*p))
            return true;
    }
    return false;
}
