#pragma once
// How model objects frame their members in an archive stream: nested records under their
// type id, polymorphic members under their dynamic id (an empty one as the NULL frame), and the
// standard containers as count-prefixed frames:
//
//   vector 6, list 7, set 9, QList 31:  openTag, uint32 count, the elements, closeTag
//   map 8:       openTag, uint32 count, per entry in key order the key then the value, closeTag
//   pair 16:     openTag, first, second, closeTag
//   array 34:    openTag, uint32 length, the elements, closeTag
//   optional 37: openTag, bool present, the value when present, closeTag
//   bitset 19:   openTag, ceil(N/8) uint8 bytes (bit i in byte i/8 at bit i mod 8), closeTag
//
// An element is written with the stream's typed operation, or framed as a nested record when
// its type is a registered record (it declares ArchiveTypeId and has read and write).
//
// Reading never trusts a stored count: nothing is reserved for it, and the stream is checked
// after every element, so a count larger than the data fails with "Error reading from file" at
// the end of the data instead of allocating or spinning.

#include "model/ArchiveTypes.h"

#include <array>
#include <bitset>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QtCore/QList>

namespace Model {

template <class T>
concept ArchiveRecord = requires(T& t, const T& c, InStream& in, OutStream& out) {
    { Archive::ArchiveTypeIdOf<T>::value };
    t.read(in);
    c.write(out);
};

// Nested record of a known type: openTag(id, newline), the record's fields, closeTag(id).
template <ArchiveRecord T>
void writeRecord(OutStream& out, const T& record)
{
    constexpr int id = int(Archive::typeIdOf<T>());
    out.openTag(id, true);
    record.write(out);
    out.closeTag(id);
}

template <ArchiveRecord T>
void readRecord(InStream& in, T& record)
{
    constexpr int id = int(Archive::typeIdOf<T>());
    in.openTag(id);
    record.read(in);
    in.closeTag(id);
}

// One element of a container or a field: a record is framed, anything else is a typed value.
template <class T>
void writeValue(OutStream& out, const T& value)
{
    if constexpr (ArchiveRecord<T>)
        writeRecord(out, value);
    else
        out << value;
}

template <class T>
void readValue(InStream& in, T& value)
{
    if constexpr (ArchiveRecord<T>)
        readRecord(in, value);
    else
        in >> value;
}

// Polymorphic member: openTag(dynamic id), the object, closeTag; null as the NULL frame.
void writeObject(OutStream& out, const Archive::ObjectBase* object);

// Makes the object of a polymorphic member whose frame carries storedId, when that id makes an
// object of the family the member expects (isOfFamily); std::runtime_error "Stored type N
// (Name) is not a Family" otherwise, before anything of the member is read. In the XML form a
// bare element name gives the earliest id of the name; when that one is of another family, the
// one later id of the name that is of the family is taken ("Stored name Name is ambiguous for a
// Family" when there are several).
struct MadeMember {
    quint32 id = 0;
    std::unique_ptr<Archive::ObjectBase> object;
};
MadeMember makeMember(InStream& in, quint32 storedId, bool (*isOfFamily)(const Archive::ObjectBase&),
                      const char* familyName);

// Reads a polymorphic member that must be a Base (or the NULL frame: null).
template <class Base>
std::unique_ptr<Base> readObject(InStream& in, const char* familyName)
{
    const int stored = in.peekTag();
    if (stored == ClassCode::Null) {
        in.openTag(ClassCode::Null);
        in.closeTag(ClassCode::Null);
        return nullptr;
    }
    MadeMember made = makeMember(
        in, quint32(stored),
        [](const Archive::ObjectBase& o) { return dynamic_cast<const Base*>(&o) != nullptr; }, familyName);
    // makeMember made an object of the family.
    std::unique_ptr<Base> object(dynamic_cast<Base*>(made.object.get()));
    made.object.release();
    in.openTag(int(made.id));
    object->read(in);
    in.closeTag(int(made.id));
    return object;
}

// Containers. The element callbacks read or write one element.
template <class Container, class WriteElement>
void writeCounted(OutStream& out, int frame, const Container& items, WriteElement writeElement)
{
    out.openTag(frame, true);
    out << quint32(items.size());
    for (const auto& item : items)
        writeElement(out, item);
    out.closeTag(frame);
}

// Calls readElement(in) once per stored element.
template <class ReadElement>
void readCounted(InStream& in, int frame, ReadElement readElement)
{
    in.openTag(frame);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    for (quint32 i = 0; i < count; ++i) {
        readElement(in);
        in.checkRead();
    }
    in.closeTag(frame);
}

template <class Sequence>
void writeSequence(OutStream& out, int frame, const Sequence& items)
{
    writeCounted(out, frame, items, [](OutStream& o, const auto& item) { writeValue(o, item); });
}

// Empties the sequence and appends the stored elements.
template <class Sequence>
void readSequence(InStream& in, int frame, Sequence& items)
{
    items.clear();
    readCounted(in, frame, [&](InStream& i) {
        typename Sequence::value_type item{};
        readValue(i, item);
        items.push_back(std::move(item));
    });
}

template <class T>
void writeVector(OutStream& out, const std::vector<T>& items)
{
    writeSequence(out, ClassCode::Vector, items);
}
template <class T>
void readVector(InStream& in, std::vector<T>& items)
{
    readSequence(in, ClassCode::Vector, items);
}

template <class T>
void writeList(OutStream& out, const std::list<T>& items)
{
    writeSequence(out, ClassCode::List, items);
}
template <class T>
void readList(InStream& in, std::list<T>& items)
{
    readSequence(in, ClassCode::List, items);
}

template <class T>
void writeQList(OutStream& out, const QList<T>& items)
{
    writeSequence(out, ClassCode::QtList, items);
}
template <class T>
void readQList(InStream& in, QList<T>& items)
{
    readSequence(in, ClassCode::QtList, items);
}

template <class T, class Compare>
void writeSet(OutStream& out, const std::set<T, Compare>& items)
{
    writeSequence(out, ClassCode::Set, items);
}
// Empties the set and inserts the stored elements.
template <class T, class Compare>
void readSet(InStream& in, std::set<T, Compare>& items)
{
    items.clear();
    readCounted(in, ClassCode::Set, [&](InStream& i) {
        T item{};
        readValue(i, item);
        items.insert(std::move(item));
    });
}

template <class K, class V, class Compare>
void writeMap(OutStream& out, const std::map<K, V, Compare>& items)
{
    writeCounted(out, ClassCode::Map, items, [](OutStream& o, const auto& entry) {
        writeValue(o, entry.first);
        writeValue(o, entry.second);
    });
}
// Empties the map and stores the stored entries (a key met again replaces the earlier value).
template <class K, class V, class Compare>
void readMap(InStream& in, std::map<K, V, Compare>& items)
{
    items.clear();
    readCounted(in, ClassCode::Map, [&](InStream& i) {
        K key{};
        V value{};
        readValue(i, key);
        readValue(i, value);
        items.insert_or_assign(std::move(key), std::move(value));
    });
}

template <class A, class B>
void writePair(OutStream& out, const std::pair<A, B>& pair)
{
    out.openTag(ClassCode::Pair, true);
    writeValue(out, pair.first);
    writeValue(out, pair.second);
    out.closeTag(ClassCode::Pair);
}
template <class A, class B>
void readPair(InStream& in, std::pair<A, B>& pair)
{
    in.openTag(ClassCode::Pair);
    readValue(in, pair.first);
    readValue(in, pair.second);
    in.closeTag(ClassCode::Pair);
}

template <class T>
void writeOptional(OutStream& out, const std::optional<T>& value)
{
    out.openTag(ClassCode::Optional, true);
    out << bool(value.has_value());
    if (value)
        writeValue(out, *value);
    out.closeTag(ClassCode::Optional);
}
template <class T>
void readOptional(InStream& in, std::optional<T>& value)
{
    in.openTag(ClassCode::Optional);
    bool present = false;
    in >> present;
    value.reset();
    if (present) {
        T v{};
        readValue(in, v);
        value = std::move(v);
    }
    in.closeTag(ClassCode::Optional);
}

// A fixed array: the stored length must be N, or the read fails.
template <class T, std::size_t N>
void writeArray(OutStream& out, const std::array<T, N>& items)
{
    writeSequence(out, ClassCode::Array, items);
}
void failArrayLength(quint32 stored, std::size_t expected);
template <class T, std::size_t N>
void readArray(InStream& in, std::array<T, N>& items)
{
    in.openTag(ClassCode::Array);
    quint32 count = 0;
    in >> count;
    in.checkRead();
    if (count != N)
        failArrayLength(count, N);
    for (auto& item : items) {
        readValue(in, item);
        in.checkRead();
    }
    in.closeTag(ClassCode::Array);
}

template <std::size_t N>
void writeBitset(OutStream& out, const std::bitset<N>& bits)
{
    out.openTag(ClassCode::Bitset, true);
    for (std::size_t byte = 0; byte < (N + 7) / 8; ++byte) {
        quint8 v = 0;
        for (std::size_t b = 0; b < 8 && byte * 8 + b < N; ++b)
            if (bits[byte * 8 + b])
                v |= quint8(1u << b);
        out << v;
    }
    out.closeTag(ClassCode::Bitset);
}
template <std::size_t N>
void readBitset(InStream& in, std::bitset<N>& bits)
{
    in.openTag(ClassCode::Bitset);
    bits.reset();
    for (std::size_t byte = 0; byte < (N + 7) / 8; ++byte) {
        quint8 v = 0;
        in >> v;
        for (std::size_t b = 0; b < 8 && byte * 8 + b < N; ++b)
            bits[byte * 8 + b] = (v >> b) & 1u;
    }
    in.closeTag(ClassCode::Bitset);
}

} // namespace Model
