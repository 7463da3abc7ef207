#pragma once
// What the display texts ask of the project-wide usage index. The application installs the
// usage tracker's answers when a project opens; until then (and in tools and tests without an
// application) the answers are read from the committed archive.

#include "archive/ArchiveAccess.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <chrono>
#include <functional>
#include <future>

namespace NameLookups {

// The controller that owns a layout; -1 when none.
using LayoutController = std::function<qint32(quint32 layoutId)>;
// The universe that carries a DALI interface; -1 when none.
using DaliInterfaceUniverse = std::function<qint32(quint32 interfaceId)>;

// The project's remote device with a type letter and device number; -1 when none.
using RemoteDeviceByKey = std::function<qint32(quint8 type, quint8 number)>;

// The description an IO module gives of one of its triggers, conditions or actions (key of array
// 16, 17 or 18). The future is answered on the IO-module thread; an invalid future means that
// the runtime has not started.
using IoModuleDescription = std::function<std::future<QString>(const Archive::ObjectKey& key)>;

// An empty function restores the archive answer.
void setLayoutController(LayoutController lookup);
void setDaliInterfaceUniverse(DaliInterfaceUniverse lookup);
void setRemoteDeviceByKey(RemoteDeviceByKey lookup);
// An empty function: no runtime.
void setIoModuleDescription(IoModuleDescription describe);

qint32 controllerOfLayout(quint32 layoutId);
qint32 daliInterfaceUniverse(quint32 interfaceId);
// The installed answer serves the current project (database 0); another database is searched.
qint32 remoteDeviceByKey(quint8 type, quint8 number, int databaseId = 0);

// Waits at most ioModuleDescriptionLimit for the IO-module thread. Without a runtime: an empty text
// and the debug line of an early call. No answer in time: "???", logged once; until that request
// is answered, further calls read "???" at once rather than wait again.
QString ioModuleDescription(const Archive::ObjectKey& key);
inline constexpr std::chrono::milliseconds ioModuleDescriptionLimit{2000};

} // namespace NameLookups
