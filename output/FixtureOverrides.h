#pragma once
// Per-fixture overrides that a controller records on site: the RDM UIDs it found for fixtures.
// Object 0 of array 0 of an override database downloaded from a controller, so its content
// comes from a network peer: the reader bounds every count, and only entries for fixtures that
// exist in the project (and were not replaced since) are ever applied.

#include "archive/ObjectBase.h"

#include <map>
#include <vector>

class Fixture;

struct FixtureOverride {
    static constexpr quint32 ArchiveTypeId = 692;

    std::vector<quint64> rdmUids; // 48-bit RDM UIDs
    qint32 fixtureStamp = -1;     // the fixture's sequence number when recorded; -1 none

    // The UID vector (bounded, 48-bit values) and the uint32 stamp.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const FixtureOverride&, const FixtureOverride&) = default;
};

class FixtureOverrides : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 670;
    // Before this version an entry was the UID vector alone.
    static constexpr quint16 EntryRecordSince = 658;
    // Bounds of a stored record: no more entries than the project holds fixtures, and no more
    // UIDs per fixture than a fixture has elements.
    static constexpr quint32 MaxEntries = 60000;
    static constexpr quint32 MaxUidsPerFixture = 4096;
    static constexpr quint64 MaxRdmUid = 0xFFFFFFFFFFFFull;

    using Entries = std::map<quint32, FixtureOverride>;

    const FixtureOverride* find(quint32 fixtureId) const;
    // Stores the UIDs with the stamp of the fixture's reference in the current database.
    // Refused (false, nothing stored) when the fixture does not exist.
    bool set(quint32 fixtureId, const std::vector<quint64>& uids, int databaseId = 0);
    // Stores an entry as a controller recorded it (its stamp included).
    void setEntry(quint32 fixtureId, FixtureOverride entry) { m_entries.insert_or_assign(fixtureId, std::move(entry)); }
    const Entries& entries() const { return m_entries; }

    // The entries that may be applied to the project of the database: their fixture exists and,
    // when a stamp was recorded, still carries that stamp.
    Entries applicableEntries(int databaseId = 0) const;

    // Throws std::runtime_error on a count over the bounds or a UID wider than 48 bits; a
    // truncated record fails with the stream's error.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    FixtureOverrides* clone() const override { return new FixtureOverrides(*this); }

private:
    Entries m_entries;
};

// The overriding UIDs of the fixture when the overrides hold an entry for it, else the
// fixture's own list.
std::vector<quint64> rdmUidsForFixture(quint32 fixtureId, const Fixture& fixture, const FixtureOverrides* overrides);
