#include "appengine/usage_tracker/EngineLookups.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "util/names/DisplayNameHooks.h"
#include "util/names/NameLookups.h"

#include "archive/ArchiveAccess.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureModel.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/presets/BuildLookups.h"
#include "programming/presets/ElementTargets.h"

namespace EngineLookups {

std::map<QString, quint32> hueComponents(FixtureModelKey key)
{
    std::map<QString, quint32> components;
    for (Archive::ObjectIterator<FixtureModel> it(Archive::getArray(FixtureModel::ArrayId)); it.next();) {
        const FixtureModel& model = *it.current();
        if (!(model.spec.key == key))
            continue;
        for (const HueTable& table : model.hueTables)
            components.emplace(table.name, table.id);
        break;
    }
    return components;
}

qint32 controllerIndexLookup(quint32 controller, bool)
{
    const Archive::ConstObjectPtr<Controller> c(Archive::getObject(Controller::ArrayId, controller));
    if (!c)
        return -1;
    const qint32 proxy = c->getProxyWnf();
    return proxy >= 0 && Archive::getObject(Controller::ArrayId, quint32(proxy)) ? proxy : -1;
}

qint32 fixtureWithRdmUid(quint64 uid)
{
    for (Archive::ObjectIterator<Fixture> it(Archive::getArray(Fixture::ArrayId)); it.next();)
        if (it.current()->hasRdmUid(uid))
            return qint32(it.currentId());
    return -1;
}

boost::dynamic_bitset<> spaceFixtures(quint32 space)
{
    boost::dynamic_bitset<> fixtures;
    for (Archive::ObjectIterator<Group> it(Archive::getArray(Group::ArrayId)); it.next();) {
        const Group& group = *it.current();
        if (!group.isSpaceGroup() || group.getSpaceNumber() != space)
            continue;
        for (const FixOrGroupKey& member : group.members()) {
            if (member.kind() != FixOrGroupKey::Fixture)
                continue;
            const quint32 f = member.number();
            if (f >= fixtures.size())
                fixtures.resize(std::size_t(f) + 1);
            fixtures.set(f);
        }
    }
    return fixtures;
}

qint32 universeOfKey(quint32 daliInterface)
{
    for (Archive::ObjectIterator<Universe> it(Archive::getArray(Universe::ArrayId)); it.next();) {
        const Patch::UniverseKey& key = it.current()->getKey();
        if (key.type == Patch::ProtocolDali && key.number == daliInterface)
            return qint32(it.currentId());
    }
    return -1;
}

void install()
{
    ElementTargets::setSpaceFixtures(&spaceFixtures);
    BuildLookups::setDaliInterfaceUniverse(&universeOfKey);
    NameLookups::setDaliInterfaceUniverse(&universeOfKey);
    NameLookups::setLayoutController([](quint32 layoutId) { return UsageTracker::controllerOfLayout(qint32(layoutId)); });
    NameLookups::setRemoteDeviceByKey(
        [](quint8 type, quint8 number) { return UsageTracker::remoteDeviceByTypeNumber({type, number}); });
    installDisplayNameHooks();
}

void uninstall()
{
    ElementTargets::setSpaceFixtures({});
    BuildLookups::setDaliInterfaceUniverse({});
    NameLookups::setDaliInterfaceUniverse({});
    NameLookups::setLayoutController({});
    NameLookups::setRemoteDeviceByKey({});
    uninstallDisplayNameHooks();
}

} // namespace EngineLookups
