// Controllers by number and serial, their DVI layouts, the interface configurations their
// screens show, DMX proxies, and the cached channel counts of their patches.

#include "appengine/usage_tracker/UsageInternal.h"

#include "model/fixtures/ControllerChannelUsage.h"
#include "output/Controller.h"
#include "output/EdmxPassThroughBus.h"
#include "output/ProjectReplication.h"

using namespace UsageInternal;

namespace {

constexpr qint32 DmxProxyFeature = 22;

bool isControllerId(qint32 id)
{
    return id >= 0 && id < qint32(ControllerUsage::ControllerCapacity);
}

} // namespace

void UsageTracker::recordControllerNumber(quint32 number, qint32 controllerId)
{
    ControllerUsage* r = editRecord<ControllerUsage>();
    if (!r)
        return;
    r->numberIndex.insert(quint32(controllerId), number);
    // Controller ids are reused: a count cached for an earlier controller with this id is stale.
    if (const auto it = r->channelCounts.find(controllerId); it != r->channelCounts.end())
        it->second.second = true;
}

void UsageTracker::forgetControllerNumber(qint32 controllerId)
{
    ControllerUsage* r = editRecord<ControllerUsage>();
    if (!r)
        return;
    r->numberIndex.eraseObject(quint32(controllerId));
    if (const auto it = r->channelCounts.find(controllerId); it != r->channelCounts.end())
        it->second.second = true;
}

qint32 UsageTracker::controllerWithNumber(quint32 number)
{
    const auto r = contextRecord<ControllerUsage>();
    return r ? qint32(r->numberIndex.objectOf(number)) : -1;
}

qint32 UsageTracker::controllerNumber(qint32 controllerId)
{
    const auto r = contextRecord<ControllerUsage>();
    return r ? qint32(r->numberIndex.numberOf(quint32(controllerId))) : -1;
}

void UsageTracker::recordControllerSerial(qint32 controllerId, qint32 replicationId, quint8 type,
                                          const QString& serial)
{
    if (serial.isEmpty())
        return;
    if (ControllerUsage* r = editRecord<ControllerUsage>())
        r->serials.try_emplace(NodeKey::controller(type, serial), controllerId, replicationId);
}

void UsageTracker::forgetControllerSerials(qint32 controllerId, qint32 replicationId)
{
    ControllerUsage* r = editRecord<ControllerUsage>();
    if (!r)
        return;
    std::erase_if(r->serials, [&](const auto& entry) {
        return entry.second.first == controllerId && (replicationId == -1 || entry.second.second == replicationId);
    });
}

quint64 UsageTracker::controllerWithSerial(quint8 type, const QString& serial)
{
    const auto r = contextRecord<ControllerUsage>();
    if (!r)
        return ~quint64(0);
    const auto it = r->serials.find(NodeKey::controller(type, serial));
    if (it == r->serials.end())
        return ~quint64(0);
    return quint64(quint32(it->second.first)) | (quint64(quint32(it->second.second)) << 32);
}

bool UsageTracker::isProjectController(const NodeKey& key)
{
    if (key.type().index() != 0)
        return false;
    const quint8 type = std::get<0>(key.type());
    if (type < 1 || type > 10)
        return false;
    const quint64 found = controllerWithSerial(type, key.text());
    return qint32(found & 0xFFFFFFFFu) != -1 && qint32(found >> 32) != -1;
}

void UsageTracker::setLayoutController(qint32 layoutId, qint32 controllerId)
{
    if (ControllerUsage* r = editRecord<ControllerUsage>())
        r->layoutControllers[layoutId] = controllerId;
}

void UsageTracker::forgetLayoutController(qint32 layoutId)
{
    if (ControllerUsage* r = editRecord<ControllerUsage>())
        r->layoutControllers.erase(layoutId);
}

qint32 UsageTracker::controllerOfLayout(qint32 layoutId)
{
    const auto r = contextRecord<ControllerUsage>();
    if (!r)
        return -1;
    const auto it = r->layoutControllers.find(layoutId);
    return it == r->layoutControllers.end() ? -1 : it->second;
}

bool UsageTracker::isControllerLayout(qint32 layoutId)
{
    return controllerOfLayout(layoutId) != -1;
}

qint32 UsageTracker::layoutSelectionKind(qint32 layoutId)
{
    return isControllerLayout(layoutId) ? 98 : 4;
}

void UsageTracker::setInterfaceShownByController(qint32 configurationId, qint32 controllerId, bool shown)
{
    ControllerUsage* r = editRecord<ControllerUsage>();
    if (!r)
        return;
    Usage::IdSet& set = r->interfaceScreens[configurationId];
    if (shown)
        set.insert(quint32(controllerId));
    else
        set.erase(quint32(controllerId));
}

UsageView<Usage::IdSet> UsageTracker::controllersShowingInterface(qint32 configurationId)
{
    const auto r = contextRecord<ControllerUsage>();
    return r ? viewUnder<Usage::IdSet>(r, r->interfaceScreens, configurationId) : UsageView<Usage::IdSet>();
}

bool UsageTracker::isInterfaceShownByController(qint32 configurationId, qint32 controllerId)
{
    const auto r = contextRecord<ControllerUsage>();
    if (!r)
        return false;
    const auto it = r->interfaceScreens.find(configurationId);
    return it != r->interfaceScreens.end() && it->second.contains(quint32(controllerId));
}

void UsageTracker::recordDmxProxy(qint32 proxyId, qint32 proxiedId)
{
    if (!isControllerId(proxyId) || !isControllerId(proxiedId))
        return;
    ControllerUsage* r = editRecord<ControllerUsage>();
    if (!r || r->proxyToProxied.contains(proxyId) || r->proxiedToProxy.contains(proxiedId))
        return;
    // Only pairs that are recorded count, so that forgetting each pair takes back exactly its
    // own use.
    r->proxyToProxied.emplace(proxyId, proxiedId);
    r->proxiedToProxy.emplace(proxiedId, proxyId);
    r->proxied.set(std::size_t(proxiedId));
    addGuiFeatureUse(DmxProxyFeature);
}

void UsageTracker::forgetDmxProxy(qint32 proxyId)
{
    ControllerUsage* r = editRecord<ControllerUsage>();
    if (!r)
        return;
    const auto it = r->proxyToProxied.find(proxyId);
    if (it == r->proxyToProxied.end())
        return;
    const qint32 proxied = it->second;
    r->proxied.reset(std::size_t(proxied));
    r->proxiedToProxy.erase(proxied);
    r->proxyToProxied.erase(it);
    removeGuiFeatureUse(DmxProxyFeature);
}

qint32 UsageTracker::controllerIndexLookup(qint32 proxiedId, bool inContext)
{
    const auto r = inContext ? contextRecord<ControllerUsage>() : committedRecord<ControllerUsage>();
    if (!r)
        return -1;
    const auto it = r->proxiedToProxy.find(proxiedId);
    return it == r->proxiedToProxy.end() ? -1 : it->second;
}

UsageView<Usage::Bits> UsageTracker::proxiedControllers()
{
    const auto r = committedRecord<ControllerUsage>();
    return r ? viewOf(r, r->proxied) : UsageView<Usage::Bits>();
}

qint32 UsageTracker::controllerChannelCount(qint32 controllerId)
{
    if (controllerId < 0 || !contextObject<Controller>(Controller::ArrayId, quint32(controllerId)))
        return 0;
    if (const auto r = contextRecord<ControllerUsage>()) {
        const auto it = r->channelCounts.find(controllerId);
        if (it != r->channelCounts.end() && !it->second.second)
            return it->second.first;
    }
    const qint32 count = ControllerChannelUsage(controllerId).channelsUsed();
    // Inside a command's edit the count is only answered: storing it would commit with (or be
    // rolled back with) an edit that did not make it.
    if (Archive::isEditing())
        return count;
    try {
        Archive::EditTransaction own;
        if (ControllerUsage* r = editRecord<ControllerUsage>())
            r->channelCounts[controllerId] = {count, false};
        own.commit();
    } catch (const Archive::archive_exception&) {
        // The cache stays as it was; the count is still right.
    }
    return count;
}

std::vector<qint32> UsageTracker::controllerChannelCounts(const std::vector<qint32>& controllerIds)
{
    std::vector<qint32> counts(controllerIds.size(), 0);
    std::vector<std::pair<qint32, qint32>> counted; // (controller, count) not in the cache yet
    const auto record = contextRecord<ControllerUsage>();
    for (std::size_t i = 0; i < controllerIds.size(); ++i) {
        const qint32 id = controllerIds[i];
        if (id < 0 || !contextObject<Controller>(Controller::ArrayId, quint32(id)))
            continue;
        if (record) {
            const auto it = record->channelCounts.find(id);
            if (it != record->channelCounts.end() && !it->second.second) {
                counts[i] = it->second.first;
                continue;
            }
        }
        counts[i] = ControllerChannelUsage(id).channelsUsed();
        counted.emplace_back(id, counts[i]);
    }
    if (counted.empty() || Archive::isEditing())
        return counts;
    try {
        Archive::EditTransaction own;
        if (ControllerUsage* r = editRecord<ControllerUsage>()) {
            for (const auto& [id, count] : counted)
                r->channelCounts[id] = {count, false};
        }
        own.commit();
    } catch (const Archive::archive_exception&) {
        // The cache stays as it was; the counts are still right.
    }
    return counts;
}

void UsageTracker::markControllerChannelsStale(qint32 controllerId)
{
    // Reads first, so that a controller without a cached count does not copy the record.
    const auto current = contextRecord<ControllerUsage>();
    if (!current || !current->channelCounts.contains(controllerId))
        return;
    if (ControllerUsage* r = editRecord<ControllerUsage>())
        r->channelCounts[controllerId].second = true;
}

void UsageTracker::markControllersChannelsStale(const Usage::Bits& controllers)
{
    for (auto c = controllers.find_first(); c != Usage::Bits::npos; c = controllers.find_next(c))
        markControllerChannelsStale(qint32(c));
}

void UsageTracker::fileController(const Controller& controller, quint32 position)
{
    const qint32 id = qint32(controller.objectId);
    const quint8 type = controller.getType();
    claimNumber(19, quint32(controller.getUserNumber()), true, 0xFFFFFFFFu);
    if (ControllerUsage* r = editRecord<ControllerUsage>())
        r->busNumbers.insert_or_assign(controller.objectId, FreeUserNumbers(100000));
    addControllerBusNumbers(controller);
    recordControllerNumber(quint32(controller.getUserNumber()), id);
    if (Archive::findArray(ProjectReplication::ArrayId)) {
        Archive::ObjectIterator<ProjectReplication> it(Archive::getArrayInContext(ProjectReplication::ArrayId));
        while (it.next())
            recordControllerSerial(id, qint32(it.currentId()), type, controller.getSerialNumber(it.currentId()));
    }
    auto hints = [](std::initializer_list<qint32> keys) {
        for (qint32 k : keys)
            addGuiFeatureHint(k);
    };
    switch (type) {
    case ControllerTypes::Kvd:
        hints({33, 39, 9, 10, 11, 21, 47});
        if (controller.getPatchCapacity() == 512)
            addGuiFeatureHint(53);
        if (controller.getProxyWnf() != -1)
            recordDmxProxy(id, controller.getProxyWnf());
        break;
    case ControllerTypes::KvdX:
        hints({33, 39, 10, 12, 29, 47});
        break;
    case ControllerTypes::Wnf:
        hints({33, 39});
        addGuiFeatureUse(8);
        hints({54, 47});
        if (controller.hasScreenObject())
            setInterfaceShownByController(qint32(controller.getScreenObjectId()), id, true);
        assignDaliInterface(qint32(controller.getDaliInterfaceId()), DaliInterfaceOwner{19, id, 0});
        if (controller.hasExt())
            hints({9, 10, 21});
        break;
    case ControllerTypes::Qmz:
    case ControllerTypes::QmzPlus:
        setLayoutController(controller.getDviLayoutId(), id);
        if (type == ControllerTypes::Qmz) {
            addGuiFeatureUse(25);
        } else {
            addGuiFeatureUse(26);
            addGuiFeatureHint(35);
        }
        hints({10, 12, 29});
        break;
    case ControllerTypes::Jgm:
        assignDaliInterface(qint32(controller.getDaliInterfaceId()), DaliInterfaceOwner{19, id, 0});
        break;
    default:
        break;
    }
    hints({0, 1, 2, 3});
    if (position >= 2)
        addGuiFeatureUse(48);
    const auto& buses = controller.getEdmxPassThroughBuses();
    for (auto bus = buses.find_first(); bus != buses.npos; bus = buses.find_next(bus)) {
        const auto b = contextObject<EdmxPassThroughBus>(EdmxPassThroughBus::ArrayId, quint32(bus));
        if (b && b->getSourceProtocol() != 0)
            addGuiFeatureUse(21);
    }
}
