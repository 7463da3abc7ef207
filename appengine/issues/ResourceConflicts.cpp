#include "appengine/issues/ResourceConflicts.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "archive/project/ModelInterfaces.h"
#include "io_modules/IoMInstance.h"
#include "io_modules/IoModule.h"
#include "nimbet_core/ProductCatalogue.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>

namespace {

constexpr quint32 TriggerArray = 16;
constexpr quint32 ConditionArray = 17;
constexpr quint32 ActionArray = 18;
constexpr quint32 ModuleArray = 40;
constexpr quint32 InstanceArray = 41;
constexpr quint32 NoInstance = 0xFFFFFFFFu;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

template <class T>
Archive::ConstObjectPtr<T> objectOf(quint32 arrayId, quint32 objectId)
{
    if (!Archive::findArray(arrayId))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId));
}

std::vector<std::pair<quint32, quint32>> idsOf(const ObjectTagSet& tags)
{
    std::vector<std::pair<quint32, quint32>> ids;
    ids.reserve(tags.size());
    for (const Archive::ObjectTag& tag : tags)
        ids.emplace_back(tag.arrayId, tag.objectId);
    return ids;
}

// The owner an IO-module trigger, condition or action stands for: its instance.
void addInstanceOwner(ResourceUserSet& owners, quint32 instance)
{
    if (instance != NoInstance)
        owners.insert({ResourceUser::IoModuleInstanceOwner, Archive::ObjectTag(0, InstanceArray, instance)});
}

void addBuiltInOwner(ResourceUserSet& owners)
{
    owners.insert({ResourceUser::BuiltInOwner, Archive::ObjectTag()});
}

QString instanceName(quint32 instanceId)
{
    auto instance = objectOf<IoMInstance>(InstanceArray, instanceId);
    if (!instance)
        return tr("ERROR");
    const QString& own = instance->userObjectId().getUserName();
    if (!own.trimmed().isEmpty())
        return own;
    auto module = objectOf<IoModule>(ModuleArray, instance->moduleNumber());
    const QString moduleName = module ? module->package().name : QString();
    const qint32 number = instance->userObjectId().getUserNumber();
    return QStringLiteral("%1 %2").arg(moduleName).arg(number > 0 ? quint32(number) : instanceId).trimmed();
}

} // namespace

bool ResourceUsersIndex::coversArray(quint32 arrayId)
{
    return arrayId == TriggerArray || arrayId == ConditionArray || arrayId == ActionArray || arrayId == ModuleArray
           || arrayId == InstanceArray;
}

void ResourceUsersIndex::clear()
{
    startPass();
    m_outputs = DigitalOutputResourceUsers();
    m_serials = SerialResourceUsers();
}

void ResourceUsersIndex::rebuild()
{
    startPass();
    m_outputs.rebuild();
    m_serials.rebuild();
    // Modules and instances carry their resources in their property values.
    for (quint32 array : {ModuleArray, InstanceArray}) {
        if (!Archive::findArray(array))
            continue;
        for (Archive::ArrayPtr objects = Archive::getArray(array); objects.next();) {
            const Archive::ObjectTag tag(0, array, objects.currentId());
            IoParameterMap values;
            if (const auto* module = dynamic_cast<const IoModule*>(objects.current().get()))
                values = module->propertyValues();
            else if (const auto* instance = dynamic_cast<const IoMInstance*>(objects.current().get()))
                values = instance->propertyValues();
            m_outputs.addParameterUsers(tag, values);
            m_serials.addParameterUsers(tag, values);
        }
    }
    ++m_rebuilds;
}

std::vector<std::pair<quint32, quint32>> ResourceUsersIndex::serialUsers(const SerialResource& resource) const
{
    return idsOf(m_serials.usersOf(resource));
}

std::vector<std::pair<quint32, quint32>> ResourceUsersIndex::outputUsers(const DigitalOutputResource& resource) const
{
    return idsOf(m_outputs.usersOf(resource));
}

const ResourceUserSet& ResourceUsersIndex::serialOwners(const SerialResource& resource) const
{
    auto it = m_serialOwners.find(resource);
    if (it == m_serialOwners.end())
        it = m_serialOwners.emplace(resource, ResourceConflicts::distinctUsers(serialUsers(resource))).first;
    return it->second;
}

const ResourceUserSet& ResourceUsersIndex::outputOwners(const DigitalOutputResource& resource) const
{
    auto it = m_outputOwners.find(resource);
    if (it == m_outputOwners.end())
        it = m_outputOwners.emplace(resource, ResourceConflicts::distinctUsers(outputUsers(resource))).first;
    return it->second;
}

QStringList ResourceUsersIndex::messages(quint32 arrayId, quint32 objectId) const
{
    using namespace ResourceConflicts;
    switch (arrayId) {
    case TriggerArray: return triggerResourceConflicts(*this, objectId);
    case ConditionArray: return conditionResourceConflicts(*this, objectId);
    case ActionArray: return actionResourceConflicts(*this, objectId);
    case ModuleArray: return ioModuleResourceConflicts(*this, objectId);
    case InstanceArray: return ioModuleInstanceResourceConflicts(*this, objectId);
    default: return {};
    }
}

namespace ResourceConflicts {

QStringList triggerResourceConflicts(const ResourceUsersIndex& index, quint32 triggerId)
{
    auto trigger = objectOf<Trigger>(TriggerArray, triggerId);
    if (!trigger)
        return {};
    switch (trigger->ioObjectType()) {
    case IoObjectTypes::IoModuleTrigger:
        return parameterConflicts(index, trigger->ioParameters());
    case IoObjectTypes::SerialInputTrigger: {
        const auto [type, number] = trigger->remoteDevice();
        return serialConflicts(index, SerialResource({type, number}));
    }
    default:
        return {};
    }
}

QStringList conditionResourceConflicts(const ResourceUsersIndex& index, quint32 conditionId)
{
    auto condition = objectOf<TriggerCondition>(ConditionArray, conditionId);
    if (!condition || condition->ioObjectType() != IoObjectTypes::IoModuleCondition)
        return {};
    return parameterConflicts(index, condition->ioParameters());
}

QStringList actionResourceConflicts(const ResourceUsersIndex& index, quint32 actionId)
{
    auto action = objectOf<TriggerAction>(ActionArray, actionId);
    if (!action)
        return {};
    const auto [type, number] = action->remoteDevice();
    switch (action->ioObjectType()) {
    case IoObjectTypes::IoModuleAction:
        return parameterConflicts(index, action->ioParameters());
    case IoObjectTypes::OutputDigitalAction:
        // An output picked by a variable is not known until the action runs.
        if (action->outputVariableSlot() != 0xFFFF || action->outputNumber() == 255)
            return {};
        return outputConflicts(index, DigitalOutputResource({type, number}, action->outputNumber()));
    case IoObjectTypes::OutputSerialAction:
        return serialConflicts(index, SerialResource({type, number}));
    default:
        return {};
    }
}

QStringList ioModuleResourceConflicts(const ResourceUsersIndex& index, quint32 moduleId)
{
    auto module = objectOf<IoModule>(ModuleArray, moduleId);
    return module ? parameterConflicts(index, module->propertyValues()) : QStringList{};
}

QStringList ioModuleInstanceResourceConflicts(const ResourceUsersIndex& index, quint32 instanceId)
{
    auto instance = objectOf<IoMInstance>(InstanceArray, instanceId);
    return instance ? parameterConflicts(index, instance->propertyValues()) : QStringList{};
}

QStringList parameterConflicts(const ResourceUsersIndex& index, const IoParameterMap& parameters)
{
    QStringList lines;
    for (const auto& [name, value] : parameters) {
        if (value.canConvert<DigitalOutputResource>())
            lines += outputConflicts(index, value.value<DigitalOutputResource>());
        else if (value.canConvert<SerialResource>())
            lines += serialConflicts(index, value.value<SerialResource>());
    }
    return lines;
}

QStringList serialConflicts(const ResourceUsersIndex& index, const SerialResource& resource)
{
    const ResourceUserSet& owners = index.serialOwners(resource);
    if (owners.size() < 2)
        return {};
    // Translated once, at first use.
    static const QString one = tr("Serial port on %1 has multiple users: ");
    static const QString every = tr("Serial ports on %1 have multiple users: ");
    const QString& text = resource.device().deviceNumber != 0 ? one : every;
    return {text.arg(deviceReferenceText(resource.device())) + joinUserNames(owners)};
}

QStringList outputConflicts(const ResourceUsersIndex& index, const DigitalOutputResource& resource)
{
    const ResourceUserSet& owners = index.outputOwners(resource);
    if (owners.size() < 2)
        return {};
    return {tr("Output %1 on %2 has multiple users: ")
                .arg(quint64(resource.output()) + 1)
                .arg(deviceReferenceText(resource.device()))
            + joinUserNames(owners)};
}

ResourceUserSet distinctUsers(const std::vector<std::pair<quint32, quint32>>& users)
{
    ResourceUserSet owners;
    for (const auto& [kind, id] : users) {
        switch (kind) {
        case TriggerArray:
            if (auto t = objectOf<Trigger>(kind, id))
                t->ioObjectType() == IoObjectTypes::IoModuleTrigger ? addInstanceOwner(owners, t->getIoMInstanceNumber())
                                                                    : addBuiltInOwner(owners);
            break;
        case ConditionArray:
            if (auto c = objectOf<TriggerCondition>(kind, id))
                c->ioObjectType() == IoObjectTypes::IoModuleCondition ? addInstanceOwner(owners, c->getIoMInstanceNumber())
                                                                      : addBuiltInOwner(owners);
            break;
        case ActionArray:
            if (auto a = objectOf<TriggerAction>(kind, id))
                a->ioObjectType() == IoObjectTypes::IoModuleAction ? addInstanceOwner(owners, a->getIoMInstanceNumber())
                                                                   : addBuiltInOwner(owners);
            break;
        case ModuleArray:
            if (objectOf<IoModule>(kind, id))
                owners.insert({ResourceUser::IoModuleOwner, Archive::ObjectTag(0, ModuleArray, id)});
            break;
        case InstanceArray:
            if (objectOf<IoMInstance>(kind, id))
                owners.insert({ResourceUser::IoModuleInstanceOwner, Archive::ObjectTag(0, InstanceArray, id)});
            break;
        default:
            break;
        }
    }
    return owners;
}

QString resourceUserName(const ResourceUser& user)
{
    switch (user.kind) {
    case ResourceUser::IoModuleOwner: {
        auto module = objectOf<IoModule>(ModuleArray, user.tag.objectId);
        return module ? module->package().name : tr("ERROR");
    }
    case ResourceUser::IoModuleInstanceOwner:
        return instanceName(user.tag.objectId);
    case ResourceUser::BuiltInOwner:
        return tr("built-in triggers, conditions and actions");
    default:
        return tr("ERROR");
    }
}

QString joinUserNames(const ResourceUserSet& users)
{
    QStringList names;
    for (const ResourceUser& user : users)
        names << resourceUserName(user);
    return names.join(QStringLiteral("; "));
}

QString deviceReferenceText(RemoteDeviceRef device)
{
    const QString model = productModelName(device.deviceType, runningEdition(), false);
    if (device.deviceNumber == 0)
        return tr("any %1").arg(model);
    return QStringLiteral("%1 %2").arg(model).arg(device.deviceNumber);
}

} // namespace ResourceConflicts
