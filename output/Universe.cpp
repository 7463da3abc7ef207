#include "output/Universe.h"

#include "archive/ClassRegistry.h"
#include "archive/Stream.h"
#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
#include "model/StreamSupport.h"
#include "output/KinetPowerSupply.h"

#include <QtCore/QStringList>
#include <atomic>

MODEL_REGISTER_CLASS(Universe)

namespace {

constexpr quint16 SacnPriorityContainerVersion = 25;
constexpr quint16 SacnPriorityValuesVersion = 28;
constexpr quint16 UnicastVersion = 251;
constexpr quint16 SacnAddressClassVersion = 254;
constexpr quint16 PatchRecordVersion = 362;
constexpr quint16 QmzRecordVersion = 62;
constexpr quint16 QmzKeyShiftedUpTo = 71;
// From this version the record ends with the controller's id (-1 for none); older records read
// -1, and the project's load fix-ups derive the controller where they can.
constexpr quint16 ControllerIdVersion = 781;

bool hasPort(quint16 type)
{
    return type == Patch::ProtocolKinet || type == Patch::ProtocolFovDmx || type == Patch::ProtocolFovSdi;
}

bool hasWideNumber(quint16 type)
{
    return type == Patch::ProtocolZekDmx || type == Patch::ProtocolDali;
}

template <class Record, class ReadFields>
void readRecordSet(InStream& in, int frame, std::set<Record>& records, ReadFields readFields)
{
    records.clear();
    in.openTag(ClassCode::Set);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    for (quint32 i = 0; i < count; ++i) {
        in.openTag(frame);
        Record r = readFields(in);
        in.closeTag(frame);
        in.checkRead();
        records.insert(r);
    }
    in.closeTag(ClassCode::Set);
}

std::atomic<DaliInterfaceNumberLookup> daliLookup{nullptr};

quint32 daliInterfaceNumber(quint32 interfaceId, int databaseId)
{
    quint32 number = 0;
    const DaliInterfaceNumberLookup lookup = daliLookup.load();
    if (lookup == nullptr || !lookup(interfaceId, databaseId, &number))
        return 0;
    return number;
}

constexpr quint32 RemoteDeviceArrayId = 20;

bool countsFromOne(quint16 type)
{
    return type == Patch::ProtocolDmx || type == Patch::ProtocolTrellnet || type == Patch::ProtocolSacn;
}

} // namespace

void setDaliInterfaceNumberLookup(DaliInterfaceNumberLookup lookup)
{
    daliLookup.store(lookup);
}

int universeChannelCount(quint16 protocolType)
{
    switch (protocolType) {
    case Patch::ProtocolFovSdi: return 1536;
    case Patch::ProtocolDali: return 64;
    case Patch::ProtocolNlight: return 16;
    default: return 512;
    }
}

quint32 universeKeyUniverseNumber(const Patch::UniverseKey& key, int databaseId)
{
    switch (key.type) {
    case Patch::ProtocolDmx:
    case Patch::ProtocolTrellnet:
    case Patch::ProtocolArtNet:
    case Patch::ProtocolSacn:
    case Patch::ProtocolDvi:
    case Patch::ProtocolNlight: return key.number & 0xFFFF;
    case Patch::ProtocolKinet:
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi: return key.port;
    case Patch::ProtocolDali: return daliInterfaceNumber(key.number, databaseId) & 0xFFFF;
    default: return 0;
    }
}

QString artNetAddressText(quint16 address)
{
    return QStringLiteral("%1/%2/%3").arg((address >> 8) & 0x7F).arg((address >> 4) & 0xF).arg(address & 0xF);
}

void Universe::setFovProtocol(quint16 type)
{
    const bool isFov = m_key.type == Patch::ProtocolFovDmx || m_key.type == Patch::ProtocolFovSdi;
    if (isFov && (type == Patch::ProtocolFovDmx || type == Patch::ProtocolFovSdi))
        m_key.type = type;
}

quint16 Universe::getDisplayNumber(int databaseId) const
{
    if (countsFromOne(m_key.type))
        return quint16(m_key.number + 1);
    if (hasPort(m_key.type))
        return quint16(m_key.port + 1);
    if (m_key.type == Patch::ProtocolDali)
        return quint16(daliInterfaceNumber(m_key.number, databaseId));
    return quint16(m_key.number);
}

void Universe::setDisplayNumber(quint16 n)
{
    if (countsFromOne(m_key.type) || hasPort(m_key.type)) {
        if (n == 0)
            return;
        if (hasPort(m_key.type))
            m_key.port = quint16(n - 1);
        else
            m_key.number = (m_key.number & 0xFFFF0000u) | quint16(n - 1);
        return;
    }
    m_key.number = (m_key.number & 0xFFFF0000u) | n;
}

quint32 Universe::getOrderKey(int databaseId) const
{
    switch (m_key.type) {
    case Patch::ProtocolKinet: {
        const auto supply =
            Model::findObjectOf<KinetPowerSupply>(KinetPowerSupply::ArrayId, m_key.number, databaseId);
        const quint32 number = supply ? quint32(supply->getUserNumber()) : 0;
        return number * 65536u + m_key.port;
    }
    case Patch::ProtocolZekDmx:
    case Patch::ProtocolFovDmx:
    case Patch::ProtocolFovSdi: {
        const auto device = Model::findObjectOf<RemoteDevice>(RemoteDeviceArrayId, m_key.number, databaseId);
        const quint32 model = device ? device->getType() : 0;
        const quint32 number = device ? device->getNumber() : 0;
        if (m_key.type == Patch::ProtocolZekDmx)
            return model * 256u + number;
        return (model << 24) | (number << 16) | m_key.port;
    }
    case Patch::ProtocolDali: return daliInterfaceNumber(m_key.number, databaseId);
    default: return m_key.number;
    }
}

Universe::Universe(quint32 userNumber, const Patch::UniverseKey& key, qint32 controllerId)
    : m_userNumber(userNumber), m_key(key), m_controllerId(controllerId)
{
    if (key.type == Patch::ProtocolSacn) {
        m_option = 100;
        m_priorities.fill(255);
        m_sacnAddressClass = 3;
    }
}

quint8 Universe::getAddressClass() const
{
    if (m_key.type == Patch::ProtocolSacn)
        return m_sacnAddressClass;
    if (m_key.type == Patch::ProtocolArtNet)
        return m_option;
    return 0;
}

void Universe::setAddressClass(quint8 v)
{
    if (m_key.type == Patch::ProtocolSacn)
        m_sacnAddressClass = v;
    else if (m_key.type == Patch::ProtocolArtNet)
        m_option = v;
}

void Universe::read(InStream& in)
{
    const quint16 v = in.version();
    in >> m_userNumber;
    in.openTag(int(KeyTypeId));
    in >> m_key.type;
    m_key.number = 0;
    m_key.port = 0;
    if (hasPort(m_key.type)) {
        in >> m_key.number >> m_key.port;
    } else if (hasWideNumber(m_key.type)) {
        in >> m_key.number;
    } else {
        quint16 n = 0;
        in >> n;
        m_key.number = n;
    }
    in.closeTag(int(KeyTypeId));

    if (m_key.type == Patch::ProtocolSacn) {
        in >> m_option;
        m_priorities.fill(255);
        if (v >= SacnPriorityContainerVersion) {
            in.openTag(ClassCode::Array);
            quint32 count = 0;
            in >> count;
            in.checkRead();
            for (quint32 i = 0; i < count; ++i) {
                quint8 value = 0;
                in >> value;
                in.checkRead();
                // Values past the universe's channels are read past; old records hold none.
                if (i < quint32(ChannelCount) && v >= SacnPriorityValuesVersion)
                    m_priorities[i] = value;
            }
            in.closeTag(ClassCode::Array);
        }
        m_sacnAddressClass = 3;
        if (v >= SacnAddressClassVersion)
            in >> m_sacnAddressClass;
    } else if (m_key.type == Patch::ProtocolArtNet) {
        if (v >= UnicastVersion) {
            in >> m_option;
        } else {
            bool broadcast = false;
            in >> broadcast;
            m_option = broadcast ? 1 : 0;
        }
    }

    m_unicast.clear();
    if (v >= UnicastVersion) {
        in.openTag(ClassCode::Set);
        quint32 count = 0;
        in >> count;
        in.checkRead();
        for (quint32 i = 0; i < count; ++i) {
            quint32 address = 0;
            in >> address;
            in.checkRead();
            m_unicast.insert(address);
        }
        in.closeTag(ClassCode::Set);
    }
    m_fixtureRecords.clear();
    if (v >= PatchRecordVersion) {
        readRecordSet(in, int(PatchRecordTypeId), m_fixtureRecords, [](InStream& i) {
            quint32 element = 0;
            Patch::FixtureRecord r;
            i >> element >> r.patchPoint >> r.startAddress >> r.channelCount;
            r.elementId = qint32(element);
            return r;
        });
    }
    m_pixtureRecords.clear();
    if (v >= QmzRecordVersion) {
        readRecordSet(in, int(QmzPatchRecordTypeId), m_pixtureRecords, [v](InStream& i) {
            quint32 key = 0;
            quint32 point = 0;
            Patch::PixtureRecord r;
            i >> key >> point >> r.startAddress >> r.channelCount;
            r.pixtureIndex = qint32(v <= QmzKeyShiftedUpTo ? key - 1 : key);
            r.patchPoint = point;
            return r;
        });
    }
    if (v >= 700 && v <= 704) {
        quint32 dropped = 0;
        in >> dropped;
    }
    // Older records name no controller; the project's load fix-ups derive it where they can.
    m_controllerId = -1;
    if (v >= ControllerIdVersion)
        in >> m_controllerId;
}

void Universe::write(OutStream& out) const
{
    out << m_userNumber;
    out.openTag(int(KeyTypeId), false);
    out << m_key.type;
    if (hasPort(m_key.type))
        out << m_key.number << m_key.port;
    else if (hasWideNumber(m_key.type))
        out << m_key.number;
    else
        out << quint16(m_key.number);
    out.closeTag(int(KeyTypeId));

    if (m_key.type == Patch::ProtocolSacn) {
        out << m_option;
        out.openTag(ClassCode::Array, false);
        out << quint32(ChannelCount);
        for (quint8 p : m_priorities)
            out << p;
        out.closeTag(ClassCode::Array);
        out << m_sacnAddressClass;
    } else if (m_key.type == Patch::ProtocolArtNet) {
        out << m_option;
    }

    out.openTag(ClassCode::Set, true);
    out << quint32(m_unicast.size());
    for (quint32 a : m_unicast)
        out << a;
    out.closeTag(ClassCode::Set);

    out.openTag(ClassCode::Set, true);
    out << quint32(m_fixtureRecords.size());
    for (const auto& r : m_fixtureRecords) {
        out.openTag(int(PatchRecordTypeId), false);
        out << quint32(r.elementId) << r.patchPoint << r.startAddress << r.channelCount;
        out.closeTag(int(PatchRecordTypeId));
    }
    out.closeTag(ClassCode::Set);

    out.openTag(ClassCode::Set, true);
    out << quint32(m_pixtureRecords.size());
    for (const auto& r : m_pixtureRecords) {
        out.openTag(int(QmzPatchRecordTypeId), false);
        out << quint32(r.pixtureIndex) << quint32(r.patchPoint) << r.startAddress << r.channelCount;
        out.closeTag(int(QmzPatchRecordTypeId));
    }
    out.closeTag(ClassCode::Set);
    if (out.version() >= ControllerIdVersion)
        out << m_controllerId;
}
