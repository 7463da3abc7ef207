#pragma once
// The root of every archive object, and the stored reference to one.

#include "archive/ClassRegistry.h"

#include <QtCore/QtGlobal>

#include <tuple>

class InStream;
class OutStream;

namespace Archive {

using ObjectId = quint32;
inline constexpr ObjectId INVALID_OBJECT = 0xFFFFFFFFu;

// Every object an archive database stores derives from this class. Its owner wraps it in a record
// of its typeId (openTag, write, closeTag) and makes it through the class registry by that code
// before calling read; read and write handle only the object's own fields.
class ObjectBase {
public:
    ObjectBase() = default;
    // A copy is a new object: it has no number until a database stores it. Assignment keeps the
    // number the target already has.
    ObjectBase(const ObjectBase&) {}
    ObjectBase& operator=(const ObjectBase&) { return *this; }

    // Replaces the object's fields with those read, branching on in.version() as needed.
    virtual void read(InStream& in);
    virtual void write(OutStream& out) const;
    // The class code under which the class is registered.
    virtual quint32 typeId() const;
    virtual ~ObjectBase();
    // A new object of the same class and content; classes stored in arrays must override it.
    virtual ObjectBase* clone() const;

    ObjectId objectId = INVALID_OBJECT;
};

// A stored reference to an archive object: {database id, array id, object id}; database id 0 is
// the current database. Stored as three uint32 values: array id, object id, database id. Owners
// wrap it in a record of code ClassCode::ObjectTag.
struct ObjectTag {
    quint32 databaseId = 0xFFFFFFFFu;
    quint32 arrayId = 0xFFFFFFFFu;
    quint32 objectId = 0xFFFFFFFFu;

    ObjectTag() = default;
    ObjectTag(quint32 database, quint32 array, quint32 object)
        : databaseId(database)
        , arrayId(array)
        , objectId(object)
    {
    }

    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const ObjectTag& a, const ObjectTag& b)
    {
        return a.databaseId == b.databaseId && a.arrayId == b.arrayId && a.objectId == b.objectId;
    }
    friend bool operator!=(const ObjectTag& a, const ObjectTag& b) { return !(a == b); }
    friend bool operator<(const ObjectTag& a, const ObjectTag& b)
    {
        return std::tie(a.databaseId, a.arrayId, a.objectId)
               < std::tie(b.databaseId, b.arrayId, b.objectId);
    }
};

// What the registry makes for code ClassCode::ObjectTag: an object holding one tag, so that a
// polymorphic slot holding a tag record can be read like any other.
class ObjectTagRecord : public ObjectBase {
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override;
    ObjectBase* clone() const override;

    ObjectTag tag;
};

} // namespace Archive
