#pragma once
// What the display texts ask of the project-wide usage index. The application installs the
// usage tracker's answers when a project opens; until then (and in tools and tests without an
// application) the answers are read from the committed archive.

#include <QtCore/QtGlobal>

#include <functional>

namespace NameLookups {

// The controller that owns a layout; -1 when none.
using LayoutController = std::function<qint32(quint32 layoutId)>;
// The universe that carries a DALI interface; -1 when none.
using DaliInterfaceUniverse = std::function<qint32(quint32 interfaceId)>;

// The project's remote device with a type letter and device number; -1 when none.
using RemoteDeviceByKey = std::function<qint32(quint8 type, quint8 number)>;

// An empty function restores the archive answer.
void setLayoutController(LayoutController lookup);
void setDaliInterfaceUniverse(DaliInterfaceUniverse lookup);
void setRemoteDeviceByKey(RemoteDeviceByKey lookup);

qint32 controllerOfLayout(quint32 layoutId);
qint32 daliInterfaceUniverse(quint32 interfaceId);
// The installed answer serves the current project (database 0); another database is searched.
qint32 remoteDeviceByKey(quint8 type, quint8 number, int databaseId = 0);

} // namespace NameLookups
