#pragma once
// Names the engine's log lines use beside the project display names: playback groups by their
// user number and trigger scripts from their number and name.

#include "util/names/ObjectDisplayNames.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// By the playback group's user number; empty for -1. An unknown number gives "Group <number>".
QString playbackGroupNumberDisplayName(qint32 number, bool withNumber, bool* usedDefault = nullptr);
// The name of the user number and user name pair of a trigger script.
QString triggerScriptDisplayName(qint32 number, const QString& name);
