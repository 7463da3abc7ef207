// Universes by controller and key, the numbers each controller has taken per protocol, the
// device universes (ZEK DMX, DALI, FOV, DVI), and the KiNET power supplies with the port index
// that the KiNET universes feed.

#include "appengine/usage_tracker/UsageInternal.h"

#include "archive/project/DmxRecordingIdentity.h"
#include "output/KinetPowerSupply.h"
#include "output/Universe.h"

using namespace UsageInternal;

namespace {

constexpr quint32 DmxRecordingArray = 55;

bool isNumberedProtocol(quint16 type)
{
    return type == Patch::ProtocolDmx || type == Patch::ProtocolTrellnet || type == Patch::ProtocolArtNet
           || type == Patch::ProtocolSacn || type == Patch::ProtocolNlight;
}

Patch::UniverseKey kinetKey(quint32 supplyId, quint16 port)
{
    return Patch::UniverseKey{Patch::ProtocolKinet, supplyId, port};
}

void enterPort(KinetPowerSupplyUsage& r, qint32 universeId, const Patch::UniverseKey& key)
{
    if (r.portUniverses.contains(key) || r.universePorts.contains(universeId))
        return;
    r.portUniverses.emplace(key, universeId);
    r.universePorts.emplace(universeId, key);
}

void removePort(KinetPowerSupplyUsage& r, qint32 universeId)
{
    const auto it = r.universePorts.find(universeId);
    if (it == r.universePorts.end())
        return;
    r.portUniverses.erase(it->second);
    r.universePorts.erase(it);
}

void enterByProtocol(UniverseUsage& r, qint32 id, qint32 controller, const Patch::UniverseKey& key, bool add)
{
    const quint16 type = key.type;
    if (isNumberedProtocol(type)) {
        const quint32 bit = key.number & 0xFFFFu;
        if (add) {
            Usage::Bits& bits = r.numbersInUse[controller][type];
            if (bits.empty())
                bits.resize(UniverseUsage::NumberBits);
            // Number 65,535 is past the set: it is never marked, so never reported used.
            if (bit < bits.size())
                bits.set(bit);
        } else if (const auto c = r.numbersInUse.find(controller); c != r.numbersInUse.end()) {
            if (const auto t = c->second.find(type); t != c->second.end() && bit < t->second.size())
                t->second.reset(bit);
        }
        return;
    }
    switch (type) {
    case Patch::ProtocolKinet:
        if (KinetPowerSupplyUsage* k = UsageTracker::editRecord<KinetPowerSupplyUsage>())
            add ? enterPort(*k, id, key) : removePort(*k, id);
        break;
    case Patch::ProtocolDvi:
        add ? void(r.dviUniverses[controller] = id) : void(r.dviUniverses.erase(controller));
        break;
    case Patch::ProtocolZekDmx:
        add ? void(r.zekDmxUniverses[key.number] = id) : void(r.zekDmxUniverses.erase(key.number));
        break;
    case Patch::ProtocolDali:
        add ? void(r.daliUniverses[key.number] = id) : void(r.daliUniverses.erase(key.number));
        break;
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi: {
        auto& map = type == Patch::ProtocolFovDmx ? r.fovDmxUniverses : r.fovSdiUniverses;
        if (add) {
            map[key.number].insert(quint32(id));
        } else if (const auto it = map.find(key.number); it != map.end()) {
            it->second.erase(quint32(id));
            if (it->second.empty())
                map.erase(it);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Universes

void UsageTracker::recordUniverse(const Universe& universe)
{
    UniverseUsage* r = editRecord<UniverseUsage>();
    if (!r)
        return;
    const qint32 id = qint32(universe.objectId);
    const qint32 controller = universe.getControllerId();
    const Patch::UniverseKey& key = universe.getKey();
    if (controller != -1)
        r->controllerUniverses[controller].insert(quint32(id));
    r->byControllerKey[{controller, key}] = id;
    enterByProtocol(*r, id, controller, key, true);
    addProtocolFeatureUse(key.type);
}

void UsageTracker::forgetUniverse(const Universe& universe)
{
    UniverseUsage* r = editRecord<UniverseUsage>();
    if (!r)
        return;
    const qint32 id = qint32(universe.objectId);
    const qint32 controller = universe.getControllerId();
    const Patch::UniverseKey& key = universe.getKey();
    if (const auto it = r->controllerUniverses.find(controller); it != r->controllerUniverses.end()) {
        it->second.erase(quint32(id));
        if (it->second.empty())
            r->controllerUniverses.erase(it);
    }
    r->byControllerKey.erase({controller, key});
    enterByProtocol(*r, id, controller, key, false);
    removeProtocolFeatureUse(key.type);
}

UsageView<Usage::IdSet> UsageTracker::universeUsers(qint32 controllerId)
{
    const auto r = contextRecord<UniverseUsage>();
    return r ? viewUnder<Usage::IdSet>(r, r->controllerUniverses, controllerId) : UsageView<Usage::IdSet>();
}

qint32 UsageTracker::findUniverse(qint32 controllerId, const Patch::UniverseKey& key)
{
    const auto r = contextRecord<UniverseUsage>();
    return r ? idOr(r->byControllerKey, {controllerId, key}) : -1;
}

bool UsageTracker::isUniverseKeyUsed(qint32 controllerId, const Patch::UniverseKey& key)
{
    const auto r = contextRecord<UniverseUsage>();
    if (!r)
        return false;
    if (isNumberedProtocol(key.type)) {
        const auto c = r->numbersInUse.find(controllerId);
        if (c == r->numbersInUse.end())
            return false;
        const auto t = c->second.find(key.type);
        const quint32 bit = key.number & 0xFFFFu;
        return t != c->second.end() && bit < t->second.size() && t->second.test(bit);
    }
    switch (key.type) {
    case Patch::ProtocolDvi: return r->dviUniverses.contains(controllerId);
    case Patch::ProtocolZekDmx: return r->zekDmxUniverses.contains(key.number);
    case Patch::ProtocolDali: return r->daliUniverses.contains(key.number);
    default: return false;
    }
}

qint32 UsageTracker::universeOfKey(quint32 number)
{
    const auto r = contextRecord<UniverseUsage>();
    return r ? idOr(r->daliUniverses, number) : -1;
}

qint32 UsageTracker::zekDmxUniverse(quint32 deviceId)
{
    const auto r = contextRecord<UniverseUsage>();
    return r ? idOr(r->zekDmxUniverses, deviceId) : -1;
}

UsageView<Usage::IdSet> UsageTracker::fovUniverses(quint32 deviceId, bool sdi)
{
    const auto r = contextRecord<UniverseUsage>();
    if (!r)
        return {};
    return viewUnder<Usage::IdSet>(r, sdi ? r->fovSdiUniverses : r->fovDmxUniverses, deviceId);
}

qint32 UsageTracker::dviUniverse(qint32 controllerId)
{
    const auto r = contextRecord<UniverseUsage>();
    return r ? idOr(r->dviUniverses, controllerId) : -1;
}

qint32 UsageTracker::firstFreeRecordingOutputUniverse(qint32 recordingId, qint32 controllerId, quint16 protocolType)
{
    if (recordingId < 0)
        return -1;
    const auto object = contextObject<Archive::ObjectBase>(DmxRecordingArray, quint32(recordingId));
    const auto* recording = dynamic_cast<const ProjectModel::DmxRecordingIdentity*>(object.get());
    if (!recording)
        return -1;
    const Usage::Bits taken = recording->outputUniverses();
    const auto r = contextRecord<UniverseUsage>();
    if (!r)
        return -1;
    for (const auto& [key, id] : r->byControllerKey) {
        if (controllerId != -1 && key.first != controllerId)
            continue;
        if (protocolType != 0 && key.second.type != protocolType)
            continue;
        if (id < 0 || quint32(id) >= taken.size() || !taken.test(quint32(id)))
            return id;
    }
    return -1;
}

bool UsageTracker::hasFovDmxUniverses()
{
    const auto r = committedRecord<UniverseUsage>();
    return r && !r->fovDmxUniverses.empty();
}

bool UsageTracker::hasFovSdiUniverses()
{
    const auto r = committedRecord<UniverseUsage>();
    return r && !r->fovSdiUniverses.empty();
}

// ---------------------------------------------------------------------------------------------
// KiNET power supplies

void UsageTracker::setPowerSupplyNumber(quint32 number, qint32 supplyId, bool add)
{
    KinetPowerSupplyUsage* r = editRecord<KinetPowerSupplyUsage>();
    if (!r)
        return;
    add ? void(r->byNumber.try_emplace(number, supplyId)) : void(r->byNumber.erase(number));
}

qint32 UsageTracker::powerSupplyWithNumber(quint32 number)
{
    const auto r = contextRecord<KinetPowerSupplyUsage>();
    return r ? idOr(r->byNumber, number) : -1;
}

void UsageTracker::setPowerSupplyAddress(quint32 address, qint32 supplyId, bool add)
{
    if (address == 0)
        return;
    KinetPowerSupplyUsage* r = editRecord<KinetPowerSupplyUsage>();
    if (!r)
        return;
    add ? void(r->byAddress.try_emplace(address, supplyId)) : void(r->byAddress.erase(address));
}

qint32 UsageTracker::findPowerSupply(quint32 address)
{
    if (address == 0)
        return -1;
    const auto r = contextRecord<KinetPowerSupplyUsage>();
    return r ? idOr(r->byAddress, address) : -1;
}

bool UsageTracker::isPowerSupplyAddressUsed(quint32 address)
{
    return findPowerSupply(address) != -1;
}

qint32 UsageTracker::universeOfPowerSupplyPort(quint32 supplyId, quint16 port)
{
    const auto r = contextRecord<KinetPowerSupplyUsage>();
    return r ? idOr(r->portUniverses, kinetKey(supplyId, port)) : -1;
}

Usage::Bits UsageTracker::universesOfPowerSupplies(const Usage::Bits& supplies)
{
    Usage::Bits result(Universe::Capacity);
    const auto r = contextRecord<KinetPowerSupplyUsage>();
    if (!r)
        return result;
    for (auto s = supplies.find_first(); s != supplies.npos; s = supplies.find_next(s)) {
        const auto supply = contextObject<KinetPowerSupply>(KinetPowerSupply::ArrayId, quint32(s));
        if (!supply)
            continue;
        for (quint32 port = 0; port < supply->getPortCount() && port <= 0xFFFFu; ++port) {
            const auto it = r->portUniverses.find(kinetKey(quint32(s), quint16(port)));
            if (it != r->portUniverses.end() && quint32(it->second) < result.size())
                result.set(quint32(it->second));
        }
    }
    return result;
}
