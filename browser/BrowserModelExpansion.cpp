#include "browser/BrowserModelExpansion.h"

#include "appengine/BrevixOperations.h"
#include "archive/Database.h"

namespace {

bool deliveringCommit()
{
    return Archive::databaseExists(0) && Archive::isCallingTransponders(0);
}

} // namespace

BrowserModelExpansion::BrowserModelExpansion(QObject* parent)
    : QObject(parent)
{
    m_saveTimer.setParent(this);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(0);
    connect(&m_saveTimer, &QTimer::timeout, this, &BrowserModelExpansion::save);
}

void BrowserModelExpansion::setExpanded(const BrowserModelPath& path, int mode)
{
    if (path.count() < 2)
        return;
    switch (mode) {
    case Expand:
        m_expanded.insert(path);
        break;
    case Collapse:
        m_expanded.erase(path);
        break;
    case Toggle:
        if (!m_expanded.erase(path))
            m_expanded.insert(path);
        break;
    default:
        break;
    }
    scheduleSave();
    emit changed();
}

void BrowserModelExpansion::setPaths(const PathSet& paths)
{
    if (paths == m_expanded)
        return;
    m_expanded = paths;
    scheduleSave();
    emit changed();
}

void BrowserModelExpansion::clearAll()
{
    if (m_expanded.empty())
        return;
    m_expanded.clear();
    notifyChanged();
    scheduleSave();
}

void BrowserModelExpansion::clearSilently()
{
    const bool wasBlocked = blockSignals(true);
    clearAll();
    blockSignals(wasBlocked);
    m_pending = false;
    m_saveTimer.stop();
}

void BrowserModelExpansion::removePathsContaining(const std::set<quint64>& keys)
{
    if (m_expanded.empty() || keys.empty())
        return;
    const auto removed = std::erase_if(m_expanded, [&keys](const BrowserModelPath& p) {
        for (quint32 i = 0; i < p.count(); ++i)
            if (keys.count(p.at(i)))
                return true;
        return false;
    });
    if (removed == 0)
        return;
    notifyChanged();
    scheduleSave();
}

void BrowserModelExpansion::flushPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    emit changed();
}

void BrowserModelExpansion::notifyChanged()
{
    if (deliveringCommit()) {
        m_pending = true;
        return;
    }
    m_pending = false;
    emit changed();
}

void BrowserModelExpansion::scheduleSave()
{
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void BrowserModelExpansion::save()
{
    // The operation stores nothing when the project already holds this set, and leaves the
    // stored set as it was when its edit fails; the set held here stays either way and the
    // next change stores it whole.
    if (Archive::databaseExists(0))
        BrevixOperations::setBrowserRowExpansion(m_expanded);
}
