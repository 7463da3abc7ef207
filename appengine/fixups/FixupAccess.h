#pragma once
// Reading and editing helpers shared by the steps of the load fix-up pass: reads go through the
// in-edit view, so a step sees what the steps before it changed.

#include "appengine/fixups/LoadFixups.h"
#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <vector>

namespace LoadFixupSteps {

inline QString text(const char* source) { return QCoreApplication::translate("QObject", source); }

template <class T>
Archive::ObjectIterator<T> iterate(quint32 arrayId, const LoadFixupContext& c)
{
    return Archive::ObjectIterator<T>(Archive::getArrayInContext(arrayId, c.databaseId));
}

template <class T>
Archive::ConstObjectPtr<T> lookup(quint32 arrayId, quint32 objectId, const LoadFixupContext& c)
{
    return Archive::ConstObjectPtr<T>(Archive::getObjectInContext(arrayId, objectId, c.databaseId));
}

template <class T>
T* edit(quint32 arrayId, quint32 objectId, const LoadFixupContext& c, Archive::ObjectPtr& holder)
{
    holder = Archive::editObject(arrayId, objectId, c.databaseId);
    return holder.as<T>();
}

// The ids of the array's objects, taken before a step edits any of them.
inline std::vector<quint32> idsOf(quint32 arrayId, const LoadFixupContext& c)
{
    std::vector<quint32> ids;
    for (auto all = iterate<Archive::ObjectBase>(arrayId, c); all.next();)
        ids.push_back(all.currentId());
    return ids;
}

inline void note(const LoadFixupContext& c, const QString& line)
{
    if (c.log)
        c.log->notes.append(line);
}

} // namespace LoadFixupSteps
