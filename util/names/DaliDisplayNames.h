#pragma once
// Display names of the DALI objects: interfaces (array 12), the DALI groups they define, and
// DALI scenes (array 13) by their number in the project's DALI scene directory.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The interface's user name, else "Interface N"; empty for a missing interface.
QString daliInterfaceDisplayName(quint32 interfaceId, bool* isDefault = nullptr);
// The control gear group's name, else "Group N"; "N: " in front when asked. Empty when the
// interface does not define the group.
QString daliGroupDisplayName(quint32 interfaceId, quint32 groupNumber, bool withNumber, bool* isDefault = nullptr);
// The scene's name, else "Scene N" with its number in the scene directory; empty when the
// directory does not list the scene.
QString daliSceneDisplayName(quint32 sceneId, bool* isDefault);
// The short addresses in a control gear group of the interface (bit n: address n); 0 when the
// interface or the group does not exist.
quint64 daliGroupMembers(quint32 interfaceId, quint32 groupNumber);
