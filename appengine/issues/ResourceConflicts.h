#pragma once
// Serial ports and digital outputs that more than one owner drives. The index records who uses
// which resource (triggers, conditions, actions, IO modules and IO module instances); the checks
// turn the users of the resources one object names into owners and report each resource with two
// or more. All built-in triggers, conditions and actions together count as one owner.

#include "archive/ObjectBase.h"
#include "archive/project/IoResourceUsers.h"

#include <QtCore/QStringList>

#include <map>
#include <set>
#include <utility>
#include <vector>

// One distinct owner of a resource.
struct ResourceUser {
    enum Kind : quint32 { IoModuleOwner = 0, IoModuleInstanceOwner = 1, BuiltInOwner = 2 };
    quint32 kind = BuiltInOwner;
    Archive::ObjectTag tag; // (0, 40, module) or (0, 41, instance); all ones for the built-in owner

    // Owners compare on the tag only: modules, then instances, then the built-in owner.
    friend bool operator<(const ResourceUser& a, const ResourceUser& b) { return a.tag < b.tag; }
};
using ResourceUserSet = std::set<ResourceUser>;

class ResourceUsersIndex {
public:
    // Arrays whose objects the index answers for: triggers, conditions, actions, IO modules and
    // IO module instances.
    static bool coversArray(quint32 arrayId);

    void clear();
    // Reads the current project's users of serial ports and digital outputs again.
    void rebuild();
    int rebuildCount() const { return m_rebuilds; }

    // The users of one resource as (array id, object id), in tag order.
    std::vector<std::pair<quint32, quint32>> serialUsers(const SerialResource& resource) const;
    std::vector<std::pair<quint32, quint32>> outputUsers(const DigitalOutputResource& resource) const;

    // The project cannot change during a check pass, so the owners of a resource are worked out
    // once per pass; the tracker calls this as each pass starts.
    void startPass() { m_serialOwners.clear(); m_outputOwners.clear(); }
    const ResourceUserSet& serialOwners(const SerialResource& resource) const;
    const ResourceUserSet& outputOwners(const DigitalOutputResource& resource) const;

    // The conflict lines of the object, by its array (the tracker's resourceConflictMessages);
    // empty for other arrays and for objects that do not exist.
    QStringList messages(quint32 arrayId, quint32 objectId) const;

private:
    mutable DigitalOutputResourceUsers m_outputs;
    mutable SerialResourceUsers m_serials;
    mutable std::map<SerialResource, ResourceUserSet> m_serialOwners;
    mutable std::map<DigitalOutputResource, ResourceUserSet> m_outputOwners;
    int m_rebuilds = 0;
};

namespace ResourceConflicts {

QStringList triggerResourceConflicts(const ResourceUsersIndex& index, quint32 triggerId);
QStringList conditionResourceConflicts(const ResourceUsersIndex& index, quint32 conditionId);
QStringList actionResourceConflicts(const ResourceUsersIndex& index, quint32 actionId);
QStringList ioModuleResourceConflicts(const ResourceUsersIndex& index, quint32 moduleId);
QStringList ioModuleInstanceResourceConflicts(const ResourceUsersIndex& index, quint32 instanceId);

// Digital outputs first, then serial ports, in key order of the map.
QStringList parameterConflicts(const ResourceUsersIndex& index, const IoParameterMap& parameters);
QStringList serialConflicts(const ResourceUsersIndex& index, const SerialResource& resource);
QStringList outputConflicts(const ResourceUsersIndex& index, const DigitalOutputResource& resource);

// Users that no longer exist, and IO-module users without an instance, add no owner.
ResourceUserSet distinctUsers(const std::vector<std::pair<quint32, quint32>>& users);
QString resourceUserName(const ResourceUser& user);
QString joinUserNames(const ResourceUserSet& users);
// "<model> <number>" of a device, or "any <model>" for number 0.
QString deviceReferenceText(RemoteDeviceRef device);

} // namespace ResourceConflicts
