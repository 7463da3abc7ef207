#include "appengine/PixtureChangeTracker.h"

const PixtureContainerChanges::IndexSet* PixtureContainerChanges::changed(qint32 kind) const
{
    const auto it = m_kinds.find(kind);
    return it == m_kinds.end() ? nullptr : &it->second;
}

void PixtureContainerChanges::record(qint32 kind, quint32 index)
{
    if (isAllChanged())
        return;
    IndexSet& set = m_kinds[kind];
    if (index >= set.size())
        set.resize(std::size_t(index) + 1);
    set.set(index);
}

void PixtureContainerChanges::markAllChanged()
{
    m_kinds.clear();
    m_kinds[PixtureAllChanged];
}

void PixtureContainerChanges::merge(const PixtureContainerChanges& other)
{
    if (isAllChanged())
        return;
    if (other.isAllChanged()) {
        markAllChanged();
        return;
    }
    for (const auto& [kind, set] : other.m_kinds) {
        IndexSet& mine = m_kinds[kind];
        if (mine.size() < set.size())
            mine.resize(set.size());
        IndexSet grown = set;
        grown.resize(mine.size());
        mine |= grown;
    }
}

const PixtureContainerChanges* PixtureChangeTracker::find(quint32 containerId) const
{
    const auto it = m_containers.find(containerId);
    return it == m_containers.end() ? nullptr : &it->second;
}
