#pragma once
// The running form of one IO module of the project: it owns the module's Lua state (shared by
// the module script and the scripts of all its instances), runs the module main script in a
// sandbox environment, keeps the module-level lifecycle handlers and the table the module shares
// with its instances, and holds one runtime property per module property and one runtime trigger
// per module-level trigger type. Lua sees it as `module` (class "Module") through a guarded
// handle. Created, used and destroyed on the "IoM Thread" only.

#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoMLuaHandle.h"
#include "io_modules/runtime/IoMRuntimeProperty.h"
#include "io_modules/runtime/IoMRuntimeTca.h"
#include "io_modules/runtime/LuaRef.h"
#include "script/LuaSandbox.h"

#include "archive/ObjectPtr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <map>
#include <memory>

struct lua_State;

// Log helpers of the runtime: a composed text always goes through "%s".
void logIoMText(int level, const QString& text);
// "<KiB>.<hundredths> KiB" of a byte count, as a true decimal figure.
QString ioMMemoryText(quint64 bytes);
// The bytes in use by a Lua state as its collector counts them.
quint64 luaMemoryInUse(lua_State* L);

class IoMRuntimeModule {
public:
    // Memory and instruction bounds of one module's Lua state (the module and its instances).
    static constexpr std::size_t MemoryCap = std::size_t(64) * 1024 * 1024;
    static constexpr quint64 InstructionBudget = 20'000'000;

    IoMRuntimeModule(unsigned int moduleId, const QString& folder);
    ~IoMRuntimeModule();
    IoMRuntimeModule(const IoMRuntimeModule&) = delete;
    IoMRuntimeModule& operator=(const IoMRuntimeModule&) = delete;

    // False when the Lua state could not be made (no memory); such a module is never stored.
    bool isValid() const { return m_state != nullptr; }
    unsigned int moduleId() const { return m_moduleId; }
    const QString& folder() const { return m_folder; }
    lua_State* getLuaState() const { return m_state; }
    const Archive::ConstObjectPtr<IoModule>& module() const { return m_module; }
    // The package name, empty when the module object was missing.
    QString name() const;
    SoftwareVersion apiVersion() const;

    void runScript(const QByteArray& source, bool scrambled);

    void callInitialiseHandler();
    void callCleanupHandler();
    void callTimeChangeHandler();
    void callNetUpHandler(bool flag);
    void callNetDownHandler(bool flag);
    void collectGarbageStep();

    // The description of a configured module-level trigger; found false when no module-level
    // trigger of the module has that array and type number.
    QString getTriggerDescription(quint32 arrayId, quint16 typeNumber, quint32 objectId, bool& found);

    // The runtime property of the name, or null.
    IoMRuntimeProperty<IoModule>* propertyObject(const QString& name) const;
    IoMRuntimeTrigger<IoModule>* trigger(const QString& name) const;

    // The Lua view ("Module"): pushes a guarded handle.
    void pushLuaObject(lua_State* L);
    // The view an instance script of API 2.0 or later gets as `module`: the shared table, the
    // package fields, properties and module-level triggers; no lifecycle handler fields.
    void pushInstanceEnvModule(lua_State* L);

    // Lua-visible state (the "Module" class reads and writes these).
    LuaRef sharedTable() const { return m_sharedTable; }
    LuaRef& handler(int which) { return m_handlers[which]; }
    enum Handler { Initialise, NetUp, NetDown, Cleanup, TimeChange, HandlerCount };

private:
    unsigned int m_moduleId;
    Archive::ConstObjectPtr<IoModule> m_module;
    QString m_folder;
    LuaSandbox m_sandbox;
    lua_State* m_state = nullptr;
    QUuid m_sandboxKey;
    LuaRef m_sharedTable;
    LuaRef m_handlers[HandlerCount];
    std::map<IoMTypeKey, QString> m_typeNames;
    std::map<QString, std::unique_ptr<IoMRuntimeProperty<IoModule>>> m_properties;
    std::map<QString, std::unique_ptr<IoMRuntimeTrigger<IoModule>>> m_triggers;
    IoMLuaHandle m_luaHandle;
};
