#include "script/LuaController.h"

#include "script/LuaSandbox.h"
#include "script/ScriptApi.h"

#include "io/LogMessage.h"
#include "io/TriggerManager.h"
#include "io/UserApiVersion.h"
#include "playback/PlaybackAPI.h"
#include "programming/Trigger.h"
#include "programming/TriggerActionData.h"
#include "programming/TriggerConditionData.h"
#include "util/EngineDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"

#include <QtCore/QCoreApplication>

#include <lua.hpp>

#include <chrono>

// ---- Script clock

namespace {

std::mutex& scriptClockMutex()
{
    static std::mutex mutex;
    return mutex;
}

SystemDateTime& scriptClock()
{
    static SystemDateTime clock;
    return clock;
}

qint64 microsecondsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray quickScriptName()
{
    return QCoreApplication::translate("LuaController", "Quick Script").toUtf8();
}

// Lua writes the position of an error in a string chunk as [string "name"]; the log shows [name].
QString tidyMessage(QString message, const QByteArray& chunkName)
{
    const QString name = QString::fromUtf8(chunkName);
    message.replace(QStringLiteral("[string \"%1\"]").arg(name), QStringLiteral("[%1]").arg(name));
    return message;
}

// Runs a full collection inside a protected call: finalizers that scripts set may raise errors.
int collectGarbage(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

// Whether the global parse is a function (globals may have metamethods: asked protected).
int hasParseFunction(lua_State* state)
{
    lua_getglobal(state, "parse");
    lua_pushboolean(state, lua_isfunction(state, -1));
    return 1;
}

// parse(line), protected by the caller.
int callParse(lua_State* state)
{
    const auto* input = static_cast<const QByteArray*>(lua_touserdata(state, 1));
    lua_getglobal(state, "parse");
    lua_pushlstring(state, input->constData(), std::size_t(input->size()));
    lua_call(state, 1, 0);
    return 0;
}

unsigned countKB(lua_State* state)
{
    return state ? unsigned(lua_gc(state, LUA_GCCOUNT, 0)) : 0;
}

} // namespace

void refreshScriptClock()
{
    const SystemDateTime now = SystemDateTime::now();
    std::lock_guard<std::mutex> lock(scriptClockMutex());
    scriptClock() = now;
}

SystemDateTime scriptClockNow()
{
    std::lock_guard<std::mutex> lock(scriptClockMutex());
    return scriptClock();
}

// ---- Push requests

LuaController::LuaPushRequestEvent::LuaPushRequestEvent(const QString& k, const QString& v)
    : QEvent(type())
    , key(k)
    , value(v)
{
}

QEvent::Type LuaController::LuaPushRequestEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType(-1));
    return registered;
}

// ---- Index tables

bool LuaController::UniverseKey::operator<(const UniverseKey& o) const
{
    if (type != o.type)
        return type < o.type;
    if (type == 8 || type == 128 || type == 256) {
        if (number != o.number)
            return number < o.number;
        return port < o.port;
    }
    if (type == 64 || type == 512)
        return number < o.number;
    return quint16(number) < quint16(o.number);
}

qint32 LuaController::universeIndex(quint16 protocolType, quint32 number, quint16 port) const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    const auto it = m_universeIndexes.find(UniverseKey{protocolType, number, port});
    return it == m_universeIndexes.end() ? -1 : it->second;
}

qint32 LuaController::kinetSupplyUniverseNumber(qint32 supplyNumber) const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    const auto it = m_kinetUniverses.find(supplyNumber);
    return it == m_kinetUniverses.end() ? -1 : it->second;
}

qint32 LuaController::remoteDeviceId(quint8 type, quint8 number) const
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    const auto it = m_remoteDevices.find({type, number});
    return it == m_remoteDevices.end() ? -1 : it->second;
}

namespace {
template <class Map, class Key>
void setOrErase(Map& map, const Key& key, qint32 value)
{
    if (value == -1)
        map.erase(key);
    else
        map[key] = value;
}
} // namespace

void LuaController::setUniverseIndex(quint16 protocolType, quint32 number, quint16 port, qint32 index)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    setOrErase(m_universeIndexes, UniverseKey{protocolType, number, port}, index);
}

void LuaController::setKinetSupplyUniverseNumber(qint32 supplyNumber, qint32 universeNumber)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    setOrErase(m_kinetUniverses, supplyNumber, universeNumber);
}

void LuaController::setRemoteDeviceId(quint8 type, quint8 number, qint32 deviceId)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    setOrErase(m_remoteDevices, std::make_pair(type, number), deviceId);
}

// ---- Life cycle

LuaController& LuaController::instance()
{
    static LuaController controller;
    return controller;
}

LuaController::LuaController()
    : m_sandbox(std::make_unique<LuaSandbox>())
    , m_memoryCap(LuaSandbox::DefaultMemoryCap)
    , m_instructionBudget(LuaSandbox::DefaultInstructionBudget)
{
    ScriptHosting::install(this);
}

LuaController::~LuaController()
{
    if (ScriptHosting::host() == this)
        ScriptHosting::install(nullptr);
}

void LuaController::setMemoryCap(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_memoryCap = bytes;
    m_sandbox->setMemoryCap(bytes);
}

void LuaController::setInstructionBudget(quint64 instructions)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_instructionBudget = instructions;
    m_sandbox->setInstructionBudget(instructions);
}

bool LuaController::hasState() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_sandbox->state() != nullptr;
}

void LuaController::initialise()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_sandbox->setMemoryCap(m_memoryCap);
    m_sandbox->setInstructionBudget(m_instructionBudget);
    if (!m_sandbox->create()) {
        logMessage(6, 2, "SCRIPT: Failed to create the script state - not enough memory");
        releaseState(lock);
        return;
    }
    lua_State* state = m_sandbox->state();
    QString message;
    if (!openScriptLibraries(state, &message))
        logMessage(6, 2, "SCRIPT: Failed to open the script libraries [%s]", message.toUtf8().constData());
    ScriptApi::registerFunctions(state, userApiVersion(), nullptr);
    {
        // What is in the database now supersedes every change queued before.
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        m_pending.clear();
    }
    compileAllLocked();
    releaseState(lock);
}

void LuaController::reset()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_sandbox->close();
    m_parserLoaded = false;
    {
        std::lock_guard<std::mutex> table(m_tableMutex);
        m_compiled.clear();
        m_universeIndexes.clear();
        m_kinetUniverses.clear();
        m_remoteDevices.clear();
    }
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        m_pending.clear();
    }
    lock.unlock();
}

void LuaController::registerApiInto(lua_State* state, bool latest)
{
    ScriptApi::registerFunctions(state, latest ? 12 : userApiVersion(), nullptr);
}

// ---- Compilation

LuaController::CompiledScript LuaController::compileLocked(const ScriptKey& key, const QByteArray& source,
                                                           const QByteArray& chunkName)
{
    CompiledScript result;
    QString message;
    const int status = m_sandbox->compile(source, chunkName, result.bytecode, message);
    if (status != LUA_OK) {
        result.bytecode.clear();
        result.error = (status == LUA_ERRSYNTAX ? QStringLiteral("Syntax Error: ")
                                                : QStringLiteral("Memory Allocation Error: "))
                       + tidyMessage(message, chunkName);
    }
    std::lock_guard<std::mutex> table(m_tableMutex);
    m_compiled[key] = result;
    return result;
}

LuaController::CompiledScript LuaController::compile(quint32 arrayId, quint32 objectId, const QString& source)
{
    QByteArray chunkName;
    if (arrayId == ConditionArray || arrayId == ActionArray)
        chunkName = quickScriptName();
    else if (arrayId == ScriptArray)
        chunkName = triggerScriptDisplayName(qint32(objectId)).toUtf8();
    else
        chunkName = "???";
    std::unique_lock<std::mutex> lock(m_stateMutex);
    CompiledScript result;
    if (m_sandbox->state())
        result = compileLocked(ScriptKey{arrayId, objectId}, source.toUtf8(), chunkName);
    else
        result.error = QStringLiteral("Memory Allocation Error: no project loaded");
    releaseState(lock);
    return result;
}

void LuaController::compileAll()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    compileAllLocked();
    releaseState(lock);
}

void LuaController::compileAllLocked()
{
    if (!m_sandbox->state() || !Archive::databaseExists())
        return;
    auto ownerNumber = [](quint32 triggerId) {
        const Archive::ConstObjectPtr<Trigger> trigger(Archive::getObject(Trigger::ArrayId, triggerId));
        return trigger ? trigger->userObjectId().getUserNumber() : -1;
    };
    if (Archive::findArray(TriggerScript::ArrayId)) {
        Archive::ObjectIterator<TriggerScript> it(Archive::getArray(TriggerScript::ArrayId));
        while (it.next()) {
            const TriggerScript& script = *it.current();
            const QByteArray name =
                triggerScriptDisplayName(script.userObjectId().getUserNumber(), script.getUserName()).toUtf8();
            const CompiledScript r = compileLocked(ScriptKey{ScriptArray, it.currentId()}, script.source().toUtf8(), name);
            if (r.bytecode.isEmpty())
                logMessage(6, 2, "SCRIPT: Failed to compile script %d [%s]", script.userObjectId().getUserNumber(),
                           r.error.toUtf8().constData());
        }
    }
    const QByteArray quick = quickScriptName();
    if (Archive::findArray(TriggerCondition::ArrayId)) {
        Archive::ObjectIterator<TriggerCondition> it(Archive::getArray(TriggerCondition::ArrayId));
        while (it.next()) {
            const TriggerCondition& condition = *it.current();
            if (condition.conditionData().type() != TriggerConditionData::Script)
                continue;
            const CompiledScript r =
                compileLocked(ScriptKey{ConditionArray, it.currentId()}, condition.conditionData().text.toUtf8(), quick);
            if (r.bytecode.isEmpty())
                logMessage(6, 2, "SCRIPT: Failed to compile condition Quick Script for trigger %d [%s]",
                           ownerNumber(condition.triggerId()), r.error.toUtf8().constData());
        }
    }
    if (Archive::findArray(TriggerAction::ArrayId)) {
        Archive::ObjectIterator<TriggerAction> it(Archive::getArray(TriggerAction::ArrayId));
        while (it.next()) {
            const TriggerAction& action = *it.current();
            if (action.actionData().type() != TriggerActionData::RunScript)
                continue;
            const CompiledScript r =
                compileLocked(ScriptKey{ActionArray, it.currentId()}, action.actionData().text.toUtf8(), quick);
            if (r.bytecode.isEmpty())
                logMessage(6, 2, "SCRIPT: Failed to compile action Quick Script for trigger %d [%s]",
                           ownerNumber(action.triggerId()), r.error.toUtf8().constData());
        }
    }
}

void LuaController::eraseEntry(const ScriptKey& key)
{
    std::lock_guard<std::mutex> table(m_tableMutex);
    m_compiled.erase(key);
}

void LuaController::onScriptsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    std::vector<PendingCompile> changes;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<TriggerScript> before(change.oldObject());
        const Archive::ConstObjectPtr<TriggerScript> after(change.newObject());
        const ScriptKey key{ScriptArray, change.objectId};
        if (!after) {
            changes.push_back({key, std::nullopt, {}});
        } else if (!before || before->source() != after->source()) {
            changes.push_back({key, after->source(),
                               triggerScriptDisplayName(after->userObjectId().getUserNumber(), after->getUserName())
                                   .toUtf8()});
        }
    }
    submit(std::move(changes));
}

void LuaController::onConditionsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    std::vector<PendingCompile> changes;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<TriggerCondition> before(change.oldObject());
        const Archive::ConstObjectPtr<TriggerCondition> after(change.newObject());
        const ScriptKey key{ConditionArray, change.objectId};
        const bool isScript = after && after->conditionData().type() == TriggerConditionData::Script;
        const bool wasScript = before && before->conditionData().type() == TriggerConditionData::Script;
        if (!after || (before && !isScript)) {
            changes.push_back({key, std::nullopt, {}});
        } else if (isScript && (!wasScript || before->conditionData().text != after->conditionData().text)) {
            changes.push_back({key, after->conditionData().text, quickScriptName()});
        }
    }
    submit(std::move(changes));
}

void LuaController::onActionsChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    std::vector<PendingCompile> changes;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<TriggerAction> before(change.oldObject());
        const Archive::ConstObjectPtr<TriggerAction> after(change.newObject());
        const ScriptKey key{ActionArray, change.objectId};
        const bool isScript = after && after->actionData().type() == TriggerActionData::RunScript;
        const bool wasScript = before && before->actionData().type() == TriggerActionData::RunScript;
        if (!after || (before && !isScript)) {
            changes.push_back({key, std::nullopt, {}});
        } else if (isScript && (!wasScript || before->actionData().text != after->actionData().text)) {
            changes.push_back({key, after->actionData().text, quickScriptName()});
        }
    }
    submit(std::move(changes));
}

void LuaController::submit(std::vector<PendingCompile> changes)
{
    if (changes.empty())
        return;
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        for (PendingCompile& change : changes)
            m_pending.push_back(std::move(change));
    }
    // Never wait here: the holder of the state lock may be a script waiting for the database
    // that is committing now. It carries the changes out when it lets the lock go.
    std::unique_lock<std::mutex> lock(m_stateMutex, std::try_to_lock);
    if (lock.owns_lock())
        releaseState(lock);
}

void LuaController::applyPending()
{
    std::vector<PendingCompile> changes;
    {
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        changes.swap(m_pending);
    }
    if (!m_sandbox->state())
        return; // no project: initialise compiles everything from the database
    for (const PendingCompile& change : changes) {
        if (change.source)
            compileLocked(change.key, change.source->toUtf8(), change.chunkName);
        else
            eraseEntry(change.key);
    }
}

void LuaController::releaseState(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        applyPending();
        lock.unlock();
        {
            std::lock_guard<std::mutex> pending(m_pendingMutex);
            if (m_pending.empty())
                return;
        }
        // Changes came in meanwhile; whoever holds the lock now carries them out otherwise.
        if (!lock.try_lock())
            return;
    }
}

bool LuaController::isCompiled(quint32 arrayId, quint32 objectId) const
{
    std::lock_guard<std::mutex> table(m_tableMutex);
    const auto it = m_compiled.find(ScriptKey{arrayId, objectId});
    return it != m_compiled.end() && !it->second.bytecode.isEmpty();
}

QString LuaController::compileError(quint32 arrayId, quint32 objectId) const
{
    std::lock_guard<std::mutex> table(m_tableMutex);
    const auto it = m_compiled.find(ScriptKey{arrayId, objectId});
    return it == m_compiled.end() ? QString() : it->second.error;
}

std::size_t LuaController::compiledCount() const
{
    std::lock_guard<std::mutex> table(m_tableMutex);
    return m_compiled.size();
}

// ---- Running

unsigned LuaController::memoryInUseLocked() const
{
    return countKB(m_sandbox->state());
}

unsigned LuaController::memoryInUseKB() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return memoryInUseLocked();
}

bool LuaController::isOverMemoryLimit(unsigned* inUseKB) const
{
    const unsigned kb = memoryInUseKB();
    if (inUseKB)
        *inUseKB = kb;
    return kb > MemoryLimitKB;
}

void LuaController::collectIfLarge()
{
    lua_State* state = m_sandbox->state();
    if (countKB(state) <= CollectAboveKB)
        return;
    lua_pushcfunction(state, collectGarbage);
    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
        lua_pop(state, 1);
}

bool LuaController::runScript(quint32 arrayId, quint32 objectId, TriggerEvent* event, qint32 triggerNumber,
                              const char* label)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    std::optional<CompiledScript> script;
    {
        std::lock_guard<std::mutex> table(m_tableMutex);
        if (const auto it = m_compiled.find(ScriptKey{arrayId, objectId}); it != m_compiled.end())
            script = it->second;
    }
    if (!script || !m_sandbox->state()) {
        logMessage(5, 2, "%s: Script does not exist", label);
        releaseState(lock);
        return false;
    }
    const QByteArray name =
        arrayId == ScriptArray ? triggerScriptDisplayName(qint32(objectId)).toUtf8() : QByteArray("Quick Script");
    const bool verdict = runCompiled(*script, event, triggerNumber, label, name);
    releaseState(lock);
    return verdict;
}

bool LuaController::runCompiled(const CompiledScript& script, TriggerEvent* event, qint32 triggerNumber,
                                const char* label, const QByteArray& name)
{
    if (script.bytecode.isEmpty()) {
        logMessage(5, 2, "%s: Script contains no code", label);
        return false;
    }
    lua_State* state = m_sandbox->state();
    const unsigned before = memoryInUseLocked();
    if (before > MemoryLimitKB) {
        logMessage(5, 2, "%s: Already exceeded script memory limits [%dKB] - script execution blocked", label,
                   int(before));
        return false;
    }
    const qint64 start = microsecondsNow();
    refreshScriptClock();
    m_currentEvent.store(event);
    m_currentTriggerNumber.store(triggerNumber);
    lua_settop(state, 0);
    // Our own bytecode, made by compile(): the only binary chunks this state ever loads.
    if (luaL_loadbufferx(state, script.bytecode.constData(), std::size_t(script.bytecode.size()), "script", "b")
        != LUA_OK) {
        logMessage(5, 2, "%s: Failed to load script [%s]", label, luaMessage(state, -1).toUtf8().constData());
        lua_settop(state, 0);
        m_currentTriggerNumber.store(-1);
        return false;
    }
    QString message;
    const int status = m_sandbox->protectedCall(1, message);
    m_currentTriggerNumber.store(-1);
    collectIfLarge();
    if (status != LUA_OK) {
        logMessage(5, 2, "%s: Failed to run script %s", label, message.toUtf8().constData());
        lua_settop(state, 0);
        return false;
    }
    const bool verdict = lua_toboolean(state, 1) != 0;
    lua_settop(state, 0);
    logMessage(5, 3, "%s: %s executed successfully in %lld microseconds (mem in use = %dKB)", label,
               name.constData(), static_cast<long long>(microsecondsNow() - start), int(memoryInUseLocked()));
    return verdict;
}

bool LuaController::runCommandLine(const QString& script, QString& error)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    lua_State* state = m_sandbox->state();
    if (!state) {
        logMessage(6, 1, "COMMANDLINE: Failed to run script - no project loaded");
        releaseState(lock);
        return false;
    }
    if (const unsigned kb = memoryInUseLocked(); kb > MemoryLimitKB) {
        logMessage(6, 1, "COMMANDLINE: Already exceeded script memory limits [%dKB] - script execution blocked",
                   int(kb));
        error = QStringLiteral("Out of memory");
        releaseState(lock);
        return false;
    }
    refreshScriptClock();
    TriggerEventPtr event = TriggerManager::newEvent(TriggerEvent::NoType);
    if (event)
        event->time = PlaybackAPI::currentTime();
    TriggerEvent* previous = m_currentEvent.exchange(event.get());
    const QByteArray text = script.toUtf8();
    logMessage(6, 1, "COMMANDLINE: %s", text.constData());
    bool ok = false;
    lua_settop(state, 0);
    if (luaL_loadbufferx(state, text.constData(), std::size_t(text.size()), text.constData(), "t") != LUA_OK) {
        logMessage(6, 1, "COMMANDLINE: Failed to load script [%s]", luaMessage(state, -1).toUtf8().constData());
        error = QStringLiteral("Script failed to load");
    } else {
        QString message;
        const int status = m_sandbox->protectedCall(0, message);
        collectIfLarge();
        if (status != LUA_OK) {
            error = message.isEmpty() ? QStringLiteral("Unknown error") : message;
            logMessage(6, 1, "COMMANDLINE: Error in input [%s]", error.toUtf8().constData());
        } else {
            ok = true;
        }
    }
    lua_settop(state, 0);
    m_currentEvent.store(previous);
    releaseState(lock);
    return ok;
}

bool LuaController::runLineParser(const QString& parserScript, const QString& line, QString& error)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    lua_State* state = m_sandbox->state();
    auto fail = [&](const QString& text) {
        error = text;
        lua_settop(state, 0);
        releaseState(lock);
        return false;
    };
    if (!state) {
        logMessage(6, 1, "COMMANDLINE: Failed to run script - no project loaded");
        releaseState(lock);
        return false;
    }
    if (const unsigned kb = memoryInUseLocked(); kb > MemoryLimitKB) {
        logMessage(6, 1, "COMMANDLINE: Already exceeded script memory limits [%dKB] - script execution blocked",
                   int(kb));
        return fail(QStringLiteral("Out of memory"));
    }
    refreshScriptClock();
    lua_settop(state, 0);
    if (!m_parserLoaded) {
        const QByteArray text = parserScript.toUtf8();
        if (luaL_loadbufferx(state, text.constData(), std::size_t(text.size()), "script", "t") != LUA_OK) {
            logMessage(6, 1, "COMMANDLINE: Failed to load script [%s]", luaMessage(state, -1).toUtf8().constData());
            return fail(QStringLiteral("Script failed to load"));
        }
        QString message;
        const int status = m_sandbox->protectedCall(0, message);
        collectIfLarge();
        if (status != LUA_OK) {
            logMessage(6, 1, "COMMANDLINE: Failed to run script [%s]", message.toUtf8().constData());
            return fail(QStringLiteral("Script failed to run"));
        }
        logMessage(6, 1, "COMMANDLINE: Script loaded");
        m_parserLoaded = true;
    }
    lua_settop(state, 0);
    lua_pushcfunction(state, hasParseFunction);
    if (lua_pcall(state, 0, 1, 0) != LUA_OK || !lua_toboolean(state, -1)) {
        logMessage(6, 1, "COMMANDLINE: Could not find a valid parser function");
        return fail(QStringLiteral("No parse() function"));
    }
    lua_settop(state, 0);
    const QByteArray input = line.toUtf8();
    logMessage(6, 1, "COMMANDLINE: %s", input.constData());
    lua_pushcfunction(state, callParse);
    lua_pushlightuserdata(state, const_cast<QByteArray*>(&input));
    m_sandbox->startRun();
    const int status = lua_pcall(state, 1, 0, 0);
    QString message = status != LUA_OK ? luaMessage(state, -1) : QString();
    collectIfLarge();
    if (status != LUA_OK) {
        if (message.isEmpty())
            message = QStringLiteral("Unknown error");
        logMessage(6, 1, "COMMANDLINE: Error in parser [%s]", message.toUtf8().constData());
        return fail(message);
    }
    lua_settop(state, 0);
    releaseState(lock);
    return true;
}
