#include "model/dali/DaliInterface.h"

#include "model/ArchiveTypes.h"
#include "model/StreamSupport.h"

#include "archive/ClassRegistry.h"

MODEL_REGISTER_CLASS(DaliInterface)
MODEL_REGISTER_RECORD(DaliGroup)

namespace {

constexpr int DeviceInstancesTag = 671;
constexpr int DeviceInstanceTag = 672;
constexpr int LegacyPairTag = 400;
constexpr quint16 FramedIdentitySince = 300;
constexpr quint16 LegacyListUntil = 363;
constexpr quint16 LegacyPairsSince = 166;
constexpr quint16 FrameTypesAfter = 610;
constexpr quint16 CapabilitiesAfter = 688;

// Group numbers a frame type may hold: 16 control gear and eDALI groups; the 32 device groups
// exist from construction and none are added.
quint32 groupRoom(quint8 frameType)
{
    return frameType == DaliInterface::ControlGear || frameType == DaliInterface::EDali ? 16 : 0;
}

quint32 groupLimit(quint8 frameType)
{
    return frameType == DaliInterface::ControlDevices ? 32 : 16;
}

const DaliInterface::GroupMap& emptyGroups()
{
    static const DaliInterface::GroupMap empty;
    return empty;
}

void writeGroups(OutStream& out, const DaliInterface::GroupMap& groups)
{
    Model::writeCounted(out, ClassCode::Map, groups, [](OutStream& o, const auto& entry) {
        o << entry.first;
        Model::writeRecord(o, entry.second);
    });
}

// Numbers outside the frame type's range are dropped: they cannot be addressed on the bus.
DaliInterface::GroupMap readGroups(InStream& in, quint8 frameType)
{
    DaliInterface::GroupMap groups;
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint32 number = 0;
        i >> number;
        DaliGroup group;
        Model::readRecord(i, group);
        if (number < groupLimit(frameType))
            groups[number] = group;
    });
    return groups;
}

void writeInstances(OutStream& out, const DaliDeviceInstances& record)
{
    out.openTag(DeviceInstancesTag, true);
    out << record.instanceCount;
    Model::writeCounted(out, ClassCode::Map, record.instances, [](OutStream& o, const auto& entry) {
        o << entry.first;
        const DaliDeviceInstance& i = entry.second;
        o.openTag(DeviceInstanceTag, true);
        o << i.instanceType << i.enabled << i.primaryGroup << i.eventScheme << i.eventPriority << i.eventFilter;
        o.closeTag(DeviceInstanceTag);
    });
    out << record.capabilities;
    out.closeTag(DeviceInstancesTag);
}

DaliDeviceInstances readInstances(InStream& in)
{
    DaliDeviceInstances record;
    in.openTag(DeviceInstancesTag);
    in >> record.instanceCount;
    Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
        quint8 number = 0;
        i >> number;
        DaliDeviceInstance instance;
        i.openTag(DeviceInstanceTag);
        i >> instance.instanceType >> instance.enabled >> instance.primaryGroup >> instance.eventScheme
            >> instance.eventPriority >> instance.eventFilter;
        i.closeTag(DeviceInstanceTag);
        record.instances[number] = instance;
    });
    if (in.version() > CapabilitiesAfter)
        in >> record.capabilities;
    in.closeTag(DeviceInstancesTag);
    return record;
}

// Older projects carry a list here that the fix-ups of those versions used; nothing of it is
// kept on the interface.
void skipLegacyList(InStream& in)
{
    Model::readCounted(in, ClassCode::Vector, [](InStream& i) {
        quint32 first = 0;
        quint32 second = 0;
        if (i.version() < LegacyPairsSince) {
            i >> first;
            return;
        }
        i.openTag(LegacyPairTag);
        i >> first >> second;
        i.closeTag(LegacyPairTag);
    });
}

} // namespace

void DaliGroup::setName(const QString& text)
{
    name = singleLineName(text);
}

void DaliGroup::write(OutStream& out) const
{
    out << name;
    out.openTag(ClassCode::Bitset, true);
    for (int byte = 0; byte < 8; ++byte)
        out << quint8(members >> (8 * byte));
    out.closeTag(ClassCode::Bitset);
}

void DaliGroup::read(InStream& in)
{
    in >> name;
    name = singleLineName(name);
    in.openTag(ClassCode::Bitset);
    members = 0;
    for (int byte = 0; byte < 8; ++byte) {
        quint8 bits = 0;
        in >> bits;
        members |= quint64(bits) << (8 * byte);
    }
    in.closeTag(ClassCode::Bitset);
}

DaliInterface::DaliInterface()
{
    GroupMap& devices = m_groups[ControlDevices];
    for (quint32 number = 0; number < 32; ++number)
        devices[number] = DaliGroup();
}

void DaliInterface::write(OutStream& out) const
{
    m_userId.writeInOwner(out);
    out << quint8(m_groups.size());
    for (const auto& [frameType, groups] : m_groups) {
        out << frameType;
        writeGroups(out, groups);
    }
    Model::writeCounted(out, ClassCode::Map, m_devices, [](OutStream& o, const auto& entry) {
        o << entry.first;
        writeInstances(o, entry.second);
    });
    out << overridesTests;
    Model::writeRecord(out, testSettings);
}

void DaliInterface::read(InStream& in)
{
    *this = DaliInterface();
    m_userId.readInOwner(in, FramedIdentitySince);
    if (in.version() <= LegacyListUntil)
        skipLegacyList(in);
    if (in.version() > FrameTypesAfter) {
        quint8 entries = 0;
        in >> entries;
        for (quint8 e = 0; e < entries; ++e) {
            quint8 frameType = 0;
            in >> frameType;
            in.checkRead();
            m_groups[frameType] = readGroups(in, frameType);
        }
        Model::readCounted(in, ClassCode::Map, [&](InStream& i) {
            quint8 address = 0;
            i >> address;
            DaliDeviceInstances record = readInstances(i);
            if (address < 64)
                m_devices[address] = std::move(record);
        });
    } else {
        m_groups[ControlGear] = readGroups(in, ControlGear);
    }
    in >> overridesTests;
    Model::readRecord(in, testSettings);
}

const DaliInterface::GroupMap& DaliInterface::membersOf(quint8 frameType) const
{
    const auto it = m_groups.find(frameType);
    return it == m_groups.end() ? emptyGroups() : it->second;
}

bool DaliInterface::hasGroup(quint8 frameType, quint32 number) const
{
    return membersOf(frameType).count(number) != 0;
}

quint32 DaliInterface::groupCount(quint8 frameType) const
{
    return quint32(membersOf(frameType).size());
}

bool DaliInterface::canCreateGroup(quint8 frameType, quint32 number) const
{
    const quint32 room = groupRoom(frameType);
    if (groupCount(frameType) >= room)
        return false;
    return number == AnyNumber || (number < room && !hasGroup(frameType, number));
}

quint32 DaliInterface::createGroup(quint8 frameType, quint32 number)
{
    if (!canCreateGroup(frameType, number))
        return AnyNumber;
    GroupMap& groups = m_groups[frameType];
    if (number == AnyNumber) {
        number = 0;
        while (groups.count(number))
            ++number;
    }
    groups[number] = DaliGroup();
    return number;
}

void DaliInterface::setGroup(quint8 frameType, quint32 number, const DaliGroup& group)
{
    DaliGroup& stored = m_groups[frameType][number];
    stored.setName(group.name);
    stored.members = group.members;
}

DaliGroup DaliInterface::takeGroup(quint8 frameType, quint32 number)
{
    GroupMap& groups = m_groups[frameType];
    const auto it = groups.find(number);
    if (it == groups.end())
        return {};
    DaliGroup group = it->second;
    groups.erase(it);
    return group;
}

const DaliDeviceInstances& DaliInterface::deviceInstances(quint8 address) const
{
    static const DaliDeviceInstances empty;
    const auto it = m_devices.find(address);
    return it == m_devices.end() ? empty : it->second;
}

void DaliInterface::setDeviceInstances(quint8 address, const DaliDeviceInstances& record)
{
    m_devices[address] = record;
}
