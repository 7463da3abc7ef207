#pragma once
// One process-wide list model per object type for the simple pickers and object lists: every
// object of the type's array under its display text, after the type's fixed rows ("None",
// "Any", "All Compositions"). Filled when a project is activated, emptied when it is closed,
// and kept current from the array's committed changes; rows stay in the order they were added
// (proxies sort for display).

#include "object_models/ArchiveObjectModel.h"

#include "archive/ArrayChange.h"

class Composition;
class Adjustment;
class FontData;
class EdmxPassThroughBus;
class InterfaceConfiguration;
class IoMInstance;
class PixelMatrix;
class Timeline;
class Trigger;

template <class T>
class GenericObjectModel : public ArchiveObjectModel {
public:
    // The model of T, created on first use; it lives until the program ends.
    static GenericObjectModel* get();

    // The type's archive array and the text of one of its objects.
    static quint32 arrayId();
    static QString displayText(quint32 id);

    // Fills the rows from the current project (the special rows, then the objects in ascending
    // id). Rows of an earlier activation are dropped first, so a repeated activation lists each
    // object once.
    void activateProject();
    void deactivateProject();
    void addSpecialEntries();

    // A committed change of the type's array: edited objects that have a row get their new text
    // (one dataChanged each), rows of deleted objects go (one removal per run), created objects
    // are appended in one insertion. Entries of another class are ignored.
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    void onArrayChanged(const Archive::ArrayChange<T>& change);

private:
    GenericObjectModel() = default;
};

extern template class GenericObjectModel<Composition>;
extern template class GenericObjectModel<Adjustment>;
extern template class GenericObjectModel<FontData>;
extern template class GenericObjectModel<EdmxPassThroughBus>;
extern template class GenericObjectModel<InterfaceConfiguration>;
extern template class GenericObjectModel<IoMInstance>;
extern template class GenericObjectModel<PixelMatrix>;
extern template class GenericObjectModel<Timeline>;
extern template class GenericObjectModel<Trigger>;

namespace ItemModels {

// Activates, deactivates every generic object model at once (the application's project steps).
void activateGenericObjectModels();
void deactivateGenericObjectModels();

// The change record of the array with only the entries whose states are of class T: the whole-
// signal handlers pass on no object of another class.
template <class T>
Archive::ArrayChangeSignal entriesOfClass(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return signal;
    auto kept = std::make_shared<Archive::ArrayChangeSet>();
    for (const Archive::ArrayObjectChange& c : *signal.changes) {
        if (c.oldSlot.hasObject() && !Archive::ConstObjectPtr<T>(c.oldSlot))
            continue;
        if (c.newSlot.hasObject() && !Archive::ConstObjectPtr<T>(c.newSlot))
            continue;
        kept->insert(kept->end(), c);
    }
    if (kept->size() == signal.changes->size())
        return signal;
    return Archive::ArrayChangeSignal(signal.databaseId, signal.arrayId, std::move(kept));
}

} // namespace ItemModels
