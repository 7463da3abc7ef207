#include "appengine/LayoutManager.h"

#include "appengine/usage_tracker/UsageTracker.h"

void LayoutManager::setCurrentLayout(qint32 layoutId)
{
    if (layoutId < 0)
        layoutId = -1;
    if (layoutId == m_current)
        return;
    m_current = layoutId;
    m_controllerLayout = layoutId >= 0 && UsageTracker::isControllerLayout(layoutId);
    emit currentChanged(layoutId);
}

void LayoutManager::clear()
{
    m_current = -1;
    m_controllerLayout = false;
}
