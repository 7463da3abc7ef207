#pragma once
// The issue checker's helpers: the resource-use index and the corrections made while loading.

#include "appengine/issues/ObjectIssues.h"
#include "appengine/issues/ResourceConflicts.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <vector>

// The index of serial-port and digital-output users the tracker keeps.
using ResourceUseIndex = ResourceUsersIndex;

// One correction the load fix-ups made to a timeline.
struct LoadCorrection {
    enum Kind : int { Moved = 0, Trimmed = 1, Removed = 2, Retargeted = 3 };
    qint32 target = -1;      // programming target
    qint32 elementType = -1;
    qint64 startMs = 0;
    qint64 endMs = 0;
    int kind = Moved;        // 0 to 3
};
// Per timeline id, in the order they were made.
using LoadCorrections = std::map<quint32, std::vector<LoadCorrection>>;
