#include "widgets/OrchelinArchiveTabBarModel.h"

#include "appengine/BrevixOperations.h"
#include "archive/ArchiveAccess.h"

OrchelinArchiveTabBarModel::OrchelinArchiveTabBarModel(quint32 stateIndex, QObject* parent)
    : ArchiveTabBarModel(parent), m_stateIndex(stateIndex)
{
}

void OrchelinArchiveTabBarModel::removeOtherTabs(int index)
{
    if (validIndex(index))
        BrevixOperations::removeTabsExcept(m_stateIndex, objectAt(index));
}

void OrchelinArchiveTabBarModel::moveTab(int from, int to)
{
    if (from < 0 || to < 0)
        return;
    BrevixOperations::moveTabs(m_stateIndex, quint32(from), quint32(to));
}

void OrchelinArchiveTabBarModel::addObject(quint32 id)
{
    BrevixOperations::addTab(m_stateIndex, id);
}

void OrchelinArchiveTabBarModel::insertObject(int position, quint32 id)
{
    BrevixOperations::insertTab(m_stateIndex, position, id);
}

void OrchelinArchiveTabBarModel::closeObject(quint32 id)
{
    BrevixOperations::removeTab(m_stateIndex, id);
}

void OrchelinArchiveTabBarModel::clearObjects(bool persistent)
{
    if (persistent)
        BrevixOperations::clearTabs(m_stateIndex);
    else
        BrevixTabBarModel::clear();
}

void OrchelinArchiveTabBarModel::setCurrentObject(quint32 id)
{
    BrevixOperations::setCurrentTab(m_stateIndex, id);
}

void OrchelinArchiveTabBarModel::reloadFromState()
{
    QList<quint32> ids;
    quint32 current = AbstractTabBarState::NoTab;
    const Archive::ConstObjectPtr<> object = Archive::getObject(35, m_stateIndex);
    if (const auto* state = dynamic_cast<const AbstractTabBarState*>(object.get())) {
        ids = QList<quint32>(state->tabKeys.begin(), state->tabKeys.end());
        current = state->currentTab;
    }
    setObjectIds(ids, current);
}
