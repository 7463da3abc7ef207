#include "appengine/io_module_commands/IoMInstanceCommands.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "io_modules/IoMInstance.h"
#include "object_models/ArchiveObjectEvent.h"

#include <QtCore/QCoreApplication>

#include <stdexcept>

namespace {

constexpr quint32 InstanceArray = IoMInstance::ArrayId;
constexpr quint32 NoInstance = 0xFFFFFFFFu;

template <class F>
void forEachBit(const IoMIdBits& bits, F f)
{
    for (auto i = bits.find_first(); i != IoMIdBits::npos; i = bits.find_next(i))
        f(quint32(i));
}

} // namespace

// ---- NewIoMInstanceCommand

NewIoMInstanceCommand::NewIoMInstanceCommand(qint32 moduleId, const IoMPropertyValues& values, QUndoCommand* parent)
    : ArchiveCommand(QString(), parent)
    , m_moduleId(moduleId)
    , m_values(values)
{
}

bool NewIoMInstanceCommand::prepare()
{
    // Both run: the capacity check shows its message even when the pool is already full.
    const bool numberFree = UsageTracker::canAddIoModuleInstance(quint32(m_moduleId));
    const bool room = BrevixOperations::checkIoMInstanceCapacity(1);
    return numberFree && room;
}

void NewIoMInstanceCommand::doArchiveEdit()
{
    if (lastRun() == NeverRun)
        m_record.instanceId = BrevixOperations::createIoMInstance(m_moduleId, m_values);
    else
        BrevixOperations::restoreIoMInstance(m_record);
}

void NewIoMInstanceCommand::undoArchiveEdit()
{
    BrevixOperations::removeIoMInstance(m_record);
}

void NewIoMInstanceCommand::contextCommitted()
{
    if (lastRun() == NeverRun && QCoreApplication::instance())
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new ObjectCreatedEvent(InstanceArray, quint32(m_record.instanceId)));
}

// ---- DeleteIoMInstancesCommand

DeleteIoMInstancesCommand::DeleteIoMInstancesCommand(const IoMIdBits& instances, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Delete IO module instances"), parent)
    , m_instances(instances)
{
}

void DeleteIoMInstancesCommand::doArchiveEdit()
{
    if (lastRun() == NeverRun) {
        forEachBit(m_instances, [this](quint32 id) {
            IoMInstanceUndoRecord record;
            record.instanceId = qint32(id);
            BrevixOperations::removeIoMInstance(record);
            m_removed.push_back(std::move(record));
        });
    } else {
        for (IoMInstanceUndoRecord& record : m_removed)
            BrevixOperations::removeIoMInstance(record);
    }
    for (quint32 arrayId : {16u, 17u, 18u}) {
        std::map<quint32, quint32> links;
        forEachBit(m_instances, [&](quint32 instance) {
            const Usage::IdSet users = *UsageTracker::usersOf(InstanceArray, instance, arrayId);
            for (quint32 objectId : users) {
                BrevixOperations::setIoMInstanceNumberOf(arrayId, objectId, NoInstance);
                UsageTracker::removeUse(InstanceArray, instance, arrayId, objectId);
                links[objectId] = instance;
            }
        });
        m_detached[arrayId] = std::move(links);
    }
}

void DeleteIoMInstancesCommand::undoArchiveEdit()
{
    for (IoMInstanceUndoRecord& record : m_removed)
        BrevixOperations::restoreIoMInstance(record);
    for (quint32 arrayId : {16u, 17u, 18u}) {
        const auto it = m_detached.find(arrayId);
        if (it == m_detached.end())
            continue;
        for (const auto& [objectId, instance] : it->second) {
            BrevixOperations::setIoMInstanceNumberOf(arrayId, objectId, instance);
            UsageTracker::addUse(InstanceArray, instance, arrayId, objectId);
        }
    }
}

// ---- SetIoMInstancePropertyValueCommand

SetIoMInstancePropertyValueCommand::SetIoMInstancePropertyValueCommand(const IoMIdBits& instances, const QString& name,
                                                                       const QVariant& value, QUndoCommand* parent)
    : ArchiveCommand(QString(), parent)
    , m_name(name)
{
    forEachBit(instances, [&](quint32 id) {
        const Archive::ConstObjectPtr<IoMInstance> instance(Archive::getObject(InstanceArray, id));
        if (!instance)
            return;
        const auto& values = instance->propertyValues();
        const auto found = values.find(name);
        if (found != values.end() && found->second != value)
            m_pending[id] = value;
    });
}

bool SetIoMInstancePropertyValueCommand::prepare()
{
    return !m_pending.empty();
}

void SetIoMInstancePropertyValueCommand::exchange()
{
    for (auto& [id, pending] : m_pending) {
        Archive::ObjectPtr object = Archive::editObject(InstanceArray, id);
        IoMInstance* instance = object.as<IoMInstance>();
        if (!instance)
            throw Archive::archive_exception(26, id, InstanceArray, 0);
        IoMPropertyValues values = instance->propertyValues();
        // A property the instance no longer holds ends the edit.
        QVariant& stored = values.at(m_name);
        UsageTracker::updateUniverseValueFeatureUse(stored, pending);
        std::swap(stored, pending);
        instance->setPropertyValues(values);
    }
}
