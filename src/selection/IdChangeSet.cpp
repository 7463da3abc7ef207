#include "selection/IdChangeSet.h"

void orBitsInto(IdBitset& into, const IdBitset& from)
{
    if (into.size() < from.size())
        into.resize(from.size());
    if (into.size() == from.size()) {
        into |= from;
        return;
    }
    IdBitset widened(from);
    widened.resize(into.size());
    into |= widened;
}

void IdChangeSet::visit(Visitor& visitor) const
{
    for (const auto& [arrayId, bits] : m_entries) {
        if (!visitor.wantsArray(arrayId))
            continue;
        for (auto b = bits.find_first(); b != IdBitset::npos; b = bits.find_next(b))
            visitor.visit(arrayId, quint32(b));
    }
}

const IdBitset* IdChangeSet::find(quint32 arrayId) const
{
    const auto it = m_entries.find(arrayId);
    return it == m_entries.end() ? nullptr : &it->second;
}

void IdChangeSet::insert(quint32 arrayId, quint32 objectId)
{
    IdBitset& bits = m_entries[arrayId];
    if (bits.size() <= objectId)
        bits.resize(std::size_t(objectId) + 1);
    bits.set(objectId);
}

void IdChangeSet::insert(quint32 arrayId, const IdBitset& bits)
{
    if (bits.none())
        return;
    orBitsInto(m_entries[arrayId], bits);
}
