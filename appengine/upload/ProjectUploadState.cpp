#include "appengine/upload/ProjectUploadState.h"

namespace {

// The first of the rows with the key (rows with equal keys keep their insertion order).
template <class Index>
auto firstWithKey(Index& byKey, const NodeKey& key)
{
    auto it = byKey.lower_bound(key);
    if (it != byKey.end() && NodeKey::compare(it->key, key) != 0)
        it = byKey.end();
    return it;
}

} // namespace

const ProjectUploadRow* ProjectUploadState::find(const NodeKey& key) const
{
    const auto& byKey = m_rows.get<ByKey>();
    auto it = firstWithKey(byKey, key);
    return it == byKey.end() ? nullptr : &*it;
}

int ProjectUploadState::positionOf(const NodeKey& key) const
{
    const auto& byKey = m_rows.get<ByKey>();
    auto it = firstWithKey(byKey, key);
    if (it == byKey.end())
        return -1;
    return int(m_rows.project<0>(it) - m_rows.begin());
}

bool ProjectUploadState::modify(const NodeKey& key, const std::function<void(ProjectUploadRow&)>& change)
{
    auto& byKey = m_rows.get<ByKey>();
    auto it = firstWithKey(byKey, key);
    if (it == byKey.end())
        return false;
    byKey.modify(it, [&](ProjectUploadRow& row) {
        change(row);
        row.key = key; // the key indexes the row
    });
    return true;
}

void ProjectUploadState::append(const ProjectUploadRow& row) { m_rows.push_back(row); }

void ProjectUploadState::notifyRowChanged(const NodeKey& key) const
{
    if (m_listeners.empty())
        return;
    const int position = positionOf(key);
    if (position < 0)
        return;
    for (const auto& [owner, listener] : m_listeners)
        listener(position);
}
