#include "editor/timeline/TimelineElSelection.h"

#include <array>

TimelineElSelection::TimelineElSelection() : QObject(nullptr) {}

template <class Range>
void TimelineElSelection::apply(const Range& ids, bool select, bool keepOthers)
{
    if (!keepOthers)
        m_selected.clear();
    for (quint32 id : ids) {
        if (select)
            m_selected.insert(id);
        else
            m_selected.erase(id);
    }
    mergeBase();
    emit selectionChanged();
}

void TimelineElSelection::select(quint32 id, bool select, bool keepOthers)
{
    apply(std::array<quint32, 1>{id}, select, keepOthers);
}

void TimelineElSelection::select(const std::vector<quint32>& ids, bool select, bool keepOthers)
{
    apply(ids, select, keepOthers);
}

void TimelineElSelection::select(const boost::dynamic_bitset<>& ids, bool select, bool keepOthers)
{
    std::vector<quint32> list;
    list.reserve(ids.count());
    for (auto bit = ids.find_first(); bit != boost::dynamic_bitset<>::npos; bit = ids.find_next(bit))
        list.push_back(quint32(bit));
    apply(list, select, keepOthers);
}

void TimelineElSelection::clear()
{
    if (m_selected.empty())
        return;
    m_selected.clear();
    mergeBase();
    emit selectionChanged();
}

void TimelineElSelection::mergeBase()
{
    m_selected.insert(m_base.begin(), m_base.end());
}
