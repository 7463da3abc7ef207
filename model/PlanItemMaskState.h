#pragma once
// Two small pieces of view state kept in the project: the plan-item mask of the plan views, and
// the path of a node of the project browser (used by the browser's saved expanded rows).

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"

#include <QtCore/QByteArray>

#include <optional>
#include <set>

// The plan-item mask: a set of 32-bit values, one object per project.
class PlanItemMaskState : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 520;

    std::set<quint32> maskedItems;

    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    PlanItemMaskState* clone() const override { return new PlanItemMaskState(*this); }
};

// The path of a browser node: a sequence of 64-bit node keys (outermost first), kept as the raw
// little-endian bytes of the keys. Byte 0 of a key is the node kind; kinds that name an object
// hold its 16-bit number in bytes 1 and 2, high byte first. The empty path is the root.
class BrowserModelPath {
public:
    static constexpr quint32 ArchiveTypeId = 269;
    static constexpr quint8 GroupKind = 3;
    static constexpr quint8 PixtureGroupKind = 21;

    BrowserModelPath() = default;

    void append(quint64 entry);
    // Removes the last n entries (all of them when n is larger).
    void removeLast(quint32 n);
    quint32 count() const { return quint32(m_bytes.size() / 8); }
    // The entry, or 0 when the index is not below count().
    quint64 at(quint32 index) const;
    // The last entry, or 0 for the root.
    quint64 last() const;
    bool contains(quint64 entry) const;
    // The first group entry whose number is not reserved (3 to 65531) and whose group is absent
    // from the current database or is not a fixture-model group.
    std::optional<quint64> firstGroupEntry() const;
    std::optional<quint64> firstPixtureGroupEntry() const;

    const QByteArray& bytes() const { return m_bytes; }

    // Inside its frame: one QByteArray. Trailing bytes short of a whole key are dropped.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const BrowserModelPath& a, const BrowserModelPath& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const BrowserModelPath& a, const BrowserModelPath& b) { return !(a == b); }
    // Entries compared as unsigned 64-bit numbers; a prefix comes before the longer path.
    friend bool operator<(const BrowserModelPath& a, const BrowserModelPath& b);

private:
    QByteArray m_bytes;
};
