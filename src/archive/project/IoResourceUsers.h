#pragma once
// Which objects of the current project use each digital output and each serial port of the
// remote devices: triggers, conditions and actions of the IO-module kind, "Output Digital" and
// "Output Serial" actions, "Serial Input" triggers, IO modules and IO module instances. Derived
// indexes, rebuilt on demand and never saved.

#include "archive/ObjectBase.h"
#include "archive/project/IoResources.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <set>
#include <tuple>

using ObjectTagSet = std::set<Archive::ObjectTag>;
using IoParameterMap = std::map<QString, QVariant>;

// Trigger, condition and action types the indexes look at.
namespace IoObjectTypes {
inline constexpr quint32 SerialInputTrigger = 11;
inline constexpr quint32 IoModuleTrigger = 33;
inline constexpr quint32 IoModuleCondition = 16;
inline constexpr quint32 OutputSerialAction = 20;
inline constexpr quint32 OutputDigitalAction = 23;
inline constexpr quint32 IoModuleAction = 46;
} // namespace IoObjectTypes

class DigitalOutputResourceUsers {
public:
    void rebuild();
    ObjectTagSet usersOf(const DigitalOutputResource& resource);
    void addUser(const Archive::ObjectTag& user, RemoteDeviceRef device, quint32 output);
    void addParameterUsers(const Archive::ObjectTag& user, const IoParameterMap& parameters);
    // Resources with two or more users.
    std::map<std::tuple<quint8, quint8, quint8>, ObjectTagSet> sharedResources() const;

private:
    std::map<std::tuple<quint8, quint8, quint8>, ObjectTagSet> m_users;
};

class SerialResourceUsers {
public:
    void rebuild();
    // A particular device: its own users and those of "any device of the type"; any device of
    // the type: every user of a device of that type.
    ObjectTagSet usersOf(const SerialResource& resource);
    void addUser(const Archive::ObjectTag& user, const SerialResource& resource);
    void addParameterUsers(const Archive::ObjectTag& user, const IoParameterMap& parameters);

private:
    std::map<RemoteDeviceRef, ObjectTagSet> m_byDevice;
    std::map<quint8, ObjectTagSet> m_byType;
};
