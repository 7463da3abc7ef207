#include "output/Universe.h"

#include "archive/ClassRegistry.h"
#include "archive/Stream.h"

namespace {

constexpr quint16 SacnPriorityContainerVersion = 25;
constexpr quint16 SacnPriorityValuesVersion = 28;
constexpr quint16 UnicastVersion = 251;
constexpr quint16 SacnAddressClassVersion = 254;
constexpr quint16 PatchRecordVersion = 362;
constexpr quint16 QmzRecordVersion = 62;
constexpr quint16 QmzKeyShiftedUpTo = 71;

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

} // namespace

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
}
