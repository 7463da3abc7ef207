#pragma once
// The elements selected within the timeline a timeline view shows: a set of element ids with one
// change signal. Timeline elements are records inside their timeline, not archive objects, so
// they are kept apart from the application's selection manager.
//
// Besides the selected ids the selection keeps a base set for extending drag selections: when a
// drag selection starts with the Command modifier held, the canvas stores the current selection
// as the base, and every selection made during the drag keeps the base ids selected whatever the
// drag's rectangle covers; the canvas empties the base at the mouse release.
//
// The selection does not follow the shown timeline by itself: keeping its ids to elements of that
// timeline is its users' task. GUI thread only.

#include <QtCore/QObject>

#include <boost/dynamic_bitset.hpp>

#include <set>
#include <vector>

class TimelineElSelection : public QObject {
    Q_OBJECT
public:
    using IdSet = std::set<quint32>;

    TimelineElSelection();

    // Unless keepOthers is set the selection is emptied first; then the ids are added (select) or
    // taken out (deselect), the base ids are merged back in, and selectionChanged is emitted, also
    // when nothing changed.
    void select(quint32 id, bool select, bool keepOthers);
    // Taken in vector order.
    void select(const std::vector<quint32>& ids, bool select, bool keepOthers);
    // The set bits are the element ids, in ascending order.
    void select(const boost::dynamic_bitset<>& ids, bool select, bool keepOthers);
    // Empties the selection but for the base ids; nothing happens (and nothing is emitted) when
    // the selection is already empty.
    void clear();

    bool contains(quint32 id) const { return m_selected.count(id) != 0; }
    const IdSet& selected() const { return m_selected; }
    std::size_t size() const { return m_selected.size(); }
    bool isEmpty() const { return m_selected.empty(); }

    // The base becomes a copy of the selection, or is emptied; neither emits.
    void storeBase() { m_base = m_selected; }
    void clearBase() { m_base.clear(); }
    const IdSet& base() const { return m_base; }

signals:
    void selectionChanged();

private:
    template <class Range>
    void apply(const Range& ids, bool select, bool keepOthers);
    void mergeBase();

    IdSet m_selected;
    IdSet m_base;
};
