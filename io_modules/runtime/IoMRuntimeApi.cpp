// The IoM functions through which the application, the engine, the simulation control and the
// GUI reach the runtime manager on the "IoM Thread".
#include "io_modules/runtime/IoM.h"

#include "io/IoModuleRuntime.h"
#include "io/LogMessage.h"
#include "io/TriggerManager.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/runtime/IoMRuntimeManager.h"
#include "playback/PlaybackEngine.h"
#include "programming/TriggerActionData.h"
#include "programming/TriggerConditionData.h"
#include "programming/TriggerData.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/Assert.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QThread>

#include <atomic>
#include <mutex>

namespace IoM {
namespace {

// Guards the manager pointer while a call posts to it; never held while a caller waits.
std::recursive_mutex g_mutex;
IoMRuntimeManager* g_manager = nullptr;
QThread* g_thread = nullptr;
std::atomic<bool> g_cloudConnected{false};

// What the engine's trigger processing asks of the runtime. The playback thread waits for a
// match or a condition at most IoModuleRuntime::WaitLimit, so a busy runtime cannot stop the
// engine; the requests carry their own copies, so an answer that comes later touches nothing
// of the engine's.
class TriggerBridge : public IoModuleRuntime {
public:
    bool allowsAnyInstance(quint32 instance) override
    {
        const Archive::ConstObjectPtr<IoMInstance> object(Archive::getObject(IoMInstance::ArrayId, instance));
        if (!object)
            return false;
        const Archive::ConstObjectPtr<IoModule> module(Archive::getObject(IoModule::ArrayId, object->moduleNumber()));
        return module && module->configuration().triggersCanMatchAnyInstance();
    }
    bool matchTrigger(quint32 instance, quint32 matchId, const TriggerData& data, VariantList& captured) override
    {
        const IoMTriggerData* record = data.ioModuleRecord();
        if (!record)
            return false;
        std::unique_lock<std::recursive_mutex> lock(g_mutex);
        if (!g_manager)
            return false;
        auto shared = std::make_shared<VariantList>(captured);
        auto future = g_manager->postMatchTrigger(instance, matchId, *record, shared);
        lock.unlock();
        if (future.wait_for(WaitLimit) != std::future_status::ready)
            return false;
        try {
            if (!future.get())
                return false;
        } catch (const std::future_error&) {
            return false;
        }
        captured = *shared;
        return true;
    }
    void clearMatchData(quint32 instance, quint32 matchId, quint16 typeSlot) override
    {
        IoM::clearMatchData(instance, matchId, typeSlot);
    }
    void broadcast(const VariantList& variables) override { IoM::broadcast(variables); }
    bool testCondition(const TriggerConditionData& data, const TriggerEvent& event, bool negated) override
    {
        const IoMTriggerData* record = data.ioModuleRecord();
        if (!record)
            return false;
        std::unique_lock<std::recursive_mutex> lock(g_mutex);
        if (!g_manager)
            return false;
        auto future = g_manager->postTestCondition(*record, std::make_shared<VariantList>(event.capturedVariables), negated);
        lock.unlock();
        if (future.wait_for(WaitLimit) != std::future_status::ready)
            return false;
        try {
            return future.get();
        } catch (const std::future_error&) {
            return false;
        }
    }
    void runTriggerAction(const TriggerActionData& data, const TriggerEvent& event) override
    {
        if (const IoMTriggerData* record = data.ioModuleRecord())
            IoM::doAction(*record, event.capturedVariables);
    }
};

TriggerBridge g_bridge;

void refreshHook(qint64 engineTime)
{
    IoM::refresh(engineTime);
}

// Runs f on the manager under the lock; the fallback without one.
template <class F, class R>
R withManager(F f, R fallback)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_manager ? f(*g_manager) : fallback;
}

template <class F>
void withManager(F f)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_manager)
        f(*g_manager);
}

template <class T>
T take(std::future<T>& future, T fallback)
{
    if (!future.valid())
        return fallback;
    try {
        return future.get();
    } catch (const std::future_error&) {
        return fallback;
    }
}

} // namespace

namespace {

// Starts the thread with a new manager; the caller holds the lock and found no manager.
void startRuntime(const IoMRuntimePaths& paths)
{
    const QString ioModulesFolder = paths.ioModulesFolder;
    const QString certificateFile = paths.certificateFile;
    const QString keyFile = paths.privateKeyFile;
    auto* thread = new QThread();
    thread->setObjectName(QStringLiteral("IoM Thread"));
    auto* manager = new IoMRuntimeManager();
    manager->moveToThread(thread);
    QObject::connect(
        thread, &QThread::started, manager,
        [manager, ioModulesFolder, certificateFile, keyFile] { manager->load(ioModulesFolder, certificateFile, keyFile); },
        Qt::DirectConnection);
    QObject::connect(
        thread, &QThread::finished, manager,
        [thread, manager] {
            QObject::disconnect(thread, nullptr, nullptr, nullptr);
            delete manager;
        },
        Qt::DirectConnection);
    g_manager = manager;
    g_thread = thread;
    TriggerManager::instance().setIoModuleRuntime(&g_bridge);
    PlaybackEngine::setIoModuleRefresh(&refreshHook);
    // The issue checker asks the running modules about their triggers, conditions and actions.
    setTriggerConditionActionChecker([](const Archive::ObjectTag& tag) {
        return runtimeTriggerConditionActionIssues(
            Archive::ObjectKey{int(tag.databaseId == 0xFFFFFFFFu ? 0 : tag.databaseId), tag.arrayId, tag.objectId});
    });
    thread->start(QThread::InheritPriority);
}

} // namespace

void initialise(const IoMRuntimePaths& paths)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    IoMRuntimeManager* const _pRuntimeManager = g_manager;
    NIMBET_ASSERT(_pRuntimeManager == nullptr);
    startRuntime(paths);
}

bool initialise(const QString& ioModulesFolder, const QString& certificateFile, const QString& keyFile)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_manager)
        return false;
    startRuntime(IoMRuntimePaths{ioModulesFolder, certificateFile, keyFile});
    return true;
}

void shutdown()
{
    QThread* thread = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        if (!g_manager)
            return;
        PlaybackEngine::setIoModuleRefresh(nullptr);
        TriggerManager::instance().setIoModuleRuntime(nullptr);
        setTriggerConditionActionChecker(nullptr);
        g_manager = nullptr;
        thread = g_thread;
        g_thread = nullptr;
    }
    // The manager is deleted on its own thread as the thread finishes; queued requests are
    // destroyed with it and their posters get their defaults.
    thread->quit();
    thread->wait();
    delete thread;
}

bool isRunning()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_manager != nullptr;
}

void refresh(qint64 engineTime)
{
    std::future<void> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postRefresh(engineTime); });
    if (future.valid()) {
        try {
            future.get();
        } catch (const std::future_error&) {
        }
    }
}

void heartbeat()
{
    std::future<void> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postHeartbeat(); });
    if (future.valid()) {
        try {
            future.get();
        } catch (const std::future_error&) {
        }
    }
}

bool matchTrigger(quint32 instance, quint32 matchId, const IoMTriggerData& data, VariantList& variables)
{
    auto shared = std::make_shared<VariantList>(variables);
    std::future<bool> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postMatchTrigger(instance, matchId, data, shared); });
    const bool matched = take(future, false);
    if (matched)
        variables = *shared;
    return matched;
}

bool testCondition(const IoMTriggerData& data, VariantList& variables, bool negate)
{
    auto shared = std::make_shared<VariantList>(variables);
    std::future<bool> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postTestCondition(data, shared, negate); });
    const bool holds = take(future, false);
    if (holds)
        variables = *shared;
    return holds;
}

void doAction(const IoMTriggerData& data, const VariantList& variables)
{
    withManager([&](IoMRuntimeManager& m) { m.doAction(data, variables); });
}

void clearMatchData(quint32 instance, quint32 matchId, quint16 typeNumber)
{
    withManager([&](IoMRuntimeManager& m) { m.clearMatchData(instance, typeNumber, matchId); });
}

void broadcast(const VariantList& variables)
{
    withManager([&](IoMRuntimeManager& m) { m.broadcast(variables); });
}

void initialiseRuntime()
{
    withManager([](IoMRuntimeManager& m) { m.initialise(); });
}

void cleanupRuntime()
{
    withManager([](IoMRuntimeManager& m) { m.cleanup(); });
}

void networkUp(bool flag)
{
    withManager([flag](IoMRuntimeManager& m) { m.networkUp(flag); });
}

void networkDown(bool flag)
{
    withManager([flag](IoMRuntimeManager& m) { m.networkDown(flag); });
}

void timeChanged()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_manager)
        g_manager->timeChanged();
    else
        _gDebugPrint("IoM::timeChanged() called before IoM intialised\n");
}

void applyChanges()
{
    withManager([](IoMRuntimeManager& m) { m.requestApplyChanges(); });
}

void onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    withManager([&](IoMRuntimeManager& m) { m.onArrayChanged(signal); });
}

void setIoModulesFolder(const QString& folder)
{
    withManager([&](IoMRuntimeManager& m) { m.setIoModulesFolder(folder); });
}

QString getTriggerConditionActionDescription(const Archive::ObjectKey& key)
{
    std::future<QString> future;
    if (!withManager([&](IoMRuntimeManager& m) { future = m.postDescription(key); return true; }, false))
        _gDebugPrint("IoM::getTriggerConditionActionDescription() called before IoM intialised\n");
    return take(future, QString());
}

std::future<QString> postTriggerConditionActionDescription(const Archive::ObjectKey& key)
{
    std::future<QString> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postDescription(key); });
    return future;
}

QStringList runtimeTriggerConditionActionIssues(const Archive::ObjectKey& key)
{
    std::future<QStringList> future;
    if (!withManager([&](IoMRuntimeManager& m) { future = m.postIssues(key); return true; }, false))
        _gDebugPrint("IoM::getTriggerConditionActionIssues() called before IoM intialised\n");
    return take(future, QStringList());
}

PropertyFlags getInstancePropertyFlags(quint32 instance, const QString& name)
{
    std::future<PropertyFlags> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postInstancePropertyFlags(instance, name); });
    return take(future, PropertyFlags(Enabled | Visible));
}

PropertyFlags getModulePropertyFlags(quint32 module, const QString& name)
{
    std::future<PropertyFlags> future;
    withManager([&](IoMRuntimeManager& m) { future = m.postModulePropertyFlags(module, name); });
    return take(future, PropertyFlags(Enabled | Visible));
}

void setCloudConnected(bool connected)
{
    g_cloudConnected.store(connected);
    withManager([connected](IoMRuntimeManager& m) { m.setCloudConnected(connected); });
}

bool isCloudConnected()
{
    return g_cloudConnected.load();
}

IoMInstanceStatusMap getStatusOfInstances()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!g_manager) {
        _gDebugPrint("IoM::getStatusOfInstances() called before IoM intialised\n");
        return IoMInstanceStatusMap();
    }
    return g_manager->getStatusOfInstances();
}

QString tlsCertificate()
{
    return withManager([](IoMRuntimeManager& m) { return m.certificateFile(); }, QString());
}

QString tlsPrivateKey()
{
    return withManager([](IoMRuntimeManager& m) { return m.keyFile(); }, QString());
}

QString tlsCertificateFile(const QString& projectFolder)
{
    if (!projectFolder.isEmpty()) {
        const QFileInfo custom(projectFolder + QStringLiteral("/custom_certificate/certificate.pem"));
        const QString root = QFileInfo(projectFolder).canonicalFilePath();
        const QString file = custom.canonicalFilePath();
        // Only a regular file that really lies inside the project folder: a link leading out of
        // it would let a project file name any certificate or key on the workstation.
        if (custom.isFile() && !root.isEmpty() && file.startsWith(root + QLatin1Char('/')))
            return file;
    }
    static const QString builtIn = QStringLiteral(":/certificates/server.pem");
    const QString setting = QSettings().value(QStringLiteral("IoModules/TlsCertificate"), builtIn).toString();
    if (setting == builtIn) {
        static std::once_flag warned;
        std::call_once(warned, [] {
            logMessage(5, 2, "%s",
                       "IO modules: the built-in TLS certificate and key are in use; set your own for TLS servers "
                       "in the project's custom_certificate folder or the setting IoModules/TlsCertificate");
        });
    }
    return setting;
}

} // namespace IoM
