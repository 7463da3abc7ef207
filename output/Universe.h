#pragma once
// One output universe of the patch (array 30): its destination key, the controller that outputs
// it, and the patch records placing fixture elements and pixtures on its channels.

#include "archive/ObjectBase.h"
#include "model/fixtures/PatchRecords.h"

class Universe : public Archive::ObjectBase, public Patch::UniverseView {
public:
    static constexpr quint32 ArchiveTypeId = 189;
    static constexpr quint32 ArrayId = Patch::UniverseArrayId;
    static constexpr quint32 Capacity = Patch::UniverseCapacity;

    Universe() = default;
    Universe(quint32 userNumber, const Patch::UniverseKey& key, qint32 controllerId = -1)
        : m_userNumber(userNumber), m_key(key), m_controllerId(controllerId)
    {
    }

    quint32 typeId() const override { return ArchiveTypeId; }
    Universe* clone() const override { return new Universe(*this); }

    quint32 getUserNumber() const { return m_userNumber; }
    void setUserNumber(quint32 n) { m_userNumber = n; }
    const Patch::UniverseKey& getKey() const { return m_key; }
    void setKey(const Patch::UniverseKey& key) { m_key = key; }
    qint32 getControllerId() const { return m_controllerId; }
    void setControllerId(qint32 id) { m_controllerId = id; }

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

private:
    quint32 m_userNumber = 0;
    Patch::UniverseKey m_key;
    qint32 m_controllerId = -1;
    Patch::FixtureRecordSet m_fixtureRecords;
    Patch::PixtureRecordSet m_pixtureRecords;
};
