#pragma once
// The state of timelines and scenes as conditions see it, read under the engine mutex from the
// process's engine. Playback groups are named by their user number (-1: any group); a number no
// playback group has matches nothing.

#include <QtCore/QtGlobal>

namespace EngineStatus {
// Stepping through its cues (paused or not).
bool isPlaybackRunning(qint32 timelineId);
bool isRunningOrPaused(qint32 timelineId);
// Reached its end and holds its last look there.
bool isHoldingAtEnd(qint32 timelineId);
bool isOnstage(qint32 timelineId);
bool isSceneOnstage(qint32 sceneId);
bool isGroupRunning(qint32 groupNumber);
bool isGroupRunningOrPaused(qint32 groupNumber);
bool isGroupHoldingAtEnd(qint32 groupNumber);
bool isGroupOnstage(qint32 groupNumber);
bool isSceneGroupOnstage(qint32 groupNumber);
// The user number of the playback group with the id; -1 for none.
qint32 playbackGroupNumber(quint32 groupId);
} // namespace EngineStatus
