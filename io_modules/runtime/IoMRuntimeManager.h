#pragma once
// Runs the Lua code of every IO module and instance of the open project on the "IoM Thread":
// loads one runtime module per IoModule (array 40) and one runtime instance per IoMInstance
// (array 41), drives their lifecycle handlers as the simulation starts, pauses and resets, keeps
// the runtime in step with committed project edits, refreshes once per engine step and answers
// the engine's and the GUI's questions. Other threads reach it only through the posted events of
// IoMEvents.h; a request made on the "IoM Thread" itself is handled at once instead of posted.

#include "io_modules/runtime/IoMEvents.h"
#include "io_modules/runtime/IoMLuaObjects.h"
#include "io_modules/runtime/IoMStatusPublisher.h"

#include "archive/ObjectArray.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

struct lua_State;
class IoModule;
class IoMRuntimeInstance;
class IoMRuntimeModule;

struct IoMRuntimeContext {
    enum State : qint32 { Unloaded = 0, Loaded = 1, Initialising = 2, Initialised = 3, CleanedUp = 4 };

    IoMRuntimeContext();
    ~IoMRuntimeContext();

    // The services of the scripts' timers, alarms, stopwatches, serial ports and inputs and
    // outputs; they outlive every Lua state (the objects leave them as Lua frees them).
    IoMRuntimeServices services;
    std::map<quint32, std::unique_ptr<IoMRuntimeInstance>> instances;
    std::map<quint32, std::unique_ptr<IoMRuntimeModule>> modules;
    IoMStatusPublisher statusPublisher;
    qint64 currentTime = 0;
    QString ioModulesFolder;
    QString certificateFile;
    QString keyFile;
    State state = Unloaded;
};

class IoMRuntimeManager : public QObject {
public:
    IoMRuntimeManager();
    ~IoMRuntimeManager() override;

    // ---- On the "IoM Thread"
    void load(const QString& ioModulesFolder, const QString& certificateFile, const QString& keyFile);
    void loadModule(quint32 id);
    void loadInstance(quint32 id);
    void unloadModule(quint32 id);
    void unloadInstance(quint32 id);
    // Which: 0 the instance main script, 1 the module main script.
    bool compileMainScript(lua_State* L, const IoModule& module, int which, QByteArray& source, bool& scrambled);
    void initialiseAll();
    void cleanupAll();
    void networkUpAll(bool flag);
    void networkDownAll(bool flag);
    void timeChangedAll();
    void applyPendingChanges();
    void doRefresh(qint64 time);
    void logMemoryUsage();
    bool isReady() const;
    qint64 currentTime() const;
    IoMRuntimeContext::State state() const;
    const IoMRuntimeContext* context() const { return m_context.get(); }
    QString certificateFile() const;
    QString keyFile() const;

    // ---- From any thread
    void onArrayChanged(const Archive::ArrayChangeSignal& signal);
    void setIoModulesFolder(const QString& folder);
    void setCloudConnected(bool connected) { m_cloudConnected.store(connected); }
    bool cloudConnected() const { return m_cloudConnected.load(); }
    IoMInstanceStatusMap getStatusOfInstances() const;

    // Posting operations. A request without a limit waits for its answer; with one it gives the
    // default answer when the runtime did not answer in time. A broken promise (the runtime
    // ended with the request queued) gives the default answer too.
    void initialise();
    void cleanup();
    void networkUp(bool flag);
    void networkDown(bool flag);
    void timeChanged();
    void requestApplyChanges();
    // Requests that hand back the future of their answer without waiting.
    std::future<void> postHeartbeat();
    std::future<void> postRefresh(qint64 time);
    std::future<bool> postMatchTrigger(quint32 instance, quint32 matchId, const IoMTriggerData& data,
                                       std::shared_ptr<VariantList> variables);
    std::future<bool> postTestCondition(const IoMTriggerData& data, std::shared_ptr<VariantList> variables, bool negate);
    std::future<QString> postDescription(const Archive::ObjectKey& key);
    std::future<QStringList> postIssues(const Archive::ObjectKey& key);
    std::future<IoM::PropertyFlags> postInstancePropertyFlags(quint32 instance, const QString& name);
    std::future<IoM::PropertyFlags> postModulePropertyFlags(quint32 module, const QString& name);

    void heartbeat();
    void refresh(qint64 time);
    bool matchTrigger(quint32 instance, quint32 matchId, const IoMTriggerData& data, VariantList& variables,
                      std::optional<std::chrono::milliseconds> limit = std::nullopt);
    void clearMatchData(quint32 instance, quint16 typeNumber, quint32 matchId);
    bool testCondition(const IoMTriggerData& data, VariantList& variables, bool negate,
                       std::optional<std::chrono::milliseconds> limit = std::nullopt);
    void doAction(const IoMTriggerData& data, const VariantList& variables);
    void broadcast(const VariantList& variables);
    QString getTriggerConditionActionDescription(const Archive::ObjectKey& key);
    QStringList getTriggerConditionActionIssues(const Archive::ObjectKey& key);
    IoM::PropertyFlags getInstancePropertyFlags(quint32 instance, const QString& name);
    IoM::PropertyFlags getModulePropertyFlags(quint32 module, const QString& name);

    bool event(QEvent* event) override;

private:
    bool onOwnThread() const;
    void post(QEvent* event);
    // Handles the request inline on the own thread, else posts it; the future of its promise.
    template <class E>
    auto request(E* event);
    void handle(IoMMatchEvent& event);
    void handle(IoMTestConditionEvent& event);
    void handle(IoMDescriptionEvent& event);
    void handle(IoMIssueTrackerEvent& event);
    void handle(IoMPropertyFlagsEvent<IoMRuntimeInstance>& event);
    void handle(IoMPropertyFlagsEvent<IoMRuntimeModule>& event);
    void handleBroadcast(const VariantList& variables);
    IoMRuntimeInstance* instance(quint32 id) const;
    QString moduleFolder(const IoModule& module) const;

    std::mutex m_changeMutex;
    Archive::ArrayChangeSet m_pendingModules;
    Archive::ArrayChangeSet m_pendingInstances;
    std::unique_ptr<IoMRuntimeContext> m_context;
    mutable std::mutex m_folderMutex;
    QString m_pendingFolder;
    bool m_folderChanged = false;
    std::atomic<bool> m_cloudConnected{false};
    std::atomic<bool> m_hasContext{false};
    std::atomic<qint32> m_state{IoMRuntimeContext::Unloaded};
};
