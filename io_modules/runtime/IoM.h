#pragma once
// What the IO module runtime's Lua-facing classes ask of the runtime manager that runs them: is
// it ready, what is its current engine time, and where does a fired trigger's event go. The
// manager sets these as it starts, refreshes and stops; until it runs, fires are refused.

#include "io/TriggerEvent.h"

#include "archive/ObjectBase.h"

#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <functional>

namespace IoM {

// True while the runtime manager is loaded or initialising/initialised.
bool isReady();
void setReady(bool ready);

// The engine time of the manager's last refresh.
qint64 currentTime();
void setCurrentTime(qint64 time);

// Hands an event to the engine's trigger queue; answers the event when the queue did not take it.
// By default TriggerManager::instance().postEvent; a replacement (null restores the default)
// lets a stepping test or the manager route events elsewhere.
using TriggerEventPoster = std::function<TriggerEventPtr(TriggerEventPtr)>;
void setTriggerEventPoster(TriggerEventPoster poster);
TriggerEventPtr postTriggerEvent(TriggerEventPtr event);

// The messages a module's own checks give for one of its triggers, conditions or actions (tag
// of array 16, 17 or 18). None until the runtime installs its checker; null removes it.
using TriggerConditionActionChecker = std::function<QStringList(const Archive::ObjectTag& tag)>;
void setTriggerConditionActionChecker(TriggerConditionActionChecker checker);
QStringList getTriggerConditionActionIssues(const Archive::ObjectTag& tag);

} // namespace IoM
