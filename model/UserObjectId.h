#pragma once
// The number and name a user gives an object. Every named object holds one as its first member
// after its base; every user name set anywhere passes singleLineName.

#include "model/ArchiveTypes.h"

#include <QtCore/QString>

// A copy of the name with every line feed replaced by a space; nothing else changes.
QString singleLineName(const QString& name);

class UserObjectId {
public:
    static constexpr quint32 ArchiveTypeId = 441;

    // The version from which most owners store the record framed (before it, flat).
    static constexpr quint16 FramedSince = 300;
    // The order of number and name in an owner's flat layout of older versions.
    enum class FlatOrder { NumberFirst, NameFirst };

    UserObjectId() = default;
    UserObjectId(qint32 number, const QString& name)
        : m_number(number)
        , m_name(singleLineName(name))
    {
    }

    qint32 getUserNumber() const { return m_number; }
    void setUserNumber(qint32 number) { m_number = number; }
    const QString& getUserName() const { return m_name; }
    void setUserName(const QString& name) { m_name = singleLineName(name); }

    // The record's own fields: uint32 number, QString name, taken as they stand.
    void read(InStream& in);
    void write(OutStream& out) const;

    // As an owner stores it: the framed record (441); in streams older than framedSince the
    // flat number and name in the given order, the name made single-line.
    void readInOwner(InStream& in, quint16 framedSince = FramedSince, FlatOrder order = FlatOrder::NumberFirst);
    void writeInOwner(OutStream& out) const;

    friend bool operator==(const UserObjectId&, const UserObjectId&) = default;

private:
    qint32 m_number = 0;
    QString m_name;
};
