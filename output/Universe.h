#pragma once
// One output universe of the patch (array 30): its destination key, the controller that outputs
// it, and the patch records placing fixture elements and pixtures on its channels.

#include "archive/ObjectBase.h"
#include "model/fixtures/PatchRecords.h"

#include <QtCore/QString>

#include <array>

class InStream;
class OutStream;

class Universe : public Archive::ObjectBase, public Patch::UniverseView {
public:
    static constexpr quint32 ArchiveTypeId = 189;
    static constexpr quint32 ArrayId = Patch::UniverseArrayId;
    static constexpr quint32 Capacity = Patch::UniverseCapacity;

    Universe() = default;
    static constexpr quint32 KeyTypeId = 190;
    static constexpr quint32 PatchRecordTypeId = 510;
    static constexpr quint32 QmzPatchRecordTypeId = 252;
    static constexpr int ChannelCount = 512;

    Universe(quint32 userNumber, const Patch::UniverseKey& key, qint32 controllerId = -1);

    // The stored record. The controller link is not part of it: whoever stores universes keeps it.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    Universe* clone() const override { return new Universe(*this); }

    quint32 getUserNumber() const { return m_userNumber; }
    void setUserNumber(quint32 n) { m_userNumber = n; }
    const Patch::UniverseKey& getKey() const { return m_key; }
    void setKey(const Patch::UniverseKey& key) { m_key = key; }
    // Replaces the key's number.
    void setNumber(quint32 number) { m_key.number = number; }
    // Switches a FOV universe between DMX (128) and SDI (256); any other change is ignored.
    void setFovProtocol(quint16 type);

    // The number the patch views show: from 1 for DMX, Trellnet and sACN universes and for the
    // ports of KiNET and FOV universes; the DALI interface's number; the stored number else.
    quint16 getDisplayNumber(int databaseId = 0) const;
    // The inverse. A display number of 0 names no universe of the types counted from 1 and
    // changes nothing there; other types keep the number's upper 16 bits.
    void setDisplayNumber(quint16 n);
    // Orders universes in the patch views (see the definition).
    quint32 getOrderKey(int databaseId = 0) const;
    qint32 getControllerId() const { return m_controllerId; }
    void setControllerId(qint32 id) { m_controllerId = id; }

    quint8 getSacnUniversePriority() const { return m_option; }
    void setSacnUniversePriority(quint8 v)
    {
        if (m_key.type == Patch::ProtocolSacn)
            m_option = v;
    }
    quint8 getAddressClass() const;
    void setAddressClass(quint8 v);
    quint8 getChannelPriority(int channel) const { return channel >= 0 && channel < ChannelCount ? m_priorities[std::size_t(channel)] : 0; }
    void setChannelPriority(int channel, quint8 value)
    {
        if (m_key.type == Patch::ProtocolSacn && channel >= 0 && channel < ChannelCount)
            m_priorities[std::size_t(channel)] = value;
    }
    // sACN only: copies all 512 values.
    void setChannelPriorities(const std::array<quint8, ChannelCount>& priorities)
    {
        if (m_key.type == Patch::ProtocolSacn)
            m_priorities = priorities;
    }
    const std::array<quint8, ChannelCount>& getChannelPriorities() const { return m_priorities; }
    const std::set<quint32>& getUnicastAddresses() const { return m_unicast; }
    void setUnicastAddresses(std::set<quint32> addresses) { m_unicast = std::move(addresses); }
    bool hasUnicastAddress(quint32 address) const { return m_unicast.count(address) != 0; }

    void addPatchRecord(const Patch::FixtureRecord& r) { m_fixtureRecords.insert(r); }
    bool removePatchRecord(const Patch::FixtureRecord& r) { return m_fixtureRecords.erase(r) != 0; }
    void addQmzPatchRecord(const Patch::PixtureRecord& r) { m_pixtureRecords.insert(r); }
    bool removeQmzPatchRecord(const Patch::PixtureRecord& r) { return m_pixtureRecords.erase(r) != 0; }
    void setPatchRecords(Patch::FixtureRecordSet records) { m_fixtureRecords = std::move(records); }
    void setQmzPatchRecords(Patch::PixtureRecordSet records) { m_pixtureRecords = std::move(records); }

    // What the patch code reads.
    qint32 patchControllerId() const override { return m_controllerId; }
    Patch::UniverseKey patchKey() const override { return m_key; }
    const Patch::FixtureRecordSet& fixtureRecords() const override { return m_fixtureRecords; }
    const Patch::PixtureRecordSet& pixtureRecords() const override { return m_pixtureRecords; }

    bool operator==(const Universe& o) const
    {
        return m_userNumber == o.m_userNumber && m_key == o.m_key && m_option == o.m_option
            && m_priorities == o.m_priorities && m_sacnAddressClass == o.m_sacnAddressClass
            && m_unicast == o.m_unicast && m_fixtureRecords == o.m_fixtureRecords
            && m_pixtureRecords == o.m_pixtureRecords;
    }

private:
    quint32 m_userNumber = 0;
    Patch::UniverseKey m_key;
    qint32 m_controllerId = -1;
    quint8 m_option = 0;
    std::array<quint8, ChannelCount> m_priorities{};
    quint8 m_sacnAddressClass = 0;
    std::set<quint32> m_unicast;
    Patch::FixtureRecordSet m_fixtureRecords;
    Patch::PixtureRecordSet m_pixtureRecords;
};

// Channels of a universe of the protocol type: 1536 for FOV SDI, 64 for DALI, 16 for nLight
// Wallpod, 512 for every other type.
int universeChannelCount(quint16 protocolType);

// The universe number a key stands for: the low 16 bits of the number for DMX, Trellnet,
// Art-Net, sACN, DVI and nLight; the port for KiNET and FOV; the low 16 bits of the DALI
// interface's user number for DALI; 0 otherwise.
quint32 universeKeyUniverseNumber(const Patch::UniverseKey& key, int databaseId = 0);

// A 15-bit Art-Net port address as "net/sub-net/universe".
QString artNetAddressText(quint16 address);

// The user number of a DALI interface (array 12), for the DALI universes' numbers and order.
// The DALI model installs it; without it (or for an interface that does not exist) the number
// is 0.
using DaliInterfaceNumberLookup = bool (*)(quint32 interfaceId, int databaseId, quint32* userNumber);
void setDaliInterfaceNumberLookup(DaliInterfaceNumberLookup lookup);
