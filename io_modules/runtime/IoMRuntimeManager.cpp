#include "io_modules/runtime/IoMRuntimeManager.h"

#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/IoModuleLuaFile.h"
#include "io_modules/runtime/IoM.h"
#include "io_modules/runtime/IoMRuntimeInstance.h"
#include "io_modules/runtime/IoMRuntimeModule.h"
#include "io_modules/runtime/IoMSandbox.h"
#include "programming/Trigger.h"

#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <set>

namespace {

QString trText(const char* text)
{
    return QCoreApplication::translate("IoMRuntime", text);
}

// The answer of a future: the fallback when no answer came within the limit or the promise was
// broken (the runtime ended with the request still queued).
template <class T>
T answer(std::future<T>& future, T fallback, std::optional<std::chrono::milliseconds> limit = std::nullopt)
{
    if (limit && future.wait_for(*limit) != std::future_status::ready)
        return fallback;
    try {
        return future.get();
    } catch (const std::future_error&) {
        return fallback;
    }
}

void wait(std::future<void>& future)
{
    try {
        future.get();
    } catch (const std::future_error&) {
    }
}

// The IO-module data of a configured trigger, condition or action, or null.
const IoMTriggerData* typeDataOf(const Archive::ConstObjectPtr<>& object, quint32 arrayId)
{
    if (!object)
        return nullptr;
    switch (arrayId) {
    case 16:
        if (const auto* trigger = dynamic_cast<const Trigger*>(object.get()))
            return trigger->triggerData().ioModuleRecord();
        break;
    case 17:
        if (const auto* condition = dynamic_cast<const TriggerCondition*>(object.get()))
            return condition->conditionData().ioModuleRecord();
        break;
    case 18:
        if (const auto* action = dynamic_cast<const TriggerAction*>(object.get()))
            return action->actionData().ioModuleRecord();
        break;
    default:
        break;
    }
    return nullptr;
}

} // namespace

IoMRuntimeContext::IoMRuntimeContext() = default;

IoMRuntimeContext::~IoMRuntimeContext()
{
    // Every instance runs in its module's Lua state: instances go first. Scripts' objects are
    // freed as the states close; the services go last.
    instances.clear();
    modules.clear();
    IoM::setRuntimeServices(nullptr);
}

IoMRuntimeManager::IoMRuntimeManager() = default;

IoMRuntimeManager::~IoMRuntimeManager()
{
    if (m_context && m_context->state == IoMRuntimeContext::Initialised)
        cleanupAll();
    m_context.reset();
    m_hasContext.store(false);
    IoM::setReady(false);
}

// ---- Load and unload

void IoMRuntimeManager::load(const QString& ioModulesFolder, const QString& certificateFile, const QString& keyFile)
{
    m_context.reset();
    m_context = std::make_unique<IoMRuntimeContext>();
    IoM::setRuntimeServices(&m_context->services);
    m_hasContext.store(true);
    m_state.store(IoMRuntimeContext::Unloaded);
    m_context->ioModulesFolder = ioModulesFolder;
    m_context->certificateFile = certificateFile;
    m_context->keyFile = keyFile;
    {
        Archive::ObjectIterator<IoModule> modules(Archive::getArray(IoModule::ArrayId));
        while (modules.next())
            loadModule(modules.currentId());
    }
    {
        Archive::ObjectIterator<IoMInstance> instances(Archive::getArray(IoMInstance::ArrayId));
        while (instances.next())
            loadInstance(instances.currentId());
    }
    m_context->state = IoMRuntimeContext::Loaded;
    m_state.store(IoMRuntimeContext::Loaded);
    m_context->currentTime = 0;
    IoM::setCurrentTime(0);
    IoM::setReady(true);
}

QString IoMRuntimeManager::moduleFolder(const IoModule& module) const
{
    QString base;
    {
        std::lock_guard<std::mutex> lock(m_folderMutex);
        base = m_folderChanged ? m_pendingFolder : m_context->ioModulesFolder;
    }
    return base + QLatin1Char('/') + module.package().uuid.toString(QUuid::WithBraces);
}

void IoMRuntimeManager::loadModule(quint32 id)
{
    if (!m_context)
        return;
    const Archive::ConstObjectPtr<IoModule> module(Archive::getObject(IoModule::ArrayId, id));
    if (m_context->modules.count(id) || !module)
        return;
    logIoMText(4, QStringLiteral("Loading IO module: %1\n").arg(module->package().name));
    auto runtime = std::make_unique<IoMRuntimeModule>(id, moduleFolder(*module));
    if (!runtime->isValid()) {
        logIoMText(2, QStringLiteral("IO module %1: no memory for its Lua state").arg(module->package().name));
        return;
    }
    if (!module->package().moduleMain.isEmpty()) {
        QByteArray source;
        bool scrambled = false;
        if (!compileMainScript(runtime->getLuaState(), *module, 1, source, scrambled))
            return;
        runtime->runScript(source, scrambled);
    }
    m_context->modules[id] = std::move(runtime);
}

void IoMRuntimeManager::loadInstance(quint32 id)
{
    if (!m_context)
        return;
    const Archive::ConstObjectPtr<IoMInstance> instance(Archive::getObject(IoMInstance::ArrayId, id));
    if (!instance)
        return;
    const quint32 moduleId = instance->moduleNumber();
    const Archive::ConstObjectPtr<IoModule> module(Archive::getObject(IoModule::ArrayId, moduleId));
    const auto runtimeModule = m_context->modules.find(moduleId);
    if (m_context->instances.count(id) || runtimeModule == m_context->modules.end() || !module)
        return;
    lua_State* L = runtimeModule->second->getLuaState();
    QByteArray source;
    bool scrambled = false;
    if (!compileMainScript(L, *module, 0, source, scrambled))
        return;
    auto runtime = std::make_unique<IoMRuntimeInstance>(L, id, runtimeModule->second->folder(), m_context->statusPublisher);
    logIoMText(4, QStringLiteral("Loading IO module instance: %1\n").arg(runtime->displayName()));
    runtime->runScript(source, scrambled, runtimeModule->second.get());
    m_context->instances[id] = std::move(runtime);
}

void IoMRuntimeManager::unloadInstance(quint32 id)
{
    if (!m_context)
        return;
    const auto it = m_context->instances.find(id);
    if (it == m_context->instances.end())
        return;
    // Out of the map first: a handler run by the destructor finds the instance gone.
    std::unique_ptr<IoMRuntimeInstance> runtime = std::move(it->second);
    m_context->instances.erase(it);
    runtime.reset();
}

void IoMRuntimeManager::unloadModule(quint32 id)
{
    if (!m_context)
        return;
    const auto it = m_context->modules.find(id);
    if (it == m_context->modules.end())
        return;
    // No instance may outlive the Lua state it runs in.
    std::vector<quint32> orphans;
    for (const auto& [instanceId, instance] : m_context->instances)
        if (instance->moduleId() == id)
            orphans.push_back(instanceId);
    for (quint32 instanceId : orphans)
        unloadInstance(instanceId);
    std::unique_ptr<IoMRuntimeModule> runtime = std::move(it->second);
    m_context->modules.erase(it);
    runtime.reset();
}

bool IoMRuntimeManager::compileMainScript(lua_State* L, const IoModule& module, int which, QByteArray& source,
                                          bool& scrambled)
{
    const IoMPackage& package = module.package();
    const QString fileName = which == 1 ? package.moduleMain : package.instanceMain;
    QString path = moduleFolder(module) + QLatin1Char('/') + fileName;
    scrambled = false;
    if (!QFileInfo::exists(path)) {
        path += QStringLiteral(".dat");
        scrambled = true;
    }
    QString message;
    if (loadIoModuleLuaFile(path, scrambled, L, source, message, package.name))
        return true;
    QString text;
    if (which == 1)
        text = trText("Compilation of module main script for IO module %1 failed [%2].");
    else if (ioModuleApiOlderThan(package.ioModuleApiVersion, 2, 0))
        text = trText("Compilation of main script for IO module %1 failed [%2].");
    else
        text = trText("Compilation of instance main script for IO module %1 failed [%2].");
    logIoMText(2, text.arg(package.name, message));
    return false;
}

// ---- Lifecycle

void IoMRuntimeManager::initialiseAll()
{
    if (!m_context
        || (m_context->state != IoMRuntimeContext::Loaded && m_context->state != IoMRuntimeContext::CleanedUp))
        return;
    m_context->state = IoMRuntimeContext::Initialising;
    m_state.store(m_context->state);
    IoM::setReady(true);
    for (const auto& [id, module] : m_context->modules)
        module->callInitialiseHandler();
    for (const auto& [id, instance] : m_context->instances)
        instance->callInitialiseHandler();
    logMemoryUsage();
    m_context->state = IoMRuntimeContext::Initialised;
    m_state.store(m_context->state);
}

void IoMRuntimeManager::cleanupAll()
{
    if (!m_context || m_context->state != IoMRuntimeContext::Initialised)
        return;
    for (const auto& [id, instance] : m_context->instances)
        instance->callCleanupHandler();
    for (const auto& [id, module] : m_context->modules)
        module->callCleanupHandler();
    m_context->state = IoMRuntimeContext::CleanedUp;
    m_state.store(m_context->state);
    IoM::setReady(false);
}

void IoMRuntimeManager::networkUpAll(bool flag)
{
    if (!m_context || !flag)
        return;
    for (const auto& [id, module] : m_context->modules)
        module->callNetUpHandler(flag);
    for (const auto& [id, instance] : m_context->instances)
        instance->callNetUpHandler(flag);
}

void IoMRuntimeManager::networkDownAll(bool flag)
{
    if (!m_context || !flag)
        return;
    for (const auto& [id, instance] : m_context->instances)
        instance->callNetDownHandler(flag);
    for (const auto& [id, module] : m_context->modules)
        module->callNetDownHandler(flag);
}

void IoMRuntimeManager::timeChangedAll()
{
    if (!m_context)
        return;
    for (const auto& [id, module] : m_context->modules)
        module->callTimeChangeHandler();
    for (const auto& [id, instance] : m_context->instances)
        instance->callTimeChangeHandler();
}

void IoMRuntimeManager::applyPendingChanges()
{
    if (!m_context)
        return;
    // The pending changes are taken out under the lock, which is released before any script
    // runs: scripts read the project, and a commit meanwhile records its changes under the same
    // lock from the GUI thread.
    Archive::ArrayChangeSet modules;
    Archive::ArrayChangeSet instances;
    {
        std::lock_guard<std::mutex> lock(m_changeMutex);
        modules.swap(m_pendingModules);
        instances.swap(m_pendingInstances);
    }
    {
        std::lock_guard<std::mutex> lock(m_folderMutex);
        if (m_folderChanged) {
            m_context->ioModulesFolder = m_pendingFolder;
            m_folderChanged = false;
        }
    }
    if (modules.empty() && instances.empty())
        return;

    std::set<quint32> removedModules, changedModules, addedModules;
    std::set<quint32> removedInstances, changedInstances, addedInstances;
    for (const Archive::ArrayObjectChange& change : modules) {
        const bool before = change.oldSlot.hasObject();
        const bool now = change.newSlot.hasObject();
        if (before && now)
            changedModules.insert(change.objectId);
        else if (before)
            removedModules.insert(change.objectId);
        else if (now)
            addedModules.insert(change.objectId);
    }
    for (quint32 module : changedModules) {
        Archive::ObjectIterator<IoMInstance> users(Archive::getArray(IoMInstance::ArrayId));
        while (users.next())
            if (users.current()->moduleNumber() == module)
                changedInstances.insert(users.currentId());
    }
    for (const Archive::ArrayObjectChange& change : instances) {
        const bool before = change.oldSlot.hasObject();
        const bool now = change.newSlot.hasObject();
        if (before && now)
            changedInstances.insert(change.objectId);
        else if (before)
            removedInstances.insert(change.objectId);
        else if (now)
            addedInstances.insert(change.objectId);
    }
    std::set<quint32> instancesToUnload = removedInstances;
    instancesToUnload.insert(changedInstances.begin(), changedInstances.end());
    std::set<quint32> instancesToLoad = addedInstances;
    for (quint32 id : changedInstances)
        if (!removedInstances.count(id))
            instancesToLoad.insert(id);
    std::set<quint32> modulesToUnload = removedModules;
    modulesToUnload.insert(changedModules.begin(), changedModules.end());
    std::set<quint32> modulesToLoad = addedModules;
    for (quint32 id : changedModules)
        if (!removedModules.count(id))
            modulesToLoad.insert(id);
    // Instances still loaded in a module that goes away are unloaded with the same steps.
    for (const auto& [id, instance] : m_context->instances)
        if (modulesToUnload.count(instance->moduleId()))
            instancesToUnload.insert(id);

    const auto running = [this] { return m_context->state == IoMRuntimeContext::Initialised; };
    for (quint32 id : instancesToUnload) {
        if (running())
            if (IoMRuntimeInstance* runtime = instance(id))
                runtime->callNetDownHandler(true);
        unloadInstance(id);
    }
    for (quint32 id : modulesToUnload) {
        const auto it = m_context->modules.find(id);
        if (running() && it != m_context->modules.end())
            it->second->callNetDownHandler(true);
        unloadModule(id);
    }
    for (quint32 id : modulesToLoad) {
        loadModule(id);
        const auto it = m_context->modules.find(id);
        if (running() && it != m_context->modules.end()) {
            it->second->callInitialiseHandler();
            it->second->callNetUpHandler(true);
        }
    }
    for (quint32 id : instancesToLoad) {
        loadInstance(id);
        if (running())
            if (IoMRuntimeInstance* runtime = instance(id)) {
                runtime->callInitialiseHandler();
                runtime->callNetUpHandler(true);
            }
    }
}

void IoMRuntimeManager::doRefresh(qint64 time)
{
    if (!m_context)
        return;
    m_context->currentTime = time;
    IoM::setCurrentTime(time);
    m_context->statusPublisher.publish();
    m_context->services.refresh(time);
    for (const auto& [id, module] : m_context->modules)
        module->collectGarbageStep();
}

void IoMRuntimeManager::logMemoryUsage()
{
    if (!m_context)
        return;
    quint64 total = 0;
    for (const auto& [id, module] : m_context->modules)
        total += luaMemoryInUse(module->getLuaState());
    logIoMText(4, QStringLiteral("Total IO module memory usage: %1 KiB\n").arg(ioMMemoryText(total)));
}

bool IoMRuntimeManager::isReady() const
{
    const qint32 state = m_state.load();
    return m_hasContext.load()
           && (state == IoMRuntimeContext::Loaded || state == IoMRuntimeContext::Initialising
               || state == IoMRuntimeContext::Initialised);
}

qint64 IoMRuntimeManager::currentTime() const
{
    return m_context ? m_context->currentTime : 0;
}

IoMRuntimeContext::State IoMRuntimeManager::state() const
{
    return IoMRuntimeContext::State(m_state.load());
}

QString IoMRuntimeManager::certificateFile() const
{
    return m_context ? m_context->certificateFile : QString();
}

QString IoMRuntimeManager::keyFile() const
{
    return m_context ? m_context->keyFile : QString();
}

IoMRuntimeInstance* IoMRuntimeManager::instance(quint32 id) const
{
    if (!m_context)
        return nullptr;
    const auto it = m_context->instances.find(id);
    return it == m_context->instances.end() ? nullptr : it->second.get();
}

// ---- From any thread

void IoMRuntimeManager::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes || (signal.arrayId != IoModule::ArrayId && signal.arrayId != IoMInstance::ArrayId))
        return;
    std::lock_guard<std::mutex> lock(m_changeMutex);
    Archive::mergeArrayChanges(signal.arrayId == IoModule::ArrayId ? m_pendingModules : m_pendingInstances,
                               *signal.changes);
}

void IoMRuntimeManager::setIoModulesFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_folderMutex);
    m_pendingFolder = folder;
    m_folderChanged = true;
}

IoMInstanceStatusMap IoMRuntimeManager::getStatusOfInstances() const
{
    // The publisher locks itself; the context lives as long as the manager after the load.
    return m_hasContext.load() && m_context ? m_context->statusPublisher.snapshot() : IoMInstanceStatusMap();
}

bool IoMRuntimeManager::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void IoMRuntimeManager::post(QEvent* event)
{
    if (onOwnThread()) {
        // Handled now: nothing on this thread could wait for it otherwise.
        this->event(event);
        delete event;
        return;
    }
    QCoreApplication::postEvent(this, event, Qt::HighEventPriority);
}

template <class E>
auto IoMRuntimeManager::request(E* event)
{
    auto future = event->promise.get_future();
    post(event);
    return future;
}

void IoMRuntimeManager::initialise() { post(new IoMEvent(IoMEvent::Initialise)); }
void IoMRuntimeManager::cleanup() { post(new IoMEvent(IoMEvent::Cleanup)); }
void IoMRuntimeManager::networkUp(bool flag) { post(new IoMEvent(IoMEvent::NetworkUp, flag)); }
void IoMRuntimeManager::networkDown(bool flag) { post(new IoMEvent(IoMEvent::NetworkDown, flag)); }
void IoMRuntimeManager::timeChanged() { post(new IoMEvent(IoMEvent::TimeChanged)); }

void IoMRuntimeManager::requestApplyChanges()
{
    if (m_hasContext.load())
        post(new IoMEvent(IoMEvent::ApplyProjectChanges));
}

std::future<void> IoMRuntimeManager::postHeartbeat() { return request(new IoMHeartbeatEvent()); }
std::future<void> IoMRuntimeManager::postRefresh(qint64 time) { return request(new IoMRefreshEvent(time)); }

std::future<bool> IoMRuntimeManager::postMatchTrigger(quint32 instance, quint32 matchId, const IoMTriggerData& data,
                                                      std::shared_ptr<VariantList> variables)
{
    return request(new IoMMatchEvent(instance, matchId, data, std::move(variables)));
}

std::future<bool> IoMRuntimeManager::postTestCondition(const IoMTriggerData& data, std::shared_ptr<VariantList> variables,
                                                       bool negate)
{
    return request(new IoMTestConditionEvent(data, std::move(variables), negate));
}

std::future<QString> IoMRuntimeManager::postDescription(const Archive::ObjectKey& key)
{
    return request(new IoMDescriptionEvent(key));
}

std::future<QStringList> IoMRuntimeManager::postIssues(const Archive::ObjectKey& key)
{
    return request(new IoMIssueTrackerEvent(key));
}

std::future<IoM::PropertyFlags> IoMRuntimeManager::postInstancePropertyFlags(quint32 instance, const QString& name)
{
    return request(new IoMPropertyFlagsEvent<IoMRuntimeInstance>(instance, name));
}

std::future<IoM::PropertyFlags> IoMRuntimeManager::postModulePropertyFlags(quint32 module, const QString& name)
{
    return request(new IoMPropertyFlagsEvent<IoMRuntimeModule>(module, name));
}

void IoMRuntimeManager::heartbeat()
{
    auto future = postHeartbeat();
    wait(future);
}

void IoMRuntimeManager::refresh(qint64 time)
{
    auto future = postRefresh(time);
    wait(future);
}

bool IoMRuntimeManager::matchTrigger(quint32 instance, quint32 matchId, const IoMTriggerData& data,
                                     VariantList& variables, std::optional<std::chrono::milliseconds> limit)
{
    auto shared = std::make_shared<VariantList>(variables);
    auto future = postMatchTrigger(instance, matchId, data, shared);
    const bool matched = answer(future, false, limit);
    if (matched)
        variables = *shared;
    return matched;
}

void IoMRuntimeManager::clearMatchData(quint32 instance, quint16 typeNumber, quint32 matchId)
{
    post(new IoMClearMatchDataEvent(instance, typeNumber, matchId));
}

bool IoMRuntimeManager::testCondition(const IoMTriggerData& data, VariantList& variables, bool negate,
                                      std::optional<std::chrono::milliseconds> limit)
{
    auto shared = std::make_shared<VariantList>(variables);
    auto future = postTestCondition(data, shared, negate);
    const bool holds = answer(future, false, limit);
    if (holds)
        variables = *shared;
    return holds;
}

void IoMRuntimeManager::doAction(const IoMTriggerData& data, const VariantList& variables)
{
    post(new IoMActionEvent(std::make_shared<const IoMTriggerData>(data), variables));
}

void IoMRuntimeManager::broadcast(const VariantList& variables)
{
    post(new IoMBroadcastEvent(variables));
}

QString IoMRuntimeManager::getTriggerConditionActionDescription(const Archive::ObjectKey& key)
{
    auto future = postDescription(key);
    return answer(future, QString());
}

QStringList IoMRuntimeManager::getTriggerConditionActionIssues(const Archive::ObjectKey& key)
{
    auto future = postIssues(key);
    return answer(future, QStringList());
}

IoM::PropertyFlags IoMRuntimeManager::getInstancePropertyFlags(quint32 instance, const QString& name)
{
    auto future = postInstancePropertyFlags(instance, name);
    return answer(future, IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
}

IoM::PropertyFlags IoMRuntimeManager::getModulePropertyFlags(quint32 module, const QString& name)
{
    auto future = postModulePropertyFlags(module, name);
    return answer(future, IoM::PropertyFlags(IoM::Enabled | IoM::Visible));
}

// ---- Handling on the "IoM Thread"

bool IoMRuntimeManager::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == IoMEvent::type()) {
        const auto* e = static_cast<IoMEvent*>(event);
        switch (e->kind) {
        case IoMEvent::Initialise: initialiseAll(); break;
        case IoMEvent::Cleanup: cleanupAll(); break;
        case IoMEvent::NetworkUp: networkUpAll(e->flag); break;
        case IoMEvent::NetworkDown: networkDownAll(e->flag); break;
        case IoMEvent::TimeChanged: timeChangedAll(); break;
        case IoMEvent::ApplyProjectChanges: applyPendingChanges(); break;
        }
        return true;
    }
    if (type == IoMRefreshEvent::type()) {
        auto* e = static_cast<IoMRefreshEvent*>(event);
        doRefresh(e->time);
        e->promise.set_value();
        return true;
    }
    if (type == IoMMatchEvent::type()) {
        handle(*static_cast<IoMMatchEvent*>(event));
        return true;
    }
    if (type == IoMClearMatchDataEvent::type()) {
        const auto* e = static_cast<IoMClearMatchDataEvent*>(event);
        if (IoMRuntimeInstance* runtime = instance(e->instance))
            runtime->clearTriggerMatchData(e->typeNumber, e->matchId);
        return true;
    }
    if (type == IoMTestConditionEvent::type()) {
        handle(*static_cast<IoMTestConditionEvent*>(event));
        return true;
    }
    if (type == IoMActionEvent::type()) {
        const auto* e = static_cast<IoMActionEvent*>(event);
        if (e->data && e->data->instanceNumber != IoModuleRecord::NoInstance)
            if (IoMRuntimeInstance* runtime = instance(e->data->instanceNumber))
                runtime->doAction(*e->data, e->variables);
        return true;
    }
    if (type == IoMBroadcastEvent::type()) {
        handleBroadcast(static_cast<IoMBroadcastEvent*>(event)->variables);
        return true;
    }
    if (type == IoMDescriptionEvent::type()) {
        handle(*static_cast<IoMDescriptionEvent*>(event));
        return true;
    }
    if (type == IoMHeartbeatEvent::type()) {
        static_cast<IoMHeartbeatEvent*>(event)->promise.set_value();
        return true;
    }
    if (type == IoMPropertyFlagsEvent<IoMRuntimeInstance>::type()) {
        handle(*static_cast<IoMPropertyFlagsEvent<IoMRuntimeInstance>*>(event));
        return true;
    }
    if (type == IoMPropertyFlagsEvent<IoMRuntimeModule>::type()) {
        handle(*static_cast<IoMPropertyFlagsEvent<IoMRuntimeModule>*>(event));
        return true;
    }
    if (type == IoMIssueTrackerEvent::type()) {
        handle(*static_cast<IoMIssueTrackerEvent*>(event));
        return true;
    }
    return QObject::event(event);
}

void IoMRuntimeManager::handle(IoMMatchEvent& event)
{
    IoMRuntimeInstance* runtime = instance(event.instance);
    event.promise.set_value(runtime && event.variables ? runtime->testTrigger(event.matchId, event.data, *event.variables)
                                                       : false);
}

void IoMRuntimeManager::handle(IoMTestConditionEvent& event)
{
    const quint32 id = event.data.instanceNumber;
    IoMRuntimeInstance* runtime = id == IoModuleRecord::NoInstance ? nullptr : instance(id);
    // The negation applies to a loaded instance's answer only.
    const bool holds = runtime && event.variables ? runtime->evaluateCondition(event.data, *event.variables) != event.negate
                                                  : false;
    event.promise.set_value(holds);
}

namespace {
bool answers(const IoMRuntimeContext* context)
{
    return context
           && (context->state == IoMRuntimeContext::Loaded || context->state == IoMRuntimeContext::Initialising
               || context->state == IoMRuntimeContext::Initialised);
}
} // namespace

void IoMRuntimeManager::handle(IoMDescriptionEvent& event)
{
    QString text;
    if (answers(m_context.get())) {
        const Archive::ConstObjectPtr<> object = Archive::getObjectByKey(event.key);
        const IoMTriggerData* data = typeDataOf(object, event.key.arrayId);
        const quint16 typeNumber = data ? data->typeIndex : quint16(0xFFFF);
        const quint32 instanceId = data ? data->instanceNumber : 0xFFFFFFFFu;
        if (IoMRuntimeInstance* runtime = instanceId == 0xFFFFFFFFu ? nullptr : instance(instanceId)) {
            text = runtime->getDescription(IoMTypeKey{event.key.arrayId, typeNumber}, event.key.objectId);
        } else {
            for (const auto& [id, module] : m_context->modules) {
                bool found = false;
                text = module->getTriggerDescription(event.key.arrayId, typeNumber, event.key.objectId, found);
                if (found)
                    break;
            }
        }
    }
    event.promise.set_value(text);
}

void IoMRuntimeManager::handle(IoMIssueTrackerEvent& event)
{
    QStringList issues;
    if (answers(m_context.get())) {
        const Archive::ConstObjectPtr<> object = Archive::getObjectByKey(event.key);
        const IoMTriggerData* data = typeDataOf(object, event.key.arrayId);
        const quint32 instanceId = data ? data->instanceNumber : 0xFFFFFFFFu;
        if (IoMRuntimeInstance* runtime = instanceId == 0xFFFFFFFFu ? nullptr : instance(instanceId))
            issues = runtime->getIssues(IoMTypeKey{event.key.arrayId, data->typeIndex}, event.key.objectId);
    }
    event.promise.set_value(issues);
}

namespace {
template <class P>
IoM::PropertyFlags flagsOf(P* property)
{
    if (!property)
        return IoM::PropertyFlags(IoM::Enabled | IoM::Visible);
    IoM::PropertyFlags flags;
    if (property->callIsEnabledHandler())
        flags |= IoM::Enabled;
    if (property->callIsVisibleHandler())
        flags |= IoM::Visible;
    return flags;
}
} // namespace

void IoMRuntimeManager::handle(IoMPropertyFlagsEvent<IoMRuntimeInstance>& event)
{
    IoMRuntimeInstance* runtime = instance(event.id);
    event.promise.set_value(flagsOf(runtime ? runtime->propertyObject(event.name) : nullptr));
}

void IoMRuntimeManager::handle(IoMPropertyFlagsEvent<IoMRuntimeModule>& event)
{
    IoMRuntimeProperty<IoModule>* property = nullptr;
    if (m_context) {
        const auto it = m_context->modules.find(event.id);
        if (it != m_context->modules.end())
            property = it->second->propertyObject(event.name);
    }
    event.promise.set_value(flagsOf(property));
}

void IoMRuntimeManager::handleBroadcast(const VariantList& variables)
{
    if (variables.empty()) {
        logIoMText(5, trText("Empty broadcast event received"));
        return;
    }
    qint32 target = 0;
    if (!variables.back().toInteger(target))
        return;
    if (IoMRuntimeInstance* runtime = instance(quint32(target)))
        runtime->callBroadcastEventHandler(variables);
}
