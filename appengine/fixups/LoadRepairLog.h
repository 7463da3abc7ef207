#pragma once
// What the repairs after a load changed, kept by the project once the open has finished: per
// timeline, the linked-row changes the load fix-ups made to its elements and the findings of the
// timeline repair; and the notes of repairs that have no timeline (in the order they were made).

#include "programming/Timeline.h"

#include <QtCore/QStringList>

#include <map>

struct LoadRepairLog {
    std::map<quint32, TimelineIssueMap> linkedRowChanges;
    std::map<quint32, TimelineIssueMap> timelineRepairs;
    QStringList notes;

    bool isEmpty() const { return linkedRowChanges.empty() && timelineRepairs.empty() && notes.isEmpty(); }
};
