#include "io/ScriptHost.h"

#include "io/LogMessage.h"

#include <atomic>

namespace {
std::atomic<ScriptHost*> g_host{nullptr};
}

void ScriptHosting::install(ScriptHost* host)
{
    g_host.store(host);
}

ScriptHost* ScriptHosting::host()
{
    return g_host.load();
}

bool ScriptHosting::runScript(quint32 arrayId, quint32 objectId, TriggerEvent* event, qint32 triggerNumber,
                              const char* label)
{
    if (ScriptHost* h = g_host.load())
        return h->runScript(arrayId, objectId, event, triggerNumber, label);
    logMessage(5, 2, "%s: Script does not exist", label);
    return false;
}

void ScriptHosting::setCurrentEvent(TriggerEvent* event)
{
    if (ScriptHost* h = g_host.load())
        h->setCurrentEvent(event);
}
