#pragma once
// What the IO module runtime's Lua-facing classes ask of the runtime manager that runs them: is
// it ready, what is its current engine time, and where does a fired trigger's event go. The
// manager sets these as it starts, refreshes and stops; until it runs, fires are refused.

#include "io/TriggerEvent.h"
#include "io_modules/runtime/IoMEvents.h"
#include "io_modules/runtime/IoMStatusPublisher.h"

#include "archive/ObjectBase.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <functional>
#include <future>

namespace Archive {
class ArrayChangeSignal;
}

// The files the runtime starts with: the project's IO modules folder, and the TLS certificate and
// private key files of its servers (one PEM file holds both, so the two are the same path).
struct IoMRuntimePaths {
    QString ioModulesFolder;
    QString certificateFile;
    QString privateKeyFile;
};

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

// ---- The runtime manager's life and the calls other threads make (IoMRuntimeApi.cpp)
// Without a running manager every call does nothing and answers its default (false, an empty
// text or list, enabled and visible property flags).

// Starts the "IoM Thread" with a new manager that loads the current project's modules and
// instances before it handles any event; installs the runtime with the engine's trigger
// manager and the engine step. Returns before anything is loaded. A second call without a
// shutdown in between is a program error: "Assert: '_pRuntimeManager == nullptr' is FALSE".
void initialise(const IoMRuntimePaths& paths);
// The same for callers that may find a runtime running: false, and nothing started, then.
bool initialise(const QString& ioModulesFolder, const QString& certificateFile, const QString& keyFile);
// Ends the thread; the manager and every Lua state are destroyed on it. Waits for that. Requests
// still queued then give their waiting callers the empty or false answer. A second call returns
// at once.
void shutdown();
bool isRunning();

void refresh(qint64 engineTime);
bool matchTrigger(quint32 instance, quint32 matchId, const IoMTriggerData& data, VariantList& variables);
bool testCondition(const IoMTriggerData& data, VariantList& variables, bool negate);
void doAction(const IoMTriggerData& data, const VariantList& variables);
void clearMatchData(quint32 instance, quint32 matchId, quint16 typeNumber);
void broadcast(const VariantList& variables);
void initialiseRuntime();
void cleanupRuntime();
void networkUp(bool flag);
void networkDown(bool flag);
// Tells the modules' time_change handlers that the clock changed. Without a runtime it writes the
// debug line "IoM::timeChanged() called before IoM intialised".
void timeChanged();
void applyChanges();
void heartbeat();
void onArrayChanged(const Archive::ArrayChangeSignal& signal);
void setIoModulesFolder(const QString& folder);
// Without a runtime: an empty text, with the debug line "IoM::getTriggerConditionActionDescription()
// called before IoM intialised" (the issues and status calls below write theirs likewise).
QString getTriggerConditionActionDescription(const Archive::ObjectKey& key);
// The same request without waiting: the future of the answer, or an invalid future when no
// runtime runs.
std::future<QString> postTriggerConditionActionDescription(const Archive::ObjectKey& key);
// The runtime's own answer; while it runs it is also the checker the calls above ask.
QStringList runtimeTriggerConditionActionIssues(const Archive::ObjectKey& key);
PropertyFlags getInstancePropertyFlags(quint32 instance, const QString& name);
PropertyFlags getModulePropertyFlags(quint32 module, const QString& name);
void setCloudConnected(bool connected);
bool isCloudConnected();
// The status variables of every instance as last published, with the changes of the current
// step applied; empty without a runtime.
IoMInstanceStatusMap getStatusOfInstances();
QString tlsCertificate();
QString tlsPrivateKey();

// The TLS files the runtime's servers use: the project's "custom_certificate/certificate.pem"
// when it is a file inside the project folder, else the setting "IoModules/TlsCertificate"
// (by default the built-in ":/certificates/server.pem", with a warning once per process).
// Neither the certificate nor the key is ever logged.
QString tlsCertificateFile(const QString& projectFolder);

} // namespace IoM

// ---- The running runtime's services for the Lua I/O objects (IoMLuaObjects.cpp)
// Set by the manager on the "IoM Thread" while its data exists; null otherwise, and then the
// constructors of the I/O classes give nil.
struct IoMRuntimeServices;
class IoMAlarmService;
class IoMGpioRegistry;
class IoMSerialManager;
class IoMStopwatchService;
class IoMTimerService;
namespace IoM {
void setRuntimeServices(IoMRuntimeServices* services);
IoMAlarmService* alarmService();
IoMGpioRegistry* ioService();
IoMSerialManager* serialService();
IoMStopwatchService* stopwatchService();
IoMTimerService* timerService();
} // namespace IoM
