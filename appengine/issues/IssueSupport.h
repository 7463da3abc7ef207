#pragma once
// The issue checker's helpers: the resource-use index, the corrections made while loading, and
// the controller check.

#include "appengine/issues/ObjectIssues.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <vector>

class NodeStatusSource;

// Which triggers, conditions, actions, IO modules and instances use exclusive controller
// resources (serial ports and the like). Rebuilt from the project on request; asked per object.
class ResourceUseIndex {
public:
    // Arrays whose objects the index answers for.
    static bool coversArray(quint32 arrayId);

    void clear();
    // Reads the project's triggers, conditions, actions, IO modules and instances again.
    void rebuild();
    int rebuildCount() const { return m_rebuilds; }
    // Messages about resources this object shares with others; empty for other arrays.
    QStringList messages(quint32 arrayId, quint32 objectId) const;

private:
    std::map<std::pair<quint32, quint32>, QStringList> m_messages;
    int m_rebuilds = 0;
};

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

// The issues of one controller.
class ControllerIssueChecker {
public:
    ControllerIssueChecker(quint32 controllerId, const NodeStatusSource* nodes);
    ObjectIssues issues() const;

private:
    quint32 m_controllerId;
    const NodeStatusSource* m_nodes;
};
