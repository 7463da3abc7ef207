#pragma once
// Display names of the objects that show control names in its log lines: each answers the
// object's user name, or its default text with its user number when it has none, with "N: " in
// front when asked. A missing object gives an empty text (usedDefault untouched).

#include <QtCore/QString>
#include <QtCore/QtGlobal>

QString timelineDisplayName(qint32 timelineId, bool withNumber, bool* usedDefault = nullptr);
QString sceneDisplayName(qint32 sceneId, bool withNumber, bool* usedDefault = nullptr);
// Group objects (array 5); the reserved ids 0xfffc-0xffff are "Audio", "Controllers", "Scenes"
// and "DALI".
QString groupDisplayName(qint32 groupId, bool withNumber, bool* usedDefault = nullptr);
QString fixtureDisplayName(qint32 fixtureId, bool withNumber, bool* usedDefault = nullptr);
QString compositionDisplayName(qint32 compositionId, bool withNumber, bool* usedDefault = nullptr);
QString adjustmentDisplayName(qint32 adjustmentId, bool withNumber, bool* usedDefault = nullptr);
// By the playback group's user number; empty for -1. An unknown number gives "Group <number>".
QString playbackGroupNumberDisplayName(qint32 number, bool withNumber, bool* usedDefault = nullptr);
// "Trigger Script %1" when unnamed; a null text for -1 or a missing script.
QString triggerScriptDisplayName(qint32 scriptId);
// The name of the user number and user name pair of a trigger script.
QString triggerScriptDisplayName(qint32 number, const QString& name);
// Display names of the trigger action types 0-58 (48 is empty; others beyond are empty).
QString triggerActionTypeName(qint32 type);
