#pragma once
// Numberings of objects: a number (a double) names at most one object and an object has at most
// one number. ArchiveDirectory keeps the numbers of all objects of one array as an archive object.

#include "archive/ObjectBase.h"

#include <map>

class DirectoryBase {
public:
    DirectoryBase() = default;
    DirectoryBase(const DirectoryBase&) = default;
    DirectoryBase& operator=(const DirectoryBase&) = default;
    virtual ~DirectoryBase();

    const std::map<double, quint32>& byNumber() const { return m_byNumber; }
    const std::map<quint32, double>& byObject() const { return m_byObject; }

    bool contains(double number) const { return m_byNumber.count(number) != 0; }
    // The object holding a number, or Archive::INVALID_OBJECT.
    quint32 objectFor(double number) const;
    // The number of an object, or nothing.
    std::optional<double> numberOf(quint32 objectId) const;
    // Gives the object the number (dropping its earlier number); false, and nothing changed, when
    // another object holds the number.
    bool assign(quint32 objectId, double number);
    // Frees the object's number; false when it had none.
    bool release(quint32 objectId);
    void clear();

    // The DirectoryBase part of a stored directory: two "map" records, by number and by object.
    // Reading repairs maps that disagree (see the source).
    void readDirectory(InStream& in);
    void writeDirectory(OutStream& out) const;

protected:
    std::map<double, quint32> m_byNumber;
    std::map<quint32, double> m_byObject;
};

// What the registry makes for code ClassCode::DirectoryBase: a directory that reads and writes its
// own record content.
class DirectoryRecord : public Archive::ObjectBase, public DirectoryBase {
public:
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override;
    Archive::ObjectBase* clone() const override;
};

template <class T, quint32 ArrayId>
class Directory : public DirectoryBase {
public:
    static constexpr quint32 arrayId = ArrayId;
};

// The class code of an ArchiveDirectory instance, given by the module that owns T:
//     template <> struct ArchiveDirectoryCode<Trigger, 16> { static constexpr quint32 value = 170; };
template <class T, quint32 ArrayId>
struct ArchiveDirectoryCode;

void readArchiveDirectory(Archive::ObjectBase& base, DirectoryBase& directory, InStream& in);
void writeArchiveDirectory(const Archive::ObjectBase& base, const DirectoryBase& directory,
                           OutStream& out);

template <class T, quint32 ArrayId>
class ArchiveDirectory : public Archive::ObjectBase, public Directory<T, ArrayId> {
public:
    void read(InStream& in) override { readArchiveDirectory(*this, *this, in); }
    void write(OutStream& out) const override { writeArchiveDirectory(*this, *this, out); }
    quint32 typeId() const override { return ArchiveDirectoryCode<T, ArrayId>::value; }
    Archive::ObjectBase* clone() const override
    {
        auto* copy = new ArchiveDirectory(*this);
        copy->objectId = Archive::INVALID_OBJECT;
        return copy;
    }
};
