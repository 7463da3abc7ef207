#pragma once
// A set of object ids grouped by array id: which objects of which arrays a change touched. The
// selection manager publishes its changes as a pair of these (deselected, selected); other
// per-object notifications (issue lists, for example) use the same type.
//
// Each entry is a bit set over object ids; it has at least as many bits as its highest recorded
// id needs (an entry filled from a whole selection has that selection's length). The type is a
// Qt meta-type with equality and ordering, so it travels as a signal argument, queued too.

#include <QtCore/QMetaType>
#include <QtCore/QtGlobal>

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <utility>

using IdBitset = boost::dynamic_bitset<unsigned long>;

class IdChangeSet {
public:
    using Map = std::map<quint32, IdBitset>;

    class Visitor {
    public:
        virtual ~Visitor() = default;
        // Asked once per entry; visit is called for the entry's objects only when it answers true.
        virtual bool wantsArray(quint32 arrayId) = 0;
        virtual void visit(quint32 arrayId, quint32 objectId) = 0;
    };

    IdChangeSet() = default;

    // Whether the set has an entry for the array.
    bool contains(quint32 arrayId) const { return m_entries.find(arrayId) != m_entries.end(); }
    // Calls fn(const IdBitset&) once with the array's entry, when there is one.
    template <class Fn>
    void forArray(quint32 arrayId, Fn&& fn) const
    {
        const auto it = m_entries.find(arrayId);
        if (it != m_entries.end())
            std::forward<Fn>(fn)(it->second);
    }
    // Every wanted entry's objects, arrays and objects in ascending order.
    void visit(Visitor& visitor) const;

    bool isEmpty() const { return m_entries.empty(); }
    std::size_t arrayCount() const { return m_entries.size(); }
    const Map& entries() const { return m_entries; }
    // The array's entry, null when there is none.
    const IdBitset* find(quint32 arrayId) const;

    // Records one object: the entry is created when missing and grown to objectId + 1 bits.
    void insert(quint32 arrayId, quint32 objectId);
    // ORs the bits into the array's entry, created when missing and grown to the bits' length
    // when shorter. A set without set bits adds nothing.
    void insert(quint32 arrayId, const IdBitset& bits);
    // Removes the array's entry.
    void erase(quint32 arrayId) { m_entries.erase(arrayId); }
    void clear() { m_entries.clear(); }
    // Direct access for code that builds or trims sets; entries left without set bits should be
    // erased before the set is published.
    Map& entries() { return m_entries; }

    friend bool operator==(const IdChangeSet& a, const IdChangeSet& b) { return a.m_entries == b.m_entries; }
    friend bool operator!=(const IdChangeSet& a, const IdChangeSet& b) { return !(a == b); }
    friend bool operator<(const IdChangeSet& a, const IdChangeSet& b) { return a.m_entries < b.m_entries; }

private:
    Map m_entries;
};

// ORs `from` into `into`; `into` grows to `from`'s length when shorter, never shrinks.
void orBitsInto(IdBitset& into, const IdBitset& from);

Q_DECLARE_METATYPE(IdChangeSet)
