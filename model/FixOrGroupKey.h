#pragma once
// The 64-bit key naming a member of a group, a selection or a drag: byte 0 (least significant)
// is the kind; numbers in the other bytes are stored high byte first.

#include <QtCore/QtGlobal>

class InStream;
class OutStream;

struct FixOrGroupKey {
    static constexpr quint32 ArchiveTypeId = 127;

    enum Kind : quint8 {
        Fixture = 1,
        FixtureElement = 2,
        Group = 3,
        InternalEntry = 4,
        DaliFixture = 7,
    };

    quint64 value = 0;

    FixOrGroupKey() = default;
    explicit FixOrGroupKey(quint64 v) : value(v) {}

    quint8 kind() const { return quint8(value & 0xFF); }
    quint8 byte(int index) const { return quint8(value >> (8 * index)); }
    // The 16-bit number in bytes 1-2 (fixtures, groups, internal entries).
    quint16 number() const { return quint16(byte(1) << 8 | byte(2)); }
    // The 16-bit number in bytes 3-4 (fixture elements).
    quint16 elementNumber() const { return quint16(byte(3) << 8 | byte(4)); }

    static FixOrGroupKey fixture(quint16 id) { return withNumber(Fixture, id); }
    static FixOrGroupKey group(quint16 id) { return withNumber(Group, id); }
    static FixOrGroupKey internalEntry(quint16 id) { return withNumber(InternalEntry, id); }
    static FixOrGroupKey element(quint16 id)
    {
        return FixOrGroupKey(quint64(FixtureElement) | quint64(id >> 8) << 24 | quint64(id & 0xFF) << 32);
    }
    static FixOrGroupKey daliFixture(quint16 id, quint8 deviceKind)
    {
        return FixOrGroupKey(withNumber(DaliFixture, id).value | quint64(deviceKind) << 24);
    }

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(FixOrGroupKey a, FixOrGroupKey b) { return a.value == b.value; }
    friend bool operator!=(FixOrGroupKey a, FixOrGroupKey b) { return a.value != b.value; }
    friend bool operator<(FixOrGroupKey a, FixOrGroupKey b) { return a.value < b.value; }

private:
    static FixOrGroupKey withNumber(quint8 kind, quint16 id)
    {
        return FixOrGroupKey(quint64(kind) | quint64(id >> 8) << 8 | quint64(id & 0xFF) << 16);
    }
};
