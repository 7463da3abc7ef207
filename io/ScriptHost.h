#pragma once
// What the trigger system asks of the show-control scripting, which lives in a library built on
// top of this one: run a compiled trigger script or Quick Script for a trigger on the playback
// thread, and tell scripts which event they serve. The Lua controller installs itself here;
// without it every script run fails as a missing script would.

#include <QtCore/QtGlobal>

struct TriggerEvent;

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Runs the script keyed (array 17 condition, 18 action, 29 trigger script; object id) and
    // answers its verdict; false on every failure, each logged with the label.
    virtual bool runScript(quint32 arrayId, quint32 objectId, TriggerEvent* event, qint32 triggerNumber,
                           const char* label) = 0;
    // The event that script calls made by IO modules read.
    virtual void setCurrentEvent(TriggerEvent* event) = 0;
};

namespace ScriptHosting {
// Installs the host (null removes it). Set while no trigger is dispatched.
void install(ScriptHost* host);
ScriptHost* host();
// Runs through the installed host; without one logs "<label>: Script does not exist" and fails.
bool runScript(quint32 arrayId, quint32 objectId, TriggerEvent* event, qint32 triggerNumber, const char* label);
void setCurrentEvent(TriggerEvent* event);
} // namespace ScriptHosting
