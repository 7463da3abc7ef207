#include "archive/project/IoResourceUsers.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/ModelInterfaces.h"

namespace {

const int kDigitalOutputType = qRegisterMetaType<DigitalOutputResource>("DigitalOutputResource");
const int kSerialType = qRegisterMetaType<SerialResource>("SerialResource");
const int kDeviceResourceType = qRegisterMetaType<DeviceResource>("DeviceResource");
const int kDigitalInputType = qRegisterMetaType<DigitalInputResource>("DigitalInputResource");
const int kAnalogInputType = qRegisterMetaType<AnalogInputResource>("AnalogInputResource");

// Visits the IO-relevant objects of the current database in the order of the indexes.
template <class Visit>
void scanCurrentDatabase(Visit visit)
{
    for (quint32 array : {ProjectArrays::Trigger, ProjectArrays::Condition, ProjectArrays::Action,
                          ProjectArrays::IoModule, ProjectArrays::IoModuleInstance}) {
        if (!Archive::findArray(array, 0))
            continue;
        Archive::ArrayPtr objects = Archive::getArray(array, 0);
        while (objects.next()) {
            if (const auto* holder = dynamic_cast<const ProjectModel::IoParameterHolder*>(objects.current().get()))
                visit(array, Archive::ObjectTag(0, array, objects.currentId()), *holder);
        }
    }
}

bool contributesParameters(quint32 array, quint32 type)
{
    switch (array) {
    case ProjectArrays::Trigger: return type == IoObjectTypes::IoModuleTrigger;
    case ProjectArrays::Condition: return type == IoObjectTypes::IoModuleCondition;
    case ProjectArrays::Action: return type == IoObjectTypes::IoModuleAction;
    default: return true; // modules and instances
    }
}

} // namespace

void DigitalOutputResourceUsers::rebuild()
{
    m_users.clear();
    scanCurrentDatabase([&](quint32 array, const Archive::ObjectTag& user, const ProjectModel::IoParameterHolder& o) {
        const quint32 type = o.ioObjectType();
        if (contributesParameters(array, type))
            addParameterUsers(user, o.ioParameters());
        if (array == ProjectArrays::Action && type == IoObjectTypes::OutputDigitalAction
            && o.outputVariableSlot() == 0xFFFF && o.outputNumber() != 255) {
            const auto [deviceType, number] = o.remoteDevice();
            addUser(user, {deviceType, number}, o.outputNumber());
        }
    });
}

ObjectTagSet DigitalOutputResourceUsers::usersOf(const DigitalOutputResource& resource)
{
    return m_users[{resource.device().deviceType, resource.device().deviceNumber, quint8(resource.output() & 0xFF)}];
}

void DigitalOutputResourceUsers::addUser(const Archive::ObjectTag& user, RemoteDeviceRef device, quint32 output)
{
    const quint8 number = quint8(output & 0xFF);
    if (number == 255)
        return;
    m_users[{device.deviceType, device.deviceNumber, number}].insert(user);
}

void DigitalOutputResourceUsers::addParameterUsers(const Archive::ObjectTag& user, const IoParameterMap& parameters)
{
    for (const auto& [name, value] : parameters)
        if (value.canConvert<DigitalOutputResource>()) {
            const DigitalOutputResource resource = value.value<DigitalOutputResource>();
            addUser(user, resource.device(), resource.output());
        }
}

std::map<std::tuple<quint8, quint8, quint8>, ObjectTagSet> DigitalOutputResourceUsers::sharedResources() const
{
    std::map<std::tuple<quint8, quint8, quint8>, ObjectTagSet> shared;
    for (const auto& [key, users] : m_users)
        if (users.size() >= 2)
            shared.emplace(key, users);
    return shared;
}

void SerialResourceUsers::rebuild()
{
    m_byDevice.clear();
    m_byType.clear();
    scanCurrentDatabase([&](quint32 array, const Archive::ObjectTag& user, const ProjectModel::IoParameterHolder& o) {
        const quint32 type = o.ioObjectType();
        if (contributesParameters(array, type))
            addParameterUsers(user, o.ioParameters());
        if ((array == ProjectArrays::Trigger && type == IoObjectTypes::SerialInputTrigger)
            || (array == ProjectArrays::Action && type == IoObjectTypes::OutputSerialAction)) {
            const auto [deviceType, number] = o.remoteDevice();
            addUser(user, SerialResource({deviceType, number}));
        }
    });
}

ObjectTagSet SerialResourceUsers::usersOf(const SerialResource& resource)
{
    const RemoteDeviceRef device = resource.device();
    if (device.deviceNumber == 0)
        return m_byType[device.deviceType];
    ObjectTagSet users = m_byDevice[device];
    const ObjectTagSet& anyOfType = m_byDevice[{device.deviceType, 0}];
    users.insert(anyOfType.begin(), anyOfType.end());
    return users;
}

void SerialResourceUsers::addUser(const Archive::ObjectTag& user, const SerialResource& resource)
{
    m_byDevice[resource.device()].insert(user);
    m_byType[resource.device().deviceType].insert(user);
}

void SerialResourceUsers::addParameterUsers(const Archive::ObjectTag& user, const IoParameterMap& parameters)
{
    for (const auto& [name, value] : parameters)
        if (value.canConvert<SerialResource>())
            addUser(user, value.value<SerialResource>());
}
