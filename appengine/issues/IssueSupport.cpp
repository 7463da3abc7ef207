#include "appengine/issues/IssueSupport.h"

bool ResourceUseIndex::coversArray(quint32 arrayId)
{
    return arrayId == 16 || arrayId == 17 || arrayId == 18 || arrayId == 40 || arrayId == 41;
}

void ResourceUseIndex::clear()
{
    m_messages.clear();
}

void ResourceUseIndex::rebuild()
{
    // The resource claims of triggers, actions and IO modules are read by the object checks that
    // come with them; until then no object shares a resource.
    m_messages.clear();
    ++m_rebuilds;
}

QStringList ResourceUseIndex::messages(quint32 arrayId, quint32 objectId) const
{
    if (!coversArray(arrayId))
        return {};
    auto it = m_messages.find({arrayId, objectId});
    return it == m_messages.end() ? QStringList{} : it->second;
}

ControllerIssueChecker::ControllerIssueChecker(quint32 controllerId, const NodeStatusSource* nodes)
    : m_controllerId(controllerId)
    , m_nodes(nodes)
{
}

ObjectIssues ControllerIssueChecker::issues() const
{
    // The controller's own findings (network, firmware, memory card, capacity) come with the
    // controller checks; the record is complete and empty until then.
    return ObjectIssues{};
}
