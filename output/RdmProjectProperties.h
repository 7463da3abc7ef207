#pragma once
// The project's RDM test schedules (object 21 of array 0): a project-wide entry and, per
// universe, an entry that overrides it. An entry with a schedule means tests run at that
// schedule; an entry without one means tests are off for that key.

#include "archive/ObjectBase.h"
#include "util/TestSchedule.h"

#include <map>
#include <optional>

class RdmProjectProperties : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 654;
    static constexpr quint32 ArrayId = 0;
    static constexpr quint32 ObjectId = 21;
    // The key of the project-wide entry; any other key is a universe object id.
    static constexpr quint32 ProjectWide = 0xFFFFFFFFu;
    // Before this version the record held the project-wide schedule alone.
    static constexpr quint16 MapSince = 604;

    using Entries = std::map<quint32, std::optional<TestSchedule>>;

    std::optional<TestSchedule> getTestSchedule(quint32 key) const;
    void setTestSchedule(quint32 key, const TestSchedule& schedule) { m_entries[key] = schedule; }
    // Adds an entry without a schedule when there is none; an existing entry stays as it is.
    void ensureEntry(quint32 key) { m_entries.try_emplace(key); }
    bool isTestEnabled(quint32 key) const;
    // The universe overrides the project-wide setting.
    bool hasEntry(quint32 key) const { return m_entries.count(key) != 0; }
    void eraseEntry(quint32 key) { m_entries.erase(key); }
    const Entries& entries() const { return m_entries; }

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    RdmProjectProperties* clone() const override { return new RdmProjectProperties(*this); }

private:
    Entries m_entries;
};
