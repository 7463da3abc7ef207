#pragma once
// What the IO module runtime's Lua-facing classes ask of the runtime manager that runs them: is
// it ready, what is its current engine time, and where does a fired trigger's event go. The
// manager sets these as it starts, refreshes and stops; until it runs, fires are refused.

#include "io/TriggerEvent.h"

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

} // namespace IoM
