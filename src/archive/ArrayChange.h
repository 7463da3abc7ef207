#pragma once
// One committed change of an array, split by what happened to each object and typed to the
// array's class: the objects created, the objects deleted (their last state) and the objects
// changed (state before and after), each list in ascending object id. Entries whose states are
// not of class T are left out, so a receiver never sees an object of another class.

#include "archive/ObjectArray.h"
#include "archive/ObjectPtr.h"

#include <vector>

namespace Archive {

template <class T>
struct ArrayChange {
    struct Entry {
        ObjectId id = INVALID_OBJECT;
        ConstObjectPtr<T> object;
    };
    struct Edit {
        ObjectId id = INVALID_OBJECT;
        ConstObjectPtr<T> previous;
        ConstObjectPtr<T> current;
    };
    std::vector<Entry> created;
    std::vector<Entry> deleted;
    std::vector<Edit> changed;

    bool empty() const { return created.empty() && deleted.empty() && changed.empty(); }

    static ArrayChange fromSignal(const ArrayChangeSignal& signal)
    {
        ArrayChange change;
        if (!signal.changes)
            return change;
        for (const ArrayObjectChange& c : *signal.changes) {
            const ConstObjectPtr<T> previous(c.oldSlot);
            const ConstObjectPtr<T> current(c.newSlot);
            if (c.oldSlot.hasObject() && !previous)
                continue;
            if (c.newSlot.hasObject() && !current)
                continue;
            if (!previous && current)
                change.created.push_back({c.objectId, current});
            else if (previous && !current)
                change.deleted.push_back({c.objectId, previous});
            else if (previous && current)
                change.changed.push_back({c.objectId, previous, current});
        }
        return change;
    }
};

} // namespace Archive
