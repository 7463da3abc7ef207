#pragma once
// What the timeline canvas hears from the undo commands that change timeline elements: that an
// edit is running (so that it holds back its own updates) and which elements an edit changed.
// The first canvas made registers itself process-wide while none is registered, and unregisters
// when it goes; the element editors hand the registered one to the commands they build.

#include <QtCore/QtGlobal>

#include <set>

class TimelineElEditCallbackInterface {
public:
    virtual ~TimelineElEditCallbackInterface();

    virtual void setEditInProgress(bool inProgress) = 0;
    virtual void elementsModified(quint32 timelineId, const std::set<quint32>& elementIds) = 0;

    // The registered canvas, or null.
    static TimelineElEditCallbackInterface* registered();
    // Registers the callback unless another one is registered; true when it is now registered.
    static bool registerCallback(TimelineElEditCallbackInterface* callback);
    // Unregisters the callback when it is the registered one.
    static void unregisterCallback(TimelineElEditCallbackInterface* callback);
};
