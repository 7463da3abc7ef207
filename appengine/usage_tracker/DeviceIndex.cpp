// Remote devices and devices of other makers: by type and number, by serial and by controller,
// the triggers that name a remote device, the touch devices of each interface configuration,
// the universes a remote device feeds and the PixLite port universes a controller lacks.

#include "appengine/usage_tracker/UsageInternal.h"

#include "interface/InterfaceConfiguration.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "third_party_devices/ThirdPartyDevice.h"

using namespace UsageInternal;

namespace {

constexpr quint32 RemoteDeviceArray = 20;
constexpr quint32 NoId = 0xFFFFFFFFu;

// Features counted for remote devices.
constexpr qint32 ZekFeature = 17;
constexpr qint32 DaliFeature = 5;
constexpr qint32 FovFeature = 36;
constexpr qint32 TouchFeature = 8;
constexpr qint32 PixLiteFeature = 51;

bool isIoUnit(quint8 t) { return t == 'e' || t == 'f' || t == 'g' || t == 'w'; }
bool isButtonPanel(quint8 t) { return t == 'h' || t == 'k'; }
bool isDaliUnit(quint8 t) { return t == 'j' || t == 's'; }
bool isFovNode(quint8 t) { return t == 'm' || t == 'n' || t == 'r'; }
bool isTouchStation(quint8 t) { return t == 't' || t == 'u' || t == 'v'; }
bool hasTouchScreen(quint8 t) { return t == 'o' || t == 'p' || t == 'q' || isTouchStation(t); }
int daliPortCount(quint8 t) { return t == 'j' ? 1 : t == 's' ? 4 : 0; }

qint32 signedId(quint32 id) { return id == NoId ? -1 : qint32(id); }

template <class Map>
void eraseSerials(Map& serials, qint32 deviceId, qint32 replication)
{
    for (auto it = serials.begin(); it != serials.end();) {
        if (it->second.first == deviceId && (replication == -1 || it->second.second == replication))
            it = serials.erase(it);
        else
            ++it;
    }
}

template <class R>
void changeControllerSet(R& r, qint32 deviceId, qint32 controllerId, bool add)
{
    if (controllerId == -1)
        return;
    if (add)
        r.controllerDevices[controllerId].insert(quint32(deviceId));
    else if (const auto it = r.controllerDevices.find(controllerId); it != r.controllerDevices.end())
        it->second.erase(quint32(deviceId));
}

// The hints and uses a remote device counts by its type; DALI ports are assigned apart.
void countRemoteDeviceFeatures(quint8 type, bool add)
{
    const auto hint = [add](qint32 key) {
        add ? UsageTracker::addGuiFeatureHint(key) : UsageTracker::removeGuiFeatureHint(key);
    };
    const auto use = [add](qint32 feature) {
        add ? UsageTracker::addGuiFeatureUse(feature) : UsageTracker::removeGuiFeatureUse(feature);
    };
    if (isIoUnit(type)) {
        hint(4);
        hint(9);
        hint(10);
    } else if (isButtonPanel(type)) {
        hint(16);
    } else if (type == 'i') {
        hint(11);
        hint(12);
        hint(13);
    } else if (isDaliUnit(type)) {
        use(DaliFeature);
    } else if (isFovNode(type)) {
        use(FovFeature);
    } else if (isTouchStation(type)) {
        use(TouchFeature);
    }
}

void unionInto(Usage::Bits& result, qint32 universeId)
{
    if (universeId >= 0 && quint32(universeId) < result.size())
        result.set(quint32(universeId));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Remote devices

void UsageTracker::recordRemoteDevice(const RemoteDevice& device)
{
    const qint32 id = qint32(device.objectId);
    const quint8 type = device.getType();
    addGuiFeatureHint(ZekFeature);
    setRemoteDeviceNumber({type, device.getNumber()}, id);
    addRemoteDeviceToController(id, signedId(device.getControllerId()));
    for (const auto& [replication, serial] : device.serialNumbers())
        recordRemoteDeviceSerial(id, replication, type, serial);
    countRemoteDeviceFeatures(type, true);
    if (isDaliUnit(type)) {
        for (int port = 0; port < daliPortCount(type); ++port) {
            const quint32 interfaceId = device.getDaliInterfaceId(port);
            if (interfaceId != NoId)
                assignDaliInterface(qint32(interfaceId), DaliInterfaceOwner{qint32(RemoteDeviceArray), id, port});
        }
    } else if (isTouchStation(type) && device.getInterfaceConfigurationId() != NoId) {
        useInterfaceConfiguration(qint32(device.getInterfaceConfigurationId()), id, true);
    }
}

void UsageTracker::forgetRemoteDevice(const RemoteDevice& device)
{
    const qint32 id = qint32(device.objectId);
    const quint8 type = device.getType();
    removeGuiFeatureHint(ZekFeature);
    setRemoteDeviceNumber({type, device.getNumber()}, -1);
    removeRemoteDeviceFromController(id, signedId(device.getControllerId()));
    forgetRemoteDeviceSerials(id, -1);
    if (isDaliUnit(type))
        for (int port = 0; port < daliPortCount(type); ++port)
            if (const quint32 interfaceId = device.getDaliInterfaceId(port); interfaceId != NoId)
                unassignDaliInterface(qint32(interfaceId));
    countRemoteDeviceFeatures(type, false);
    if (isTouchStation(type)) {
        RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>();
        if (!r)
            return;
        for (auto it = r->configurationDevices.begin(); it != r->configurationDevices.end();) {
            it->second.erase(quint32(id));
            it = it->second.empty() ? r->configurationDevices.erase(it) : std::next(it);
        }
    }
}

void UsageTracker::setRemoteDeviceNumber(std::pair<quint8, quint8> typeNumber, qint32 deviceId)
{
    RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>();
    if (!r)
        return;
    deviceId == -1 ? void(r->byTypeNumber.erase(typeNumber)) : void(r->byTypeNumber[typeNumber] = deviceId);
}

void UsageTracker::addRemoteDeviceToController(qint32 deviceId, qint32 controllerId)
{
    if (RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>())
        changeControllerSet(*r, deviceId, controllerId, true);
}

void UsageTracker::removeRemoteDeviceFromController(qint32 deviceId, qint32 controllerId)
{
    if (RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>())
        changeControllerSet(*r, deviceId, controllerId, false);
}

void UsageTracker::recordRemoteDeviceSerial(qint32 deviceId, qint32 replicationId, quint8 type, const QString& serial)
{
    if (serial.isEmpty())
        return;
    if (RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>())
        r->serials.try_emplace(NodeKey::controller(type, serial), deviceId, replicationId);
}

void UsageTracker::forgetRemoteDeviceSerials(qint32 deviceId, qint32 replicationId)
{
    if (RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>())
        eraseSerials(r->serials, deviceId, replicationId);
}

void UsageTracker::useInterfaceConfiguration(qint32 configurationId, qint32 deviceId, bool add)
{
    RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>();
    if (!r)
        return;
    if (add)
        r->configurationDevices[configurationId].insert(quint32(deviceId));
    else if (const auto it = r->configurationDevices.find(configurationId); it != r->configurationDevices.end())
        it->second.erase(quint32(deviceId));
}

void UsageTracker::addRemoteDeviceReference(std::pair<quint8, quint8> typeNumber, qint32 arrayId, qint32 objectId)
{
    if (RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>())
        r->references[{typeNumber.first, typeNumber.second, arrayId}].insert(quint32(objectId));
}

void UsageTracker::removeRemoteDeviceReference(std::pair<quint8, quint8> typeNumber, qint32 arrayId, qint32 objectId)
{
    RemoteDeviceUsage* r = editRecord<RemoteDeviceUsage>();
    if (!r)
        return;
    const auto it = r->references.find({typeNumber.first, typeNumber.second, arrayId});
    if (it == r->references.end())
        return;
    it->second.erase(quint32(objectId));
    if (it->second.empty())
        r->references.erase(it);
}

qint32 UsageTracker::remoteDeviceWithSerial(quint8 type, const QString& serial)
{
    const auto r = committedRecord<RemoteDeviceUsage>();
    if (!r)
        return -1;
    const auto it = r->serials.find(NodeKey::controller(type, serial));
    return it == r->serials.end() ? -1 : it->second.first;
}

qint32 UsageTracker::remoteDeviceByTypeNumber(std::pair<quint8, quint8> typeNumber)
{
    const auto r = contextRecord<RemoteDeviceUsage>();
    return r ? idOr(r->byTypeNumber, typeNumber) : -1;
}

bool UsageTracker::isRemoteDeviceNumberUsed(std::pair<quint8, quint8> typeNumber)
{
    const auto r = committedRecord<RemoteDeviceUsage>();
    return r && r->byTypeNumber.contains(typeNumber);
}

UsageView<Usage::IdSet> UsageTracker::remoteDeviceUsers(qint32 controllerId)
{
    const auto r = committedRecord<RemoteDeviceUsage>();
    return r ? viewUnder<Usage::IdSet>(r, r->controllerDevices, controllerId) : UsageView<Usage::IdSet>();
}

qint32 UsageTracker::remoteDeviceCountOfController(qint32 controllerId)
{
    return qint32(remoteDeviceUsers(controllerId).size());
}

UsageView<Usage::IdSet> UsageTracker::remoteDeviceReferrers(std::pair<quint8, quint8> typeNumber, qint32 arrayId)
{
    const auto r = committedRecord<RemoteDeviceUsage>();
    if (!r)
        return {};
    return viewUnder<Usage::IdSet>(r, r->references, RemoteDeviceUsage::ReferenceKey{typeNumber.first, typeNumber.second, arrayId});
}

UsageView<Usage::IdSet> UsageTracker::touchDevicesOfConfiguration(qint32 configurationId)
{
    const auto r = contextRecord<RemoteDeviceUsage>();
    return r ? viewUnder<Usage::IdSet>(r, r->configurationDevices, configurationId) : UsageView<Usage::IdSet>();
}

bool UsageTracker::touchDeviceUsesConfiguration(qint32 configurationId, qint32 deviceId)
{
    return touchDevicesOfConfiguration(configurationId)->contains(quint32(deviceId));
}

Usage::IdSet UsageTracker::controllerInterfaceConfigurations(qint32 controllerId)
{
    Usage::IdSet result;
    for (const quint32 deviceId : remoteDeviceUsers(controllerId)) {
        const auto device = contextObject<RemoteDevice>(RemoteDeviceArray, deviceId);
        if (device && hasTouchScreen(device->getType()) && device->getInterfaceConfigurationId() != NoId)
            result.insert(device->getInterfaceConfigurationId());
    }
    if (controllerId >= 0) {
        const auto controller = contextObject<Controller>(Controller::ArrayId, quint32(controllerId));
        if (controller && controller->getScreenObjectId() != NoId)
            result.insert(controller->getScreenObjectId());
    }
    return result;
}

Usage::IdSet UsageTracker::controllerInterfaceFonts(qint32 controllerId)
{
    Usage::IdSet result;
    for (const quint32 configurationId : controllerInterfaceConfigurations(controllerId)) {
        const auto configuration = contextObject<InterfaceConfiguration>(InterfaceConfigurationArrayId, configurationId);
        if (!configuration)
            continue;
        for (quint8 slot = 0; slot < 4; ++slot) {
            const quint32 font = configuration->getFontId(Interface::FontSlot(slot));
            if (font != NoId)
                result.insert(font);
        }
    }
    return result;
}

namespace {

// The universes a remote device feeds, from the universe index as the calling thread sees it.
void addUniversesOf(const RemoteDevice& device, Usage::Bits& result)
{
    const quint8 type = device.getType();
    const quint32 id = device.objectId;
    if (isIoUnit(type)) {
        unionInto(result, UsageTracker::zekDmxUniverse(id));
    } else if (isFovNode(type)) {
        for (const quint32 u : UsageTracker::fovUniverses(id, device.getOutputProtocol() != 0))
            unionInto(result, qint32(u));
    } else if (isDaliUnit(type)) {
        for (int port = 0; port < daliPortCount(type); ++port)
            if (const quint32 interfaceId = device.getDaliInterfaceId(port); interfaceId != NoId)
                unionInto(result, UsageTracker::universeOfKey(interfaceId));
    }
}

} // namespace

Usage::Bits UsageTracker::universesOfRemoteDevice(qint32 deviceId)
{
    Usage::Bits result(Universe::Capacity);
    if (deviceId < 0)
        return result;
    if (const auto device = contextObject<RemoteDevice>(RemoteDeviceArray, quint32(deviceId)))
        addUniversesOf(*device, result);
    return result;
}

Usage::Bits UsageTracker::universesOfRemoteDevices(const Usage::Bits& devices)
{
    Usage::Bits result(Universe::Capacity);
    for (auto d = devices.find_first(); d != devices.npos; d = devices.find_next(d))
        if (const auto device = contextObject<RemoteDevice>(RemoteDeviceArray, quint32(d)))
            addUniversesOf(*device, result);
    return result;
}

Usage::Bits UsageTracker::universesOfRemoteDevices(const Usage::IdSet& devices)
{
    Usage::Bits result(Universe::Capacity);
    for (const quint32 d : devices)
        if (const auto device = contextObject<RemoteDevice>(RemoteDeviceArray, d))
            addUniversesOf(*device, result);
    return result;
}

bool UsageTracker::remoteDeviceHasUniverse(qint32 deviceId)
{
    return universesOfRemoteDevice(deviceId).any();
}

bool UsageTracker::remoteDeviceUniverseOnController(qint32 deviceId, qint32 controllerId)
{
    if (deviceId < 0)
        return false;
    const auto device = contextObject<RemoteDevice>(RemoteDeviceArray, quint32(deviceId));
    if (!device)
        return false;
    const auto onController = [controllerId](qint32 universeId) {
        if (universeId < 0)
            return false;
        const auto u = contextObject<Universe>(Universe::ArrayId, quint32(universeId));
        return u && u->getControllerId() == controllerId;
    };
    const quint8 type = device->getType();
    if (isIoUnit(type))
        return onController(zekDmxUniverse(device->objectId));
    if (isFovNode(type)) {
        for (const quint32 u : fovUniverses(device->objectId, device->getOutputProtocol() != 0))
            if (onController(qint32(u)))
                return true;
        return false;
    }
    if (isDaliUnit(type)) {
        for (int port = 0; port < daliPortCount(type); ++port) {
            const quint32 interfaceId = device->getDaliInterfaceId(port);
            if (interfaceId == NoId)
                continue;
            const qint32 universe = universeOfKey(interfaceId);
            if (universe >= 0)
                return onController(universe); // the first port with a universe decides
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Devices of other makers

void UsageTracker::recordThirdPartyDevice(const ThirdPartyDevice& device)
{
    const qint32 id = qint32(device.objectId);
    setThirdPartyDeviceNumber({device.type, device.deviceNumber}, id);
    addThirdPartyDeviceToController(id, device.controllerId);
    for (const auto& [replication, serial] : device.serialNumbers)
        recordThirdPartyDeviceSerial(id, replication, device.type, serial);
    if (device.isPixLite())
        addGuiFeatureHint(PixLiteFeature);
}

void UsageTracker::forgetThirdPartyDevice(const ThirdPartyDevice& device)
{
    const qint32 id = qint32(device.objectId);
    setThirdPartyDeviceNumber({device.type, device.deviceNumber}, -1);
    removeThirdPartyDeviceFromController(id, device.controllerId);
    forgetThirdPartyDeviceSerials(id, -1);
    if (device.isPixLite())
        removeGuiFeatureHint(PixLiteFeature);
}

void UsageTracker::setThirdPartyDeviceNumber(std::pair<quint16, quint8> typeNumber, qint32 deviceId)
{
    ThirdPartyDeviceUsage* r = editRecord<ThirdPartyDeviceUsage>();
    if (!r)
        return;
    deviceId == -1 ? void(r->byTypeNumber.erase(typeNumber)) : void(r->byTypeNumber[typeNumber] = deviceId);
}

void UsageTracker::addThirdPartyDeviceToController(qint32 deviceId, qint32 controllerId)
{
    if (ThirdPartyDeviceUsage* r = editRecord<ThirdPartyDeviceUsage>())
        changeControllerSet(*r, deviceId, controllerId, true);
}

void UsageTracker::removeThirdPartyDeviceFromController(qint32 deviceId, qint32 controllerId)
{
    if (ThirdPartyDeviceUsage* r = editRecord<ThirdPartyDeviceUsage>())
        changeControllerSet(*r, deviceId, controllerId, false);
}

void UsageTracker::recordThirdPartyDeviceSerial(qint32 deviceId, qint32 replicationId, quint16 type, const QString& serial)
{
    if (serial.isEmpty())
        return;
    if (ThirdPartyDeviceUsage* r = editRecord<ThirdPartyDeviceUsage>())
        r->serials.try_emplace(NodeKey::device(type, serial), deviceId, replicationId);
}

void UsageTracker::forgetThirdPartyDeviceSerials(qint32 deviceId, qint32 replicationId)
{
    if (ThirdPartyDeviceUsage* r = editRecord<ThirdPartyDeviceUsage>())
        eraseSerials(r->serials, deviceId, replicationId);
}

qint32 UsageTracker::thirdPartyDeviceWithSerial(quint16 type, const QString& serial)
{
    const auto r = committedRecord<ThirdPartyDeviceUsage>();
    if (!r)
        return -1;
    const auto it = r->serials.find(NodeKey::device(type, serial));
    return it == r->serials.end() ? -1 : it->second.first;
}

UsageView<Usage::IdSet> UsageTracker::thirdPartyDevicesOfController(qint32 controllerId)
{
    const auto r = committedRecord<ThirdPartyDeviceUsage>();
    return r ? viewUnder<Usage::IdSet>(r, r->controllerDevices, controllerId) : UsageView<Usage::IdSet>();
}

bool UsageTracker::isThirdPartyDeviceNumberUsed(std::pair<quint16, quint8> typeNumber)
{
    const auto r = committedRecord<ThirdPartyDeviceUsage>();
    return r && r->byTypeNumber.contains(typeNumber);
}

std::vector<std::pair<quint16, std::set<quint16>>> UsageTracker::unavailablePortUniverses(qint32 deviceId)
{
    std::vector<std::pair<quint16, std::set<quint16>>> ports;
    if (deviceId < 0)
        return ports;
    const auto device = contextObject<ThirdPartyDevice>(ThirdPartyDevice::ArrayId, quint32(deviceId));
    const Advatek::PixLiteConfig* config = device ? device->pixLiteConfig() : nullptr;
    if (!config)
        return ports;
    const quint32 count = config->portCount();
    const quint16 protocol = config->outputProtocol == 0   ? quint16(Patch::ProtocolSacn)
                             : config->outputProtocol == 1 ? quint16(Patch::ProtocolArtNet)
                                                           : quint16(0);
    // One bit set per port over the 16-bit universe numbers: at most 64 ports of 8 KiB each,
    // whatever spans the configuration gives.
    std::vector<Usage::Bits> numbers(count);
    for (quint32 port = 0; port < count; ++port) {
        if (protocol == 0)
            continue;
        const auto [first, last] = config->portSpan(port);
        if (last < first)
            continue;
        numbers[port].resize(65536);
        for (quint32 n = first; n <= last; ++n)
            numbers[port].set(n);
    }
    if (protocol != 0) {
        for (const quint32 universeId : universeUsers(device->controllerId)) {
            const auto universe = contextObject<Universe>(Universe::ArrayId, universeId);
            if (!universe || universe->getKey().type != protocol)
                continue;
            const quint32 n = universe->getKey().number & 0xFFFFu;
            for (Usage::Bits& bits : numbers)
                if (!bits.empty())
                    bits.reset(n);
        }
    }
    ports.reserve(count);
    for (quint32 port = 0; port < count; ++port) {
        std::set<quint16> set;
        const Usage::Bits& bits = numbers[port];
        for (auto n = bits.find_first(); n != bits.npos; n = bits.find_next(n))
            set.insert(quint16(n));
        ports.emplace_back(protocol, std::move(set));
    }
    return ports;
}
