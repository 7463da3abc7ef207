#pragma once
// Lookups of the view states and of the second product line's records, which may run against a
// database that lacks the array they read (a project of the other product, a closed database):
// such a lookup answers "no object" instead of failing.

#include "archive/ArchiveAccess.h"

namespace Model {

// The committed object (or, with inContext, the calling thread's view of it); null when the
// database or the array does not exist, or the array holds no such object.
Archive::ConstObjectPtr<> findObject(quint32 arrayId, quint32 objectId, int databaseId = 0, bool inContext = false);

template <class T>
Archive::ConstObjectPtr<T> findObjectOf(quint32 arrayId, quint32 objectId, int databaseId = 0, bool inContext = false)
{
    return Archive::ConstObjectPtr<T>(findObject(arrayId, objectId, databaseId, inContext));
}

} // namespace Model
