#pragma once
// What the issue checker keeps per archive object with problems: a heading, one translated
// message per problem, and the object the issues panel opens on a double click.

#include "archive/ObjectBase.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <set>

// The record the checks produce and the tracker stores; `Issue` is the same type.
struct ObjectIssues {
    // Replaced by the tracker's title when the record is stored.
    QString title;
    // An empty list means no issue: storing it removes the object's entry.
    QStringList messages;
    // All fields unset: the object the record is filed under.
    Archive::ObjectTag target;

    bool isEmpty() const { return messages.isEmpty(); }
};

using Issue = ObjectIssues;

// The issue map's order: array id, then object id; the database takes no part.
struct IssueTagLess {
    bool operator()(const Archive::ObjectTag& a, const Archive::ObjectTag& b) const
    {
        return a.arrayId != b.arrayId ? a.arrayId < b.arrayId : a.objectId < b.objectId;
    }
};

using IssueMap = std::map<Archive::ObjectTag, ObjectIssues, IssueTagLess>;
using PendingIssueTags = std::set<Archive::ObjectTag, IssueTagLess>;
// Object ids per array id, as the tracker reports what a publication added, changed or removed.
using IssueIdSets = std::map<quint32, std::set<quint32>>;

// The tag of an object of the current database.
inline Archive::ObjectTag issueTag(quint32 arrayId, quint32 objectId)
{
    return Archive::ObjectTag(0, arrayId, objectId);
}

Q_DECLARE_METATYPE(ObjectIssues)
// Issue keys and navigation targets travel in QVariants (the issues model's roles 257 and 259).
Q_DECLARE_METATYPE(Archive::ObjectTag)
Q_DECLARE_METATYPE(IssueIdSets)
