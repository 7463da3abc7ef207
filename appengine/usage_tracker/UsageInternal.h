#pragma once
// Helpers shared by the tracker's index files: project objects as the calling thread sees them,
// and views into records.

#include "appengine/usage_tracker/UsageTracker.h"

#include "archive/ArchiveException.h"

namespace UsageInternal {

// The object as the calling thread sees it, null when the array, the object or the class is not
// there.
template <class T>
Archive::ConstObjectPtr<T> contextObject(quint32 arrayId, quint32 objectId)
{
    if (objectId == 0xFFFFFFFFu)
        return {};
    // A missing database or array is the archive's error; ids past the array read as empty.
    try {
        return Archive::ConstObjectPtr<T>(Archive::getObjectInContext(arrayId, objectId));
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

template <class R, class T>
UsageView<T> viewOf(const Archive::ConstObjectPtr<R>& record, const T& member)
{
    return UsageView<T>(Archive::ConstObjectPtr<>(record), member);
}

// The value under a key of a map in a record, as a view; the shared empty value when absent.
template <class V, class R, class Map, class Key>
UsageView<V> viewUnder(const Archive::ConstObjectPtr<R>& record, const Map& map, const Key& key)
{
    if (!record)
        return {};
    const auto it = map.find(key);
    return it == map.end() ? UsageView<V>() : UsageView<V>(Archive::ConstObjectPtr<>(record), it->second);
}

// The id stored under a key of a map; -1 when the key has no entry.
template <class Map>
qint32 idOr(const Map& map, const typename Map::key_type& key)
{
    const auto it = map.find(key);
    return it == map.end() ? -1 : qint32(it->second);
}

inline bool isEditing()
{
    return Archive::databaseExists() && Archive::isEditing();
}

} // namespace UsageInternal
