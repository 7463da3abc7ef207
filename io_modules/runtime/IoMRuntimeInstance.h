#pragma once
// The running form of one IO module instance: its script runs in its own sandbox environment in
// the module's Lua state; it holds the handlers the script installs, the module's trigger,
// condition and action types for this instance and the instance's runtime properties, and
// answers the manager's handler calls, trigger tests, condition tests, actions, descriptions and
// issues. Lua sees it as `instance` (API 2.0 and later) or `module` (older) through a guarded
// handle. Everything runs on the "IoM Thread".

#include "io/Variant.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "io_modules/runtime/IoMLuaHandle.h"
#include "io_modules/runtime/IoMRuntimeProperty.h"
#include "io_modules/runtime/IoMRuntimeTca.h"
#include "io_modules/runtime/IoMStatusPublisher.h"
#include "io_modules/runtime/LuaRef.h"
#include "programming/IoModuleRecord.h"

#include "archive/ObjectPtr.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <map>
#include <memory>

struct lua_State;
class IoMRuntimeModule;

// The instance's name, else its module's name, a blank and the instance's number.
QString ioModuleInstanceDisplayName(const IoMInstance* instance, const IoModule* module);

class IoMRuntimeInstance {
public:
    IoMRuntimeInstance(lua_State* L, unsigned int instanceId, const QString& moduleFolder, IoMStatusPublisher& publisher);
    ~IoMRuntimeInstance();
    IoMRuntimeInstance(const IoMRuntimeInstance&) = delete;
    IoMRuntimeInstance& operator=(const IoMRuntimeInstance&) = delete;

    unsigned int instanceId() const { return m_instanceId; }
    // The module the instance belonged to when it was built; -1 when it had none.
    quint32 moduleId() const { return m_instance ? m_instance->moduleNumber() : 0xFFFFFFFFu; }
    QString displayName() const;
    SoftwareVersion apiVersion() const;

    void runScript(const QByteArray& source, bool scrambled, IoMRuntimeModule* module);

    void callInitialiseHandler();
    void callCleanupHandler();
    void callTimeChangeHandler();
    void callNetUpHandler(bool flag);
    void callNetDownHandler(bool flag);
    // The handler gets every variable but the last (the id the broadcast was addressed to).
    void callBroadcastEventHandler(const VariantList& variables);

    bool testTrigger(quint32 matchId, const IoMTriggerData& data, VariantList& variables);
    void clearTriggerMatchData(quint16 typeNumber, quint32 matchId);
    bool evaluateCondition(const IoMTriggerData& data, VariantList& variables);
    void doAction(const IoMTriggerData& data, const VariantList& variables);
    QString getDescription(const IoMTypeKey& key, quint32 objectId);
    QStringList getIssues(const IoMTypeKey& key, quint32 objectId);

    IoMRuntimeProperty<IoMInstance>* propertyObject(const QString& name) const;
    IoMRuntimeTrigger<IoMInstance>* trigger(const QString& name) const;
    IoMRuntimeCondition* condition(const QString& name) const;
    IoMRuntimeAction* action(const QString& name) const;

    // Status variables: only the keys the module declares; every key starts empty.
    bool hasStatusKey(const QString& key) const { return m_status.count(key) > 0; }
    QString statusValue(const QString& key) const;
    void setStatusValue(const QString& key, const QString& value);
    // Reads the variables, appends this instance's id and queues a broadcast event.
    void broadcast(const LuaRef& variables);

    enum Handler { NetUp, NetDown, Initialise, Cleanup, TimeChange, BroadcastEvent, HandlerCount };
    LuaRef& handler(int which) { return m_handlers[which]; }
    void pushLuaObject(lua_State* L);

private:
    Archive::ConstObjectPtr<IoMInstance> m_instance;
    Archive::ConstObjectPtr<IoModule> m_module;
    lua_State* m_luaState;
    unsigned int m_instanceId;
    QUuid m_environment;
    QString m_moduleFolder;
    std::map<IoMTypeKey, QString> m_typeNames;
    IoMStatusPublisher& m_statusPublisher;
    IoMInstanceStatus m_status;
    std::map<QString, std::unique_ptr<IoMRuntimeAction>> m_actions;
    std::map<QString, std::unique_ptr<IoMRuntimeCondition>> m_conditions;
    std::map<QString, std::unique_ptr<IoMRuntimeProperty<IoMInstance>>> m_properties;
    std::map<QString, std::unique_ptr<IoMRuntimeTrigger<IoMInstance>>> m_triggers;
    LuaRef m_handlers[HandlerCount];
    IoMLuaHandle m_luaHandle;
};
