#include "io_modules/runtime/IoM.h"

#include "io/TriggerManager.h"
#include "nimbet_core/Logging.h"

#include <atomic>
#include <mutex>

namespace IoM {
namespace {
std::atomic<bool> g_ready{false};
std::atomic<qint64> g_time{0};
std::mutex g_posterMutex;
TriggerEventPoster g_poster;
std::mutex g_checkerMutex;
TriggerConditionActionChecker g_checker;
} // namespace

bool isReady() { return g_ready.load(); }
void setReady(bool ready) { g_ready.store(ready); }
qint64 currentTime() { return g_time.load(); }
void setCurrentTime(qint64 time) { g_time.store(time); }

void setTriggerEventPoster(TriggerEventPoster poster)
{
    std::lock_guard<std::mutex> lock(g_posterMutex);
    g_poster = std::move(poster);
}

TriggerEventPtr postTriggerEvent(TriggerEventPtr event)
{
    TriggerEventPoster poster;
    {
        std::lock_guard<std::mutex> lock(g_posterMutex);
        poster = g_poster;
    }
    if (poster)
        return poster(std::move(event));
    return TriggerManager::instance().postEvent(std::move(event));
}

void setTriggerConditionActionChecker(TriggerConditionActionChecker checker)
{
    std::lock_guard<std::mutex> lock(g_checkerMutex);
    g_checker = std::move(checker);
}

QStringList getTriggerConditionActionIssues(const Archive::ObjectTag& tag)
{
    TriggerConditionActionChecker checker;
    {
        std::lock_guard<std::mutex> lock(g_checkerMutex);
        checker = g_checker;
    }
    if (!checker) {
        _gDebugPrint("IoM::getTriggerConditionActionIssues() called before IoM intialised\n");
        return QStringList();
    }
    return checker(tag);
}

} // namespace IoM
