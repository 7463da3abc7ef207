#pragma once
// The one Lua state of the open project, in which its show-control scripts run: the trigger
// scripts (array 29) and the Quick Scripts of script conditions (array 17) and Run Script
// actions (array 18), plus command-line texts and a line-parser script on request.
//
// initialise() builds the state when a project is activated, opens the script libraries,
// installs the script API of the project's API version and compiles every script to bytecode;
// the change listeners keep the bytecode current while the project is edited; reset() drops it
// all when the project closes. Runs happen on the playback thread for the trigger system; globals
// persist between runs (all scripts share one global table) until the next reset.
//
// Locks: the state lock guards the Lua state; it is held for every run, compile, initialise and
// reset. The table of compiled scripts has a small lock of its own, never held while Lua runs,
// so the issue checker's questions never wait on a script. The change listeners are called
// during database commits while a script may hold the state lock and wait for the database: a
// listener therefore never waits for the state lock. It queues its recompiles, and whoever holds
// the state lock carries them out before letting it go.

#include "io/ScriptHost.h"

#include "nimbet_core/SystemDateTime.h"

#include <QtCore/QByteArray>
#include <QtCore/QEvent>
#include <QtCore/QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct lua_State;
class LuaSandbox;
namespace Archive {
class ArrayChangeSignal;
}

// The script clock: the instant that all date and time questions of one script run see.
void refreshScriptClock();
SystemDateTime scriptClockNow();

class LuaController : public ScriptHost {
public:
    static constexpr quint32 ConditionArray = 17;
    static constexpr quint32 ActionArray = 18;
    static constexpr quint32 ScriptArray = 29;
    static constexpr unsigned MemoryLimitKB = 8192;
    // Above this many KB in use after a run, a full collection runs.
    static constexpr unsigned CollectAboveKB = 100;

    struct ScriptKey {
        quint32 arrayId = 0;
        quint32 objectId = 0;
        friend auto operator<=>(const ScriptKey&, const ScriptKey&) = default;
    };
    struct CompiledScript {
        QByteArray bytecode; // empty when the compile failed
        QString error;       // null when the compile succeeded
    };

    // Posted to the application object by the script API's push call.
    class LuaPushRequestEvent : public QEvent {
    public:
        LuaPushRequestEvent(const QString& key, const QString& value);
        static QEvent::Type type();
        QString key;
        QString value;
    };

    // The process's controller; it installs itself as the trigger system's script host.
    static LuaController& instance();
    LuaController();
    ~LuaController() override;
    LuaController(const LuaController&) = delete;
    LuaController& operator=(const LuaController&) = delete;

    // ---- Life cycle (GUI thread)
    void initialise();
    void reset();
    bool hasState() const;
    // Installs the script API into another state (latest version, or the project's).
    void registerApiInto(lua_State* state, bool latest);

    // ---- Compilation
    // Compiles every trigger script, script condition and Run Script action of the current
    // database, logging each failure.
    void compileAll();
    // Compiles one script into its entry and answers a copy of the entry.
    CompiledScript compile(quint32 arrayId, quint32 objectId, const QString& source);
    void onScriptsChanged(const Archive::ArrayChangeSignal& signal);
    void onConditionsChanged(const Archive::ArrayChangeSignal& signal);
    void onActionsChanged(const Archive::ArrayChangeSignal& signal);
    bool isCompiled(quint32 arrayId, quint32 objectId) const;
    // The entry's error text; a null string when there is no entry or it compiled.
    QString compileError(quint32 arrayId, quint32 objectId) const;
    // The compile cache as the issue checker reads it: whether the last compile of the object's
    // script succeeded (false when it was never compiled), and its last error text.
    bool hasCompiled(quint32 arrayId, quint32 objectId) const { return isCompiled(arrayId, objectId); }
    QString compileErrorText(quint32 arrayId, quint32 objectId) const { return compileError(arrayId, objectId); }
    std::size_t compiledCount() const;

    // ---- Running (playback thread for the trigger system)
    bool runScript(quint32 arrayId, quint32 objectId, TriggerEvent* event, qint32 triggerNumber,
                   const char* label) override;
    void setCurrentEvent(TriggerEvent* event) override { m_currentEvent.store(event); }
    bool runCommandLine(const QString& script, QString& error);
    bool runLineParser(const QString& parserScript, const QString& line, QString& error);

    TriggerEvent* currentEvent() const { return m_currentEvent.load(); }
    qint32 currentTriggerNumber() const { return m_currentTriggerNumber.load(); }

    // ---- Memory
    unsigned memoryInUseKB() const;
    static unsigned memoryLimitKB() { return MemoryLimitKB; }
    bool isOverMemoryLimit(unsigned* inUseKB = nullptr) const;

    // ---- Sandbox bounds (take effect at the next initialise for the cap)
    void setMemoryCap(std::size_t bytes);
    void setInstructionBudget(quint64 instructions);

    // ---- Index tables of the script API's lookups (nothing fills them yet: every lookup -1)
    qint32 universeIndex(quint16 protocolType, quint32 number, quint16 port) const;
    qint32 kinetSupplyUniverseNumber(qint32 supplyNumber) const;
    qint32 remoteDeviceId(quint8 type, quint8 number) const;
    // Entries of the tables, set by whoever learns the project's universes and devices (an index
    // of -1 removes the entry); initialise and reset empty them.
    void setUniverseIndex(quint16 protocolType, quint32 number, quint16 port, qint32 index);
    void setKinetSupplyUniverseNumber(qint32 supplyNumber, qint32 universeNumber);
    void setRemoteDeviceId(quint8 type, quint8 number, qint32 deviceId);

private:
    struct PendingCompile {
        ScriptKey key;
        std::optional<QString> source; // none: erase the entry
        QByteArray chunkName;
    };

    void compileAllLocked();
    CompiledScript compileLocked(const ScriptKey& key, const QByteArray& source, const QByteArray& chunkName);
    bool runCompiled(const CompiledScript& script, TriggerEvent* event, qint32 triggerNumber, const char* label,
                     const QByteArray& name);
    unsigned memoryInUseLocked() const;
    void collectIfLarge();
    // Queues the changes and carries them out when the state lock is free.
    void submit(std::vector<PendingCompile> changes);
    void applyPending();
    // Lets the state lock go, carrying out the changes queued meanwhile.
    void releaseState(std::unique_lock<std::mutex>& lock);
    void eraseEntry(const ScriptKey& key);

    mutable std::mutex m_stateMutex;
    std::unique_ptr<LuaSandbox> m_sandbox;
    bool m_parserLoaded = false;
    std::size_t m_memoryCap;
    quint64 m_instructionBudget;

    mutable std::mutex m_tableMutex;
    std::map<ScriptKey, CompiledScript> m_compiled;

    std::mutex m_pendingMutex;
    std::vector<PendingCompile> m_pending;

    std::atomic<TriggerEvent*> m_currentEvent{nullptr};
    std::atomic<qint32> m_currentTriggerNumber{-1};

    struct UniverseKey {
        quint16 type = 0;
        quint32 number = 0;
        quint16 port = 0;
        bool operator<(const UniverseKey& other) const;
    };
    std::map<UniverseKey, qint32> m_universeIndexes;
    std::map<qint32, qint32> m_kinetUniverses;
    std::map<std::pair<quint8, quint8>, qint32> m_remoteDevices;
};
