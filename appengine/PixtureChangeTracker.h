#pragma once
// What the edits of one transaction did to the pixtures of each pixture container: per container,
// per change kind, the set of pixture indexes touched. The archive only knows that a whole
// container object changed; the listeners of the commit (plan scenes, pixture geometry, project
// browser) read this record to update only what changed. The application engine owns one record
// and empties it once the commit's change of the pixture containers has been handled.
// GUI thread only.

#include <QtCore/QtGlobal>

#include <boost/dynamic_bitset.hpp>

#include <map>

// Change kinds, one bit each so that a mask can hold several.
enum PixtureChangeKind : qint32 {
    PixtureGeometryChanged = 1, // position or angle; also set with a fixture model change
    PixtureAdded = 2,
    PixtureRemoved = 4,
    PixtureNumberChanged = 8,
    PixtureFixtureModelChanged = 16,
    PixtureAllChanged = 32, // the whole container counts as changed; its set stays empty
};

class PixtureContainerChanges {
public:
    using IndexSet = boost::dynamic_bitset<quint64>;

    bool isAllChanged() const { return m_kinds.count(PixtureAllChanged) != 0; }
    // Exactly one kind was recorded and it is the geometry: nothing but positions moved.
    bool onlyGeometryChanged() const { return m_kinds.size() == 1 && m_kinds.begin()->first == PixtureGeometryChanged; }
    // The set of a kind, or null when nothing was recorded under it.
    const IndexSet* changed(qint32 kind) const;
    const std::map<qint32, IndexSet>& kinds() const { return m_kinds; }
    bool empty() const { return m_kinds.empty(); }

    // Records one index under one kind; the set grows to cover it. Nothing is recorded once the
    // whole container counts as changed.
    void record(qint32 kind, quint32 index);
    // Replaces whatever is held by the single kind "all".
    void markAllChanged();
    // Folds another record in: every index of both stays.
    void merge(const PixtureContainerChanges& other);

private:
    std::map<qint32, IndexSet> m_kinds;
};

class PixtureChangeTracker {
public:
    // The record of a container, or null when the current transaction did not touch it.
    const PixtureContainerChanges* find(quint32 containerId) const;
    // The record of a container, made empty when missing.
    PixtureContainerChanges& entry(quint32 containerId) { return m_containers[containerId]; }
    void markAllChanged(quint32 containerId) { m_containers[containerId].markAllChanged(); }
    void clear() { m_containers.clear(); }
    bool empty() const { return m_containers.empty(); }

private:
    std::map<quint32, PixtureContainerChanges> m_containers;
};
